// The server's filled circle (a full arc of d x d in pie-slice mode), pixel
// for pixel as Xvfb fills it.
#pragma once

#include <cstdint>

#include "render/target.h"

void fill_circle(const DrawTarget& target, int x, int y, int diameter, std::uint32_t value);
