// Where the renderer draws: a buffer of pixel values and the band of its
// rows that this call may write, so that a cell is shared between threads by
// rows and each draws every element clipped to its own band. No X header:
// the values are whatever the client composer's buffers hold (the screen's
// pixel values, one 32-bit unit each).
#pragma once

#include <algorithm>
#include <cstdint>

#include "geometry/raster.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// n values set to value. Shapes' runs are short and of every length: four
// at a time with the last four overlapping the run's end, so that a run
// costs no loop for its remainder and few mispredicted branches.
inline void fill_values(std::uint32_t* p, long n, std::uint32_t value) {
#if defined(__SSE2__)
    if (n >= 4) {
        __m128i four = _mm_set1_epi32(static_cast<int>(value));
        std::uint32_t* last = p + n - 4;
        for (; p < last; p += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(p), four);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(last), four);
        return;
    }
#endif
    for (long i = 0; i < n; ++i) p[i] = value;
}

struct DrawTarget {
    PixelBuffer& buffer;
    int row_begin, row_end;  // [row_begin, row_end) of the buffer's rows
    // The drawable's point at the buffer's corner: a buffer may hold part of
    // a larger drawable (a cell that another picture's cell holds), whose
    // coordinates the shapes are drawn and carried in.
    int left = 0, top = 0;

    // The band and the buffer's columns in the drawable's coordinates.
    long first_row() const { return long(row_begin) + top; }
    long end_row() const { return long(row_end) + top; }
    long first_column() const { return left; }
    long end_column() const { return long(left) + buffer.width; }
    std::uint32_t& at(long x, long y) const { return buffer.row(static_cast<int>(y - top))[x - left]; }

    // Pixels [x0, x1) of the drawable's row y set to value, clipped to the
    // buffer's columns; y must be within the band.
    void span(long y, long x0, long x1, std::uint32_t value) const {
        long from = std::max(x0, first_column()), to = std::min(x1, end_column());
        if (from >= to) return;
        fill_values(&at(from, y), to - from, value);
    }

    // A run of a shape in the plane, [x0, x1) of row y, as the server draws
    // it: the row and the run's start are carried in 16 bits, which wrap
    // round, the run's length is not.
    void plane_span(long y, long x0, long x1, std::uint32_t value) const {
        long row = static_cast<std::int16_t>(y);
        if (row < first_row() || row >= end_row()) return;
        long from = static_cast<std::int16_t>(x0);
        span(row, from, from + (x1 - x0), value);
    }

    // Calls f(first, last) for each run of rows [first, last] of the plane
    // within [from, to] that lands in the band once carried in 16 bits: one
    // run for each way round that reaches the band.
    template <typename F>
    void for_plane_row_runs(long from, long to, F f) const {
        for (long wrap = -65536; wrap <= 65536; wrap += 65536) {
            long first = std::max(from, first_row() + wrap), last = std::min(to, end_row() - 1 + wrap);
            if (first <= last) f(first, last);
        }
    }
    // Calls f(y) for each of those rows.
    template <typename F>
    void for_plane_rows(long from, long to, F f) const {
        for_plane_row_runs(from, to, [&](long first, long last) {
            for (long y = first; y <= last; ++y) f(y);
        });
    }
};
