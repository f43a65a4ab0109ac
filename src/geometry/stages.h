// Where a frame's requests go: the mask polygon that cuts a level down to its
// hexagon and the corners at which a level is OR-copied into the next, for
// the picture's angle. Owns the mask outlines.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "geometry/angles.h"
#include "geometry/plan.h"

// Unit hexagon (corner up, counter-clockwise from the top) and a larger one
// at sqrt(8/3) whose ring, filled even-odd, blacks out what lies outside the
// cell. The margin puts both outlines 1.4 pixels further out, so neighbouring
// copies overlap by a thin band instead of leaving gaps; it is the same
// for both outlines, corner by corner.
constexpr int mask_points_number = 14;
extern const Vec2 mask_shape[mask_points_number];
extern const Vec2 mask_margin[mask_points_number / 2];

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

// The first n points turned by the unit vector u.
void rotate_points(const Vec2* points, int n, Vec2 u, Vec2* out);

// Every stage's mask polygon and copy corners for one frame. The vectors keep
// their room from frame to frame, so that a frame allocates nothing.
struct StagesLayout {
    std::vector<Vec2> rotated_lattice;
    std::vector<std::array<PixelPoint, mask_points_number>> masks;  // one per stage
    std::vector<std::vector<CopyCorner>> copies;                    // one list per stage
};
// The lattice and the mask outlines are turned by u0, the unit vector of the
// picture's angle.
void lay_out_stages(const TilingPlan& plan, Vec2 u0, StagesLayout& out);
