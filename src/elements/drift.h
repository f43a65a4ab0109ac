// Drift: while no animation plays, every coordinate of every element takes a
// small random step along a direction turned back by the picture's angle, so
// that on the screen the first image of each element drifts to the right.
#pragma once

#include "elements/elements.h"
#include "geometry/angles.h"

// The step vector of one frame: (1, 0) turned back by the angle, times
// change / 1e6.
Vec2 drift_vector(int rotation, int change);
// Draws from the sequence: one draw per coordinate, lines first.
void drift_elements(Elements& e, int rotation, int change, RandomSequence& random);
