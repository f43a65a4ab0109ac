// The renderer's rules as found by drawing on Xvfb, in small pictures: how
// a thin line breaks a tie, where a wide line's edges and ends fall, the
// pixels of the smallest circles, the 16-bit wrap of a shape far out, and a
// cell drawn by bands the same as at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/worker_pool.h"
#include "render/cell.h"
#include "render/circles.h"
#include "render/thin_lines.h"
#include "render/wide_lines.h"

namespace {

// The buffer as rows of '#' (value 1) and '.' (0).
std::string picture(const PixelBuffer& b) {
    std::string text;
    for (int y = 0; y < b.height; ++y) {
        for (int x = 0; x < b.width; ++x) text += b.at(x, y) ? '#' : '.';
        text += '\n';
    }
    return text;
}

PixelBuffer blank(int w, int h) {
    PixelBuffer b;
    b.resize(w, h);
    fill_rows(b, 0, 0, h);
    return b;
}

struct Drawing {
    const char* what;
    void (*draw)(const DrawTarget&);
    int w, h;
    const char* expected;
};

const Drawing drawings[] = {
    {"a tie of a thin line goes away from its start",
     [](const DrawTarget& t) { draw_thin_line(t, 0, 0, 2, 1, 1); }, 3, 2, "#..\n.##\n"},
    {"the same line drawn back ties the other way",
     [](const DrawTarget& t) { draw_thin_line(t, 2, 1, 0, 0, 1); }, 3, 2, "##.\n..#\n"},
    {"a steep thin line ties along x", [](const DrawTarget& t) { draw_thin_line(t, 0, 0, 1, 2, 1); }, 2, 3,
     "#.\n.#\n.#\n"},
    {"a thin line of no length is its one pixel", [](const DrawTarget& t) { draw_thin_line(t, 1, 1, 1, 1, 1); }, 3,
     3, "...\n.#.\n...\n"},
    {"a wide line of even width reaches up by half and down by one less, its left end kept and its right dropped",
     [](const DrawTarget& t) { draw_wide_line(t, 0, 2, 3, 2, 2, 1); }, 4, 4, "....\n###.\n###.\n....\n"},
    {"butt ends keep the top endpoint's row and drop the bottom's, either way round",
     [](const DrawTarget& t) { draw_wide_line(t, 1, 3, 1, 1, 3, 1); }, 4, 4, "....\n###.\n###.\n....\n"},
    {"a wide line of no length draws nothing", [](const DrawTarget& t) { draw_wide_line(t, 1, 1, 1, 1, 3, 1); }, 3,
     3, "...\n...\n...\n"},
    {"a pixel on a slanted edge is kept where the inside is to its right",
     [](const DrawTarget& t) { draw_wide_line(t, 0, 0, 4, 4, 2, 1); }, 5, 5, "##...\n###..\n.###.\n..###\n...#.\n"},
    {"a circle of 1 covers no pixel centre", [](const DrawTarget& t) { fill_circle(t, 0, 0, 1, 1); }, 2, 2,
     "..\n..\n"},
    {"a circle of 2 keeps its top point and its left edge",
     [](const DrawTarget& t) { fill_circle(t, 0, 0, 2, 1); }, 3, 3, ".#.\n##.\n...\n"},
    {"a circle of 4", [](const DrawTarget& t) { fill_circle(t, 0, 0, 4, 1); }, 5, 5,
     "..#..\n.###.\n####.\n.###.\n.....\n"},
    {"a circle's rows past 32767 wrap round to the top",
     [](const DrawTarget& t) { fill_circle(t, -30000, 30000, 65535, 1); }, 2, 2, "##\n##\n"},
    {"a column's wide line far left wraps its corner out of the cell",
     [](const DrawTarget& t) { draw_wide_line(t, -20000, 0, -20000, 2, 40003, 1); }, 2, 2, "..\n..\n"},
};

}  // namespace

TEST(Renderer, DrawsAsTheServerDoes) {
    for (const Drawing& d : drawings) {
        PixelBuffer b = blank(d.w, d.h);
        d.draw(DrawTarget{b, 0, d.h});
        EXPECT_EQ(picture(b), d.expected) << d.what;
    }
}

TEST(Renderer, CellDrawnByBandsIsTheCellDrawnAtOnce) {
    // The worker threads each draw a band of rows: every element must land
    // the same whichever band it is cut by.
    Elements e;
    CellInk ink{7, {}, {}};
    for (int i = 0; i < 40; ++i) {
        double a = i * 0.7, r = 10 + i * 3;
        e.lines.push_back({r * std::cos(a), r * std::sin(a), -r * std::sin(a), r * std::cos(a) / 2, i % 18, i % 9});
        e.circles.push_back({r * std::sin(a) / 2, r * std::cos(a) / 3, i % 23, i % 18});
        ink.lines.push_back(100u + static_cast<unsigned>(i));
        ink.circles.push_back(200u + static_cast<unsigned>(i));
    }
    ElementsLayout layout;
    lay_out_elements(e, 60, 55, turns_of(1000), layout);
    PixelBuffer whole = blank(121, 111), banded = blank(121, 111);
    render_cell_rows(e, layout, ink, DrawTarget{whole, 0, 111});
    for (int part = 0; part < 7; ++part) {
        RowRange rows = part_rows(part, 7, 111);
        render_cell_rows(e, layout, ink, DrawTarget{banded, rows.begin, rows.end});
    }
    EXPECT_EQ(whole.pixels, banded.pixels);
    EXPECT_GT(std::count(whole.pixels.begin(), whole.pixels.end(), 7u), 0);
    EXPECT_LT(std::count(whole.pixels.begin(), whole.pixels.end(), 7u), 121 * 111);
}

namespace {

// Elements about a cell of 121 x 111, some of them wide and large, and a
// few images moved far out by hand so that their rows wrap round in 16
// bits onto the cell's: an image's rows as carried must decide whether a
// band draws it.
struct SharedCell {
    Elements e;
    CellInk ink{7, {}, {}};
    ElementsLayout layout;
    PixelBuffer reference = blank(121, 111);
    static constexpr int last = 59;

    SharedCell() {
        for (int i = 0; i <= last; ++i) {
            double a = i * 0.7, r = 10 + i * 3;
            int width = i % 7 == 0 ? 40 + i : i % 9;
            e.lines.push_back({r * std::cos(a), r * std::sin(a), -r * std::sin(a), r * std::cos(a) / 2, i % 18, width});
            e.circles.push_back({r * std::sin(a) / 2, r * std::cos(a) / 3, i % 23 + (i % 11 == 0 ? 60 : 0), i % 18});
            ink.lines.push_back(100u + static_cast<unsigned>(i));
            ink.circles.push_back(200u + static_cast<unsigned>(i));
        }
        lay_out_elements(e, 60, 55, turns_of(1000), layout);
        // The last element's images: five well away, and one of each
        // whose rows wrap round.
        for (int k = 0; k < 5; ++k) {
            layout.segments[6 * last + k] = {{5000, 5000}, {5010, 5030}};
            layout.boxes[6 * last + k] = {5000, 5000};
        }
        layout.segments[6 * last + 5] = {{10, 65560}, {90, 65590}};  // rows 24 to 54 once carried
        e.circles[last].diameter = 1000;
        layout.boxes[6 * last + 5] = {-450, 64546};  // rows 64546 to 65546: the cell's first ten
        draw_in_order();
    }

    // Every image over the whole cell, one after another as the server
    // takes them: line i's six, then circle i's six.
    void draw_in_order() {
        DrawTarget all{reference, 0, reference.height};
        fill_rows(reference, ink.background, 0, reference.height);
        for (std::size_t i = 0; i < e.lines.size(); ++i) {
            for (int k = 0; k < 6; ++k) render_line(all, layout.segments[6 * i + k], e.lines[i].width, ink.lines[i]);
            for (int k = 0; k < 6; ++k) {
                const PixelPosition& c = layout.boxes[6 * i + k];
                fill_circle(all, c.x, c.y, e.circles[i].diameter, ink.circles[i]);
            }
        }
    }
};

struct Sharing {
    int threads, handed;  // the rows go to the threads by this many at a time
    bool backwards;       // the bands handed out last row first
};

}  // namespace

TEST(Renderer, CellSharedByBandsIsTheCellDrawnInOrder) {
    SharedCell cell;
    for (std::uint32_t far_out : {100u + SharedCell::last, 200u + SharedCell::last})
        ASSERT_GT(std::count(cell.reference.pixels.begin(), cell.reference.pixels.end(), far_out), 0)
            << far_out << " wraps round onto the cell";
    PixelBuffer at_once = blank(121, 111);
    render_cell_rows(cell.e, cell.layout, cell.ink, DrawTarget{at_once, 0, 111});
    EXPECT_EQ(at_once.pixels, cell.reference.pixels) << "drawn at once";
    for (int parts : {2, 7, 111}) {
        PixelBuffer banded = blank(121, 111);
        for (int part = 0; part < parts; ++part) {
            RowRange rows = part_rows(part, parts, 111);
            render_cell_rows(cell.e, cell.layout, cell.ink, DrawTarget{banded, rows.begin, rows.end});
        }
        EXPECT_EQ(banded.pixels, cell.reference.pixels) << "in " << parts << " parts";
    }
    for (Sharing s : {Sharing{1, 8, false}, Sharing{3, 8, false}, Sharing{4, 8, true}, Sharing{5, 3, false},
                      Sharing{16, 1, true}}) {
        PixelBuffer shared = blank(121, 111);
        CellBands bands;
        share_cell_bands(111, s.threads, bands);
        auto draw = [&](int from, int to) {
            render_unclaimed_bands(cell.e, cell.layout, cell.ink, bands, DrawTarget{shared, from, to});
        };
        if (s.backwards) {
            for (int to = 111; to > 0; to -= s.handed) draw(std::max(to - s.handed, 0), to);
        } else {
            WorkerPool pool(s.threads);
            RowBands handed(111, s.handed);
            auto part = [&](int, int) {
                for (RowRange rows{}; handed.take(rows);) draw(rows.begin, rows.end);
            };
            pool.run(part);
        }
        EXPECT_EQ(shared.pixels, cell.reference.pixels)
            << s.threads << " threads handed " << s.handed << " rows at a time" << (s.backwards ? ", backwards" : "");
    }
}
