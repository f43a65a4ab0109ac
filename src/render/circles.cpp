#include "render/circles.h"

#include <cmath>

// In doubled coordinates about the centre (x + d / 2, y + d / 2): pixel
// (px, py) is u = 2 px - 2 x - d, v = 2 py - 2 y - d, inside where
// u^2 + v^2 < d^2, and on the circle where the inside is to its right.
void fill_circle(const DrawTarget& target, int x, int y, int diameter, std::uint32_t value) {
    long d = diameter;
    target.for_plane_rows(y, long(y) + d, [&](long py) {
        long v = 2 * py - 2 * long(y) - d;
        long room = d * d - v * v;  // u^2 < room, or u^2 == room with u < 0
        if (room < 0) return;
        long u = static_cast<long>(std::sqrt(double(room)));
        while (u * u > room) --u;
        while ((u + 1) * (u + 1) <= room) ++u;
        // u is the largest with u^2 <= room: the run is -u <= u' < u, or
        // -u <= u' <= u-ish less the right boundary.
        long umin = -u, umax = (u * u == room) ? u - 1 : u;
        if (room == 0 && v < 0) umax = 0;
        // pixels whose doubled offset 2 px - 2x - d lies in [umin, umax]
        long base = 2 * long(x) + d;
        long px0 = (umin + base + 1) >> 1;  // ceil((umin + base) / 2)
        long px1 = ((umax + base) >> 1) + 1;
        if (px0 < px1) target.plane_span(py, px0, px1, value);
    });
}
