// The monitors' refresh, read from RandR: the outputs' areas on the screen
// and their modes' rates, and the rate the window is paced at without
// Present (base/pacing picks the monitor that holds most of it).
#pragma once

#include "display/surface.h"

double window_refresh_hz(const Surface& sf);
