// The server's thin line (line width 0), pixel for pixel as Xvfb draws it:
// one pixel per step along the major axis (x where |dx| >= |dy|, else y),
// both endpoints lit, and the minor coordinate of step i the nearest to the
// exact one, dy * i / dx from the start, a tie taken away from the start.
// A line is the same pixels however it is clipped: the band and the
// buffer's edges only leave some of them out.
#pragma once

#include <cstdint>

#include "render/target.h"

void draw_thin_line(const DrawTarget& target, int x1, int y1, int x2, int y2, std::uint32_t value);
