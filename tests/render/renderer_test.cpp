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
