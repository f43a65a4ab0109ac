// Where the renderer draws: a buffer of pixel values and the band of its
// rows that this call may write, so that a cell is shared between threads by
// rows and each draws every element clipped to its own band. No X header:
// the values are whatever the client composer's buffers hold (the screen's
// pixel values, one 32-bit unit each).
#pragma once

#include <algorithm>
#include <cstdint>

#include "geometry/raster.h"

struct DrawTarget {
    PixelBuffer& buffer;
    int row_begin, row_end;  // [row_begin, row_end), within the buffer

    // Pixels [x0, x1) of row y set to value, clipped to the buffer's width;
    // y must be within the band.
    void span(int y, long x0, long x1, std::uint32_t value) const {
        long from = std::max(x0, 0L), to = std::min(x1, static_cast<long>(buffer.width));
        if (from >= to) return;
        std::uint32_t* row = buffer.row(y);
        std::fill(row + from, row + to, value);
    }

    // A run of a shape in the plane, [x0, x1) of row y, as the server draws
    // it: the row and the run's start are carried in 16 bits, which wrap
    // round, the run's length is not.
    void plane_span(long y, long x0, long x1, std::uint32_t value) const {
        long row = static_cast<std::int16_t>(y);
        if (row < row_begin || row >= row_end) return;
        long from = static_cast<std::int16_t>(x0);
        span(static_cast<int>(row), from, from + (x1 - x0), value);
    }

    // Calls f(y) for each row y of the plane within [top, bottom] that lands
    // in the band once carried in 16 bits.
    template <typename F>
    void for_plane_rows(long top, long bottom, F f) const {
        for (long wrap = -65536; wrap <= 65536; wrap += 65536) {
            long first = std::max(top, row_begin + wrap), last = std::min(bottom, row_end - 1 + wrap);
            for (long y = first; y <= last; ++y) f(y);
        }
    }
};
