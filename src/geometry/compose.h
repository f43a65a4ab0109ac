// One frame: level 0 cleared and drawn, then each level masked to its hexagon
// and OR-copied to the lattice points of the next; the last level becomes the
// window's background. Owns the mask outlines; the polygon and the copy
// positions are computed without a server.
#pragma once

#include <cstdint>

#include "geometry/angles.h"
#include "geometry/tiling.h"

// Unit hexagon (corner up, counter-clockwise from the top) and a larger one
// at sqrt(8/3) whose ring, filled even-odd, blacks out what lies outside the
// cell. The margin puts both outlines 1.4 pixels further out, so neighbouring
// copies overlap by a thin band instead of leaving gaps.
constexpr int mask_points_number = 14;
extern const Vec2 mask_shape[mask_points_number];
extern const Vec2 mask_margin[mask_points_number];

struct PixelPoint {
    std::int16_t x, y;
};
struct CopyCorner {
    int x, y;  // destination of the source pixmap's corner
};

void mask_polygon(const LevelShape& level, Vec2 u0, PixelPoint out[mask_points_number]);
// Where the source level lands in the destination for each of the first n
// rotated lattice points that can reach it; returns how many.
int copy_corners(const LevelShape& source, const LevelShape& target, const Vec2* rotated_points,
                 int n, CopyCorner* out);

void compose_frame();
void clear_levels();
void rotate_lattice(double c, double s);
void rotate_mask(double c, double s);
void mask_level(int i);
void copy_level(int i);
