#include "render/wide_lines.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

using Wide = __int128;

// The rectangle as four half-planes in the pixel's offset (ox, oy) = (px -
// x1, py - y1) from the first endpoint: along = dx ox + dy oy from 0 to
// dx^2 + dy^2 (the ends), across = dx oy - dy ox within half the width
// times the length (the sides). A pixel's centre exactly on an edge counts
// as inside where the inside lies to its right, or straight below on an
// edge along a row: the inside at a point moved right by a little and down
// by far less. Each half-plane is written a ox >= c + k oy, with a != 0
// (lines along a row or a column are drawn as rectangles), so a row's
// pixels on it are those at or past one bound: ox >= ceil((c + k oy) / a)
// for a > 0, ox <= floor((c + k oy) / a) for a < 0.
struct HalfPlane {
    long a;
    Wide c;
    long k;
};

// floor(n / d) for d > 0, and the remainder, in [0, d).
void floor_divide(Wide n, Wide d, Wide& q, Wide& r) {
    q = n / d, r = n % d;
    if (r < 0) r += d, --q;
}
// The same for terms below 2^53, by a division in floating point, which
// pipelines where an integer one does not: the quotient rounded and cut
// towards 0 is the floor or one past it (rounding never crosses a whole
// number the wrong way), which the remainder then shows.
void floor_divide(long n, long d, long& q, long& r) {
    q = static_cast<long>(double(n) / double(d));
    r = n - q * d;
    long over = r < 0;
    q -= over, r += d & -over;
}

// One half-plane's bound on the rows oy, oy + 1, ...: the floor of
// (-c - k oy) / |a|, found once by a division and then stepped by its
// quotient and remainder. Int is long where every term fits in one.
template <typename Int>
struct RowBound {
    Int q, r, step_q, step_r, d;
    // The row's offsets are ox >= -q where a > 0, else ox <= q.
    RowBound(const HalfPlane& h, long oy) : d(std::labs(h.a)) {
        floor_divide(Int(-h.c - Wide(h.k) * oy), d, q, r);
        floor_divide(Int(-h.k), d, step_q, step_r);
    }
    // Without a branch: whether the remainder carries is as good as random.
    void next_row() {
        r += step_r;
        Int carry = r >= d;
        q += step_q + carry, r -= d & -carry;
    }
};

// floor(sqrt(n)) for 0 <= n < 2^127, exactly: the root in floating point
// is within one of it below 2^100, and one integer step of Newton's brings
// it there above.
Wide floor_sqrt(Wide n) {
    using Unsigned = unsigned __int128;
    Unsigned u = static_cast<Unsigned>(n);
    double approx = std::sqrt(double(static_cast<unsigned long>(u >> 64)) * 0x1p64 + double(static_cast<unsigned long>(u)));
    Unsigned s = static_cast<unsigned long>(approx);
    if (s > 0 && (u >> 100) != 0) s = (s + u / s) / 2;
    while (s > 0 && s * s > u) --s;
    while ((s + 1) * (s + 1) <= u) ++s;
    return static_cast<Wide>(s);
}

// The four half-planes of the line from (0, 0) to (dx, dy), dx, dy != 0,
// of the given width. An end's tie: along == 0 is kept where dx > 0 (the
// inside to the right), dx^2 + dy^2 - along == 0 where dx < 0. A side's:
// 2 across reaches +-width * length only where that is a whole number
// (width^2 (dx^2 + dy^2) a square), and is kept on the side at +
// where dy > 0, at - where dy < 0.
void half_planes(long dx, long dy, long width, HalfPlane out[4]) {
    Wide length2 = Wide(dx) * dx + Wide(dy) * dy;
    Wide side2 = Wide(width) * width * length2;
    Wide s = floor_sqrt(side2);
    bool on_side = s * s == side2;
    Wide up = on_side && dy < 0 ? s - 1 : s;    // 2 across <= up
    Wide down = on_side && dy > 0 ? s - 1 : s;  // 2 across >= -down
    HalfPlane start{dx, dx > 0 ? 0 : 1, -dy}, end{-dx, (dx < 0 ? 0 : 1) - length2, dy};
    HalfPlane plus{2 * dy, -up, 2 * dx}, minus{-2 * dy, -down, -2 * dx};
    // The two that bound a row's run on the left first (a > 0), then the
    // two on the right.
    out[0] = dx > 0 ? start : end, out[2] = dx > 0 ? end : start;
    out[1] = dy > 0 ? plus : minus, out[3] = dy > 0 ? minus : plus;
}

// A bound past 64 bits stands for a far-out one: the run's length stays
// well inside a long. Bounds of terms below 2^53 are below it too.
constexpr long far_out = 1L << 60;
long clamped(Wide v) { return static_cast<long>(std::clamp(v, -Wide(far_out), Wide(far_out))); }
long clamped(long v) { return v; }

// Rows [first, last] of the plane: each row's run is [lo, hi] of the
// offsets that every half-plane keeps, planes as half_planes orders them.
template <typename Int>
void fill_row_runs(const DrawTarget& target, const HalfPlane planes[4], long x1, long y1, long first, long last,
                   std::uint32_t value) {
    RowBound<Int> b[4] = {{planes[0], first - y1}, {planes[1], first - y1}, {planes[2], first - y1},
                          {planes[3], first - y1}};
    for (long py = first; py <= last; ++py) {
        Int lo = std::max(-b[0].q, -b[1].q), hi = std::min(b[2].q, b[3].q);
        for (RowBound<Int>& bound : b) bound.next_row();
        if (lo <= hi) target.plane_span(py, x1 + clamped(lo), x1 + clamped(hi) + 1, value);
    }
}

// Where every term of the bounds fits in a long: endpoints within 2^24 of
// the origin and widths below 2^20 keep them under 2^53.
bool fits_in_long(long x1, long y1, long x2, long y2, long width) {
    constexpr long most = 1L << 24;
    return std::labs(x1) <= most && std::labs(y1) <= most && std::labs(x2) <= most && std::labs(y2) <= most &&
           width < (1L << 20);
}

// A line along a row or a column is the rectangle of the same pixels, which
// the server fills as one: its corner is carried in 16 bits, which wrap
// round, its size is not.
void fill_wrapped_rectangle(const DrawTarget& target, long left, long top, long width, long height,
                            std::uint32_t value) {
    long x = static_cast<std::int16_t>(left), y = static_cast<std::int16_t>(top);
    long first = std::max(y, target.first_row()), last = std::min(y + height, target.end_row());
    for (long row = first; row < last; ++row) target.span(row, x, x + width, value);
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
    if (dx == 0 && dy == 0) return;
    if (dx == 0 || dy == 0) return draw_axis_line(target, x1, y1, x2, y2, width, value);
    // The rows the rectangle spans, a row or two more each way for the
    // rounding: rows past its corners find no offset that every half-plane
    // keeps.
    double length = std::sqrt(double(dx) * double(dx) + double(dy) * double(dy));
    long reach = static_cast<long>(std::fabs(double(dx)) * width / 2 / length) + 2;
    long top = std::min(y1, y2) - reach, bottom = std::max(y1, y2) + reach;
    HalfPlane planes[4];
    bool planned = false, narrow = fits_in_long(x1, y1, x2, y2, width);
    target.for_plane_row_runs(top, bottom, [&](long first, long last) {
        if (!planned) half_planes(dx, dy, width, planes), planned = true;
        if (narrow)
            fill_row_runs<long>(target, planes, x1, y1, first, last, value);
        else
            fill_row_runs<Wide>(target, planes, x1, y1, first, last, value);
    });
}
