#include "render/circles.h"

#include <cmath>

namespace {

// The largest u >= 0 with u^2 <= room, moved from a guess: from one row to
// the next the room changes little, so a row costs a step or two.
long settle_root(long u, long room) {
    while (u > 0 && u * u > room) --u;
    while ((u + 1) * (u + 1) <= room) ++u;
    return u;
}

}  // namespace

// In doubled coordinates about the centre (x + d / 2, y + d / 2): pixel
// (px, py) is u = 2 px - 2 x - d, v = 2 py - 2 y - d, inside where
// u^2 + v^2 < d^2, and on the circle where the inside is to its right.
void fill_circle(const DrawTarget& target, int x, int y, int diameter, std::uint32_t value) {
    long d = diameter;
    long base = 2 * long(x) + d;
    target.for_plane_row_runs(y, long(y) + d, [&](long first, long last) {
        long v = 2 * first - 2 * long(y) - d;
        long u = static_cast<long>(std::sqrt(double(std::max(d * d - v * v, 0L))));
        for (long py = first; py <= last; ++py, v += 2) {
            long room = d * d - v * v;  // u^2 < room, or u^2 == room with u < 0
            if (room < 0) continue;
            u = settle_root(u, room);
            // u is the largest with u^2 <= room: the run is -u <= u' < u,
            // and u' = u too where u^2 < room; a row that only touches the
            // circle keeps its point where it is the top.
            long umin = -u, umax = (u * u == room) ? u - 1 : u;
            if (room == 0 && v < 0) umax = 0;
            // pixels whose doubled offset 2 px - 2x - d lies in [umin, umax]
            long px0 = (umin + base + 1) >> 1;  // ceil((umin + base) / 2)
            long px1 = ((umax + base) >> 1) + 1;
            if (px0 < px1) target.plane_span(py, px0, px1, value);
        }
    });
}
