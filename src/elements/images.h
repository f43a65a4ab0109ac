// Six-fold images: every element is drawn into the centre cell turned by the
// picture's angle, by a further 120 and 240 degrees, and each of the three as
// its mirror image, which gives the cell a kaleidoscope's symmetry. Here the
// images become pixel positions; the front end sends them.
#pragma once

#include <vector>

#include "elements/elements.h"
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

// The unit vectors of the angle, of 120 degrees more and of 240 more.
struct Turns {
    Vec2 u0, u1, u2;
};
Turns turns_of(int angle);

struct ImageSegment {
    PixelPosition from, to;
};
// The six segments of a line and the six box corners of a circle, about the
// cell's centre (cx, cy), in drawing order.
void line_images(const LineElement& line, int cx, int cy, const Turns& t, ImageSegment out[6]);
void circle_images(const CircleElement& circle, int cx, int cy, const Turns& t, PixelPosition out[6]);

// Every element's images for one frame: six segments per line, six box
// corners per circle, in element order. The vectors keep their room from
// frame to frame.
struct ElementsLayout {
    std::vector<ImageSegment> segments;
    std::vector<PixelPosition> boxes;
};
void lay_out_elements(const Elements& e, int cx, int cy, const Turns& t, ElementsLayout& out);
