// The server's wide line with butt caps, pixel for pixel as Xvfb draws it:
// the rectangle of the line's width centred on the segment, ending square
// at both endpoints; a pixel is drawn where its centre is inside, or on the
// left edge of a row's run or the top edge of the rectangle.
#pragma once

#include <cstdint>

#include "render/target.h"

void draw_wide_line(const DrawTarget& target, int x1, int y1, int x2, int y2, int width, std::uint32_t value);
