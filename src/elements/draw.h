// Six-fold drawing: every element is drawn into the centre cell turned by the
// picture's angle, by a further 120 and 240 degrees, and each of the three as
// its mirror image, which gives the cell a kaleidoscope's symmetry.
#pragma once

#include "geometry/angles.h"

struct PixelPosition {
    int x, y;
};

// Images in drawing order: p by u0, its mirror by u0, p by u1, p by u2, the
// mirror by u1, the mirror by u2.
void six_images(Vec2 p, Vec2 u0, Vec2 u1, Vec2 u2, Vec2 out[6]);
// An image lands on the pixel of its truncated offset from the centre.
PixelPosition image_pixel(int cx, int cy, Vec2 image);
// Corner of the d x d box of a circle whose centre image is given.
PixelPosition circle_box_corner(int cx, int cy, Vec2 image, int diameter);

// Cuts the segment a-b to the square of half side limit about the origin;
// false (and the points unchanged) when no part of it lies inside.
bool clip_segment(Vec2& a, Vec2& b, double limit);

void draw_elements(double u0x, double u0y, double u1x, double u1y, double u2x, double u2y);
