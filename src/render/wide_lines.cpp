#include "render/wide_lines.h"

#include <cmath>

namespace {

using Wide = __int128;

// The rectangle as four half-planes in the pixel's offset (px - x1, py - y1)
// from the first endpoint: along = dx px + dy py from 0 to dx^2 + dy^2
// (the ends), across = dx py - dy px within half the width times the
// length (the sides). A pixel's centre exactly on an edge counts as inside
// where the inside lies to its right, or straight below on an edge along a
// row: the inside at a point moved right by a little and down by far less.
struct Rectangle {
    long x1, y1, dx, dy;
    Wide length2;      // dx^2 + dy^2
    Wide side2;        // width^2 (dx^2 + dy^2): four times the squared half width times the length
    double half_side;  // half the width times the length
};

// Whether f (of gradient (a, b)) at a point, with f == 0 on the edge, keeps
// it: f > 0, or f == 0 where the nudge right and down enters f > 0.
bool keeps(Wide f, long a, long b) { return f > 0 || (f == 0 && (a > 0 || (a == 0 && b > 0))); }

// |across| within half the side: 4 across^2 against side2, exactly.
bool within_side(const Rectangle& r, Wide across, long a, long b) {
    Wide four = 4 * across * across;
    if (four != r.side2) return four < r.side2;
    // On a side: the side where across > 0 is kept as h - across >= 0 is.
    return across > 0 ? keeps(0, -a, -b) : keeps(0, a, b);
}

bool inside(const Rectangle& r, long px, long py) {
    long ox = px - r.x1, oy = py - r.y1;
    Wide along = Wide(r.dx) * ox + Wide(r.dy) * oy;
    Wide across = Wide(r.dx) * oy - Wide(r.dy) * ox;
    return keeps(along, r.dx, r.dy) && keeps(r.length2 - along, -r.dx, -r.dy) &&
           within_side(r, across, -r.dy, r.dx);
}

// The row's run from the rectangle's bounds in floating point, then each end
// moved to where the exact test puts it: the run of a convex shape is one.
void row_run(const Rectangle& r, long py, long& from, long& to) {
    double lo = -INFINITY, hi = INFINITY;
    double oy = double(py - r.y1);
    auto bound = [&](double a, double rest) {  // a ox + rest >= 0
        if (a > 0) lo = std::max(lo, -rest / a);
        else if (a < 0) hi = std::min(hi, -rest / a);
        else if (rest < 0) lo = INFINITY;
    };
    bound(double(r.dx), double(r.dy) * oy);
    bound(-double(r.dx), double(r.length2) - double(r.dy) * oy);
    bound(-double(r.dy), r.half_side + double(r.dx) * oy);
    bound(double(r.dy), r.half_side - double(r.dx) * oy);
    if (!(lo <= hi + 2)) {
        from = to = 0;
        return;
    }
    from = static_cast<long>(std::ceil(lo)) + r.x1, to = static_cast<long>(std::floor(hi)) + r.x1 + 1;
    if (from > to) from = to;
    while (inside(r, from - 1, py)) --from;
    while (from < to && !inside(r, from, py)) ++from;
    while (inside(r, to, py)) ++to;
    while (to > from && !inside(r, to - 1, py)) --to;
}

// A line along a row or a column is the rectangle of the same pixels, which
// the server fills as one: its corner is carried in 16 bits, which wrap
// round, its size is not.
void fill_wrapped_rectangle(const DrawTarget& target, long left, long top, long width, long height,
                            std::uint32_t value) {
    long x = static_cast<std::int16_t>(left), y = static_cast<std::int16_t>(top);
    long first = std::max<long>(y, target.row_begin), last = std::min<long>(y + height, target.row_end);
    for (long row = first; row < last; ++row) target.span(static_cast<int>(row), x, x + width, value);
}

// The rows (or columns) of a width centred on c: centres in [c - w / 2, c + w / 2).
long first_across(long c, long width) { return c - width / 2; }

void draw_axis_line(const DrawTarget& target, long x1, long y1, long x2, long y2, long width, std::uint32_t value) {
    if (y1 == y2)
        fill_wrapped_rectangle(target, std::min(x1, x2), first_across(y1, width), std::labs(x2 - x1), width, value);
    else
        fill_wrapped_rectangle(target, first_across(x1, width), std::min(y1, y2), width, std::labs(y2 - y1), value);
}

}  // namespace

void draw_wide_line(const DrawTarget& target, int x1, int y1, int x2, int y2, int width, std::uint32_t value) {
    long dx = long(x2) - x1, dy = long(y2) - y1;
    Wide length2 = Wide(dx) * dx + Wide(dy) * dy;
    if (length2 == 0) return;
    if (dx == 0 || dy == 0) return draw_axis_line(target, x1, y1, x2, y2, width, value);
    double length = std::sqrt(double(length2));
    Rectangle r{x1, y1, dx, dy, length2, Wide(width) * width * length2, width * length / 2};
    // The rows the rectangle spans, one more each way for the rounding.
    double reach = std::fabs(double(dx)) * width / 2 / length + 1;
    long top = std::lround(std::floor(std::min(y1, y2) - reach));
    long bottom = std::lround(std::ceil(std::max(y1, y2) + reach));
    target.for_plane_rows(top, bottom, [&](long py) {
        long from, to;
        row_run(r, py, from, to);
        if (from < to) target.plane_span(py, from, to, value);
    });
}
