/*
 * Draws the same random lines and circles twice, once through the X server into a pixmap and once
 * through the renderer into a PixelBuffer, and counts the elements on which the two differ.
 * random_case builds a case from a generator and a running index, and check_renderer takes a list
 * of them in batches. Within a batch each element has a pixel value of its own, so one read of the
 * pixmap is enough to trace a differing pixel back to its element. Counts go to a
 * DifferentialTally under the name case_class gives, and its report puts them into text.
 */
#include "harness/renderer_differential.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "render/circles.h"
#include "render/thin_lines.h"
#include "render/wide_lines.h"

namespace {

// The order must match slope_names, which is indexed by it; slopes_number stays last, as it sizes
// that array and bounds the random choice.
enum Slope { horizontal, vertical, diagonal, shallow, steep, slopes_number };
const char* const slope_names[slopes_number] = {"horizontal", "vertical", "diagonal", "shallow", "steep"};

// Both ends are included, and lo must not be above hi.
int uniform(std::mt19937_64& random, long lo, long hi) {
    return static_cast<int>(std::uniform_int_distribution<long>(lo, hi)(random));
}

// A point near the cell, anywhere within the reach, or on its edge.
void random_point(std::mt19937_64& random, const CaseBounds& b, int& x, int& y) {
    int cx = b.width / 2, cy = b.height / 2;
    // Two of the four draws take the first branch, spread over three cell widths and heights: a
    // width of 100 gives x from -100 to 200.
    switch (uniform(random, 0, 3)) {
    case 0:
    case 1:
        x = uniform(random, -b.width, 2 * b.width), y = uniform(random, -b.height, 2 * b.height);
        break;
    case 2:
        x = cx + uniform(random, -b.reach, b.reach), y = cy + uniform(random, -b.reach, b.reach);
        break;
    default:
        x = cx + (uniform(random, 0, 1) ? b.reach : -b.reach), y = cy + uniform(random, -b.reach, b.reach);
        // The point lies on the left or right edge of the reach; swapping moves it to the top or
        // bottom one, and the sums centre it again. With centre (50, 30) and reach 1000, (1050,
        // 40) becomes (40, 1050), then (60, 1030).
        if (uniform(random, 0, 1)) std::swap(x, y), x += cx - cy, y += cy - cx;
    }
}

// How far from (x, y) a step of (ux, uy) may go n times and stay within the reach.
long room_along(const CaseBounds& b, int x, int y, int ux, int uy) {
    // An axis that does not move sets no limit, so it gets a number large enough to lose the min
    // below. With centre 50 and reach 100, a point at 120 has 30 steps up and 170 down.
    auto room = [](long at, long centre, long reach, int u) {
        if (u == 0) return 1L << 30;
        long end = u > 0 ? centre + reach : centre - reach;
        return (end - at) / u;
    };
    return std::min(room(x, b.width / 2, b.reach, ux), room(y, b.height / 2, b.reach, uy));
}

void random_segment(std::mt19937_64& random, const CaseBounds& b, DifferentialCase& c) {
    random_point(random, b, c.x1, c.y1);
    int slope = uniform(random, 0, slopes_number - 1);
    int sx = uniform(random, 0, 1) ? 1 : -1, sy = uniform(random, 0, 1) ? 1 : -1;
    // The room is the smaller of both axes', so one length serves every slope. A start already
    // outside the reach can give a negative room, which becomes 0 and makes the line a point.
    long longest = std::max(0L, std::min(room_along(b, c.x1, c.y1, sx, 0), room_along(b, c.x1, c.y1, 0, sy)));
    // Three scales, so that short lines and lines across the cell are met as well as very long
    // ones; a plain draw up to longest would seldom give the short ones.
    long reaches[3] = {8, 2L * std::max(b.width, b.height), longest};
    long length = uniform(random, 0, std::min(longest, reaches[uniform(random, 0, 2)]));
    // Staying below length keeps shallow and steep lines off the diagonal, but 0 is possible and
    // makes them horizontal or vertical. A length of 0 is kept out, as the range would be 0 to -1.
    long other = length ? uniform(random, 0, length - 1) : 0;  // the minor axis's, below the major's
    long dx = 0, dy = 0;
    switch (slope) {
    case horizontal: dx = length; break;
    case vertical: dy = length; break;
    case diagonal: dx = dy = length; break;
    case shallow: dx = length, dy = other; break;
    default: dx = other, dy = length;
    }
    c.x2 = static_cast<int>(c.x1 + sx * dx), c.y2 = static_cast<int>(c.y1 + sy * dy);
}

// One index in eight draws a large size at random; the others step through the small sizes from
// smallest up. smallest must be below every_size_below, or the remainder has no valid divisor.
int random_size(std::mt19937_64& random, long index, int smallest) {
    if (index % 8 == 7) return uniform(random, every_size_below, largest_size);
    return static_cast<int>(smallest + index % (every_size_below - smallest));
}

// Sizes 0 and 1 each have a class of their own, so a fault special to them is not lost among the
// larger ones.
std::string size_range(int size) {
    if (size < 2) return std::to_string(size);
    if (size < every_size_below) return "2-" + std::to_string(every_size_below - 1);
    return std::to_string(every_size_below) + "-" + std::to_string(largest_size);
}

// Judged by the end points, not by the slope that was drawn for the case: a shallow line whose
// minor step came out as 0 counts as horizontal.
std::string slope_of(const DifferentialCase& c) {
    long dx = std::labs(long(c.x2) - c.x1), dy = std::labs(long(c.y2) - c.y1);
    if (dx == 0 && dy == 0) return "a point";
    if (dy == 0) return slope_names[horizontal];
    if (dx == 0) return slope_names[vertical];
    if (dx == dy) return slope_names[diagonal];
    return slope_names[dx > dy ? shallow : steep];
}

void draw_by_renderer(const DrawTarget& target, const DifferentialCase& c, std::uint32_t value) {
    switch (c.kind) {
    case ElementKind::thin_line: return draw_thin_line(target, c.x1, c.y1, c.x2, c.y2, value);
    case ElementKind::wide_line: return draw_wide_line(target, c.x1, c.y1, c.x2, c.y2, c.size, value);
    case ElementKind::circle: return fill_circle(target, c.x1, c.y1, c.size, value);
    }
}

void draw_by_server(Display* d, Drawable to, GC gc, const DifferentialCase& c, unsigned long value) {
    XSetForeground(d, gc, value);
    if (c.kind == ElementKind::circle) {
        // X measures angles in 64ths of a degree, so this is the full circle; x1 and y1 are the
        // corner of its bounding square, not its centre.
        XFillArc(d, to, gc, c.x1, c.y1, static_cast<unsigned>(c.size), static_cast<unsigned>(c.size), 0, 360 * 64);
        return;
    }
    // Width 0 asks the server for its own thin line algorithm, while width 1 is drawn as a wide
    // line, so the two kinds stay apart.
    XSetLineAttributes(d, gc, static_cast<unsigned>(c.kind == ElementKind::thin_line ? 0 : c.size), LineSolid,
                       CapButt, JoinMiter);
    XDrawLine(d, to, gc, c.x1, c.y1, c.x2, c.y2);
}

}  // namespace

DifferentialCase random_case(std::mt19937_64& random, long index, const CaseBounds& bounds) {
    DifferentialCase c{};
    // Each kind counts its own turns, so random_size sees consecutive numbers: index 23 is a
    // circle with turn 7, which gets a large size.
    long turn = index / 3;
    switch (index % 3) {
    case 0: c.kind = ElementKind::thin_line; break;
    case 1: c.kind = ElementKind::wide_line, c.size = random_size(random, turn, 1); break;
    default: c.kind = ElementKind::circle, c.size = random_size(random, turn, 0);
    }
    if (c.kind == ElementKind::circle)
        random_point(random, bounds, c.x1, c.y1);
    else
        random_segment(random, bounds, c);
    return c;
}

// The text is also the key in the tally's classes, so cases with equal text are counted together.
std::string case_class(const DifferentialCase& c) {
    switch (c.kind) {
    case ElementKind::thin_line: return "thin line, " + slope_of(c);
    case ElementKind::wide_line: return "wide line " + size_range(c.size) + ", " + slope_of(c);
    default: return "circle " + size_range(c.size);
    }
}

// A thin line has size 0 and is described as a line of width 0.
std::string describe(const DifferentialCase& c) {
    char text[160];
    if (c.kind == ElementKind::circle)
        std::snprintf(text, sizeof text, "circle of %d at (%d, %d)", c.size, c.x1, c.y1);
    else
        std::snprintf(text, sizeof text, "line of width %d from (%d, %d) to (%d, %d)", c.size, c.x1, c.y1, c.x2, c.y2);
    return text;
}

long DifferentialTally::wrong() const {
    long sum = 0;
    for (const auto& [name, t] : classes) sum += t.wrong;
    return sum;
}

long DifferentialTally::drawn() const {
    long sum = 0;
    for (const auto& [name, t] : classes) sum += t.drawn;
    return sum;
}

std::string DifferentialTally::report() const {
    std::string text;
    char line[160];
    for (const auto& [name, t] : classes) {
        std::snprintf(line, sizeof line, "  %-34s %10ld drawn %8ld wrong\n", name.c_str(), t.drawn, t.wrong);
        text += line;
    }
    for (const std::string& wrong : first_wrong) text += "  wrong: " + wrong + "\n";
    return text;
}

namespace {

// The cell as the server left it, by pixel values of its depth.
PixelBuffer read_cell(Display* d, Drawable from, int w, int h) {
    PixelBuffer cell;
    cell.resize(w, h);
    // The server handles a connection's requests in order, so the image holds all the drawing
    // queued before it and no XSync is needed.
    XImage* image = XGetImage(d, from, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap);
    if (!image) return cell;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) cell.row(y)[x] = static_cast<std::uint32_t>(XGetPixel(image, x, y));
    XDestroyImage(image);
    return cell;
}

// A batch's values: element k's is the depth's largest less 1 + k, the
// background another; what the server is given has every bit set above the
// depth too, which it drops as the renderer's caller must.
struct BatchValues {
    // At depth 24 the mask is 0xffffff, element 0 has 0xfffffe and element 3 has 0xfffffb;
    // element() turns the last back into 3, and the background into -1.
    std::uint32_t mask;
    std::uint32_t background() const { return 0x5a5a5a5au & mask; }
    std::uint32_t of(int k) const { return (mask - 1 - static_cast<std::uint32_t>(k)) & mask; }
    unsigned long given(int k) const { return of(k) | ~static_cast<unsigned long>(mask); }
    int element(std::uint32_t value) const {
        return value == background() ? -1 : static_cast<int>(mask - 1 - value);
    }
};

struct Checker {
    Display* d;
    Pixmap cell;
    GC gc;
    int w, h;
    BatchValues values;
    PixelBuffer drawn;
};

void check_batch(Checker& k, const DifferentialCase* cases, int n, DifferentialTally& tally) {
    XSetForeground(k.d, k.gc, k.values.background());
    XFillRectangle(k.d, k.cell, k.gc, 0, 0, static_cast<unsigned>(k.w), static_cast<unsigned>(k.h));
    fill_rows(k.drawn, k.values.background(), 0, k.h);
    DrawTarget target{k.drawn, 0, k.h};
    for (int i = 0; i < n; ++i) {
        draw_by_server(k.d, k.cell, k.gc, cases[i], k.values.given(i));
        draw_by_renderer(target, cases[i], k.values.of(i));
        tally.classes[case_class(cases[i])].drawn++;
    }
    PixelBuffer server = read_cell(k.d, k.cell, k.w, k.h);
    // Both sides draw in the same order, so where they differ the higher element is the one that
    // only one side shows there. If the server shows 2 and the renderer 5, the server did not draw
    // 5 at that pixel. The set counts an element once, however many pixels differ.
    std::set<int> at_fault;
    for (int y = 0; y < k.h; ++y)
        for (int x = 0; x < k.w; ++x)
            if (server.at(x, y) != k.drawn.at(x, y))
                at_fault.insert(std::max(k.values.element(server.at(x, y)), k.values.element(k.drawn.at(x, y))));
    for (int i : at_fault) {
        // A pixel may hold a value that belongs to no element of this batch, and its number must
        // not index cases.
        if (i < 0 || i >= n) continue;
        tally.classes[case_class(cases[i])].wrong++;
        if (tally.first_wrong.size() < 10) tally.first_wrong.push_back(describe(cases[i]));
    }
}

}  // namespace

// Counts are added to the tally, so several calls can share one. batch must be at least 1, or the
// loop would not advance.
void check_renderer(Display* display, const CaseBounds& bounds, const std::vector<DifferentialCase>& cases,
                    int batch, DifferentialTally& tally) {
    int depth = DefaultDepth(display, DefaultScreen(display));
    Checker k{display, XCreatePixmap(display, DefaultRootWindow(display), static_cast<unsigned>(bounds.width),
                                     static_cast<unsigned>(bounds.height), static_cast<unsigned>(depth)),
              nullptr, bounds.width, bounds.height,
              BatchValues{depth >= 32 ? ~0u : (1u << depth) - 1}, PixelBuffer{}};
    // Made after the pixmap, since a GC takes its depth from the drawable it is created for.
    k.gc = XCreateGC(display, k.cell, 0, nullptr);
    XSetArcMode(display, k.gc, ArcPieSlice);
    k.drawn.resize(bounds.width, bounds.height);
    // No batch holds more elements than the depth has values for apart from
    // the background.
    batch = static_cast<int>(std::min<long>(batch, long(k.values.mask / 2)));
    // The last batch takes what is left: 250 cases in batches of 100 give 100, 100 and 50.
    for (std::size_t at = 0; at < cases.size(); at += static_cast<std::size_t>(batch))
        check_batch(k, &cases[at], static_cast<int>(std::min<std::size_t>(batch, cases.size() - at)), tally);
    XFreeGC(display, k.gc);
    XFreePixmap(display, k.cell);
}
