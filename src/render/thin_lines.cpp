#include "render/thin_lines.h"

#include <cstdlib>

namespace {

// The minor offset of step i of a line of n major steps and m minor ones
// (0 <= m <= n, n > 0): m * i / n to the nearest, a half away from 0.
long minor_offset(long m, long n, long i) { return (2 * m * i + n) / (2 * n); }

// The first step whose minor offset is at least a (a >= 0, m > 0).
long first_step_reaching(long m, long n, long a) {
    if (a <= 0) return 0;
    long num = 2 * n * a - n;  // 2 m i + n >= 2 n a
    return (num + 2 * m - 1) / (2 * m);
}

// The steps [first, last] of a line whose major coordinate is major0 +
// major_sign * i that fall within [lo, hi).
bool steps_within(long major0, int major_sign, long n, long lo, long hi, long& first, long& last) {
    if (major_sign > 0) {
        first = std::max(0L, lo - major0);
        last = std::min(n, hi - 1 - major0);
    } else {
        first = std::max(0L, major0 - (hi - 1));
        last = std::min(n, major0 - lo);
    }
    return first <= last;
}

struct Axes {
    long major0, minor0, n, m;
    int major_sign, minor_sign;
    long major_lo, major_hi, minor_lo, minor_hi;  // the visible ranges
};

// The steps of the line that the minor axis's visible range keeps, within
// [first, last]; false where none.
bool steps_in_minor_range(const Axes& a, long& first, long& last) {
    if (a.m == 0) return a.minor0 >= a.minor_lo && a.minor0 < a.minor_hi;
    // The offsets that stay visible, as distances from the start.
    long near = a.minor_sign > 0 ? a.minor_lo - a.minor0 : a.minor0 - (a.minor_hi - 1);
    long far = a.minor_sign > 0 ? a.minor_hi - 1 - a.minor0 : a.minor0 - a.minor_lo;
    if (far < 0) return false;
    first = std::max(first, first_step_reaching(a.m, a.n, near));
    last = std::min(last, first_step_reaching(a.m, a.n, far + 1) - 1);
    return first <= last;
}

template <bool XMajor>
void plot_steps(const DrawTarget& target, const Axes& a, std::uint32_t value) {
    long first, last;
    if (!steps_within(a.major0, a.major_sign, a.n, a.major_lo, a.major_hi, first, last)) return;
    if (!steps_in_minor_range(a, first, last)) return;
    for (long i = first; i <= last; ++i) {
        long major = a.major0 + a.major_sign * i;
        long minor = a.minor0 + a.minor_sign * (a.n ? minor_offset(a.m, a.n, i) : 0);
        if (XMajor)
            target.buffer.row(static_cast<int>(minor))[major] = value;
        else
            target.buffer.row(static_cast<int>(major))[minor] = value;
    }
}

}  // namespace

void draw_thin_line(const DrawTarget& target, int x1, int y1, int x2, int y2, std::uint32_t value) {
    long dx = long(x2) - x1, dy = long(y2) - y1;
    long width = target.buffer.width;
    if (std::labs(dx) >= std::labs(dy)) {
        Axes a{x1, y1, std::labs(dx), std::labs(dy), dx < 0 ? -1 : 1, dy < 0 ? -1 : 1,
               0, width, target.row_begin, target.row_end};
        plot_steps<true>(target, a, value);
    } else {
        Axes a{y1, x1, std::labs(dy), std::labs(dx), dy < 0 ? -1 : 1, dx < 0 ? -1 : 1,
               target.row_begin, target.row_end, 0, width};
        plot_steps<false>(target, a, value);
    }
}
