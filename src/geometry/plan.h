// The tiling plan: how the centre cell is repeated over the drawing area.
// Up to 10 rings the cell is copied straight into a window-sized level
// (single lattice), and a cell so large that only the centre copy reaches
// that level is cut to the level's size; beyond, each stage copies a
// level's hexagon to the 19 points of a two-ring lattice, and 12 more of
// the third ring, into a level four times as large (stacked levels). Only
// numbers: the levels' sizes, centres and scales, the lattice and the
// counts; the pixmaps are the front end's.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/angles.h"

// Largest pixmap side the X protocol's signed 16-bit coordinates can address.
constexpr int max_pixmap_side = 32767;
// Largest level scale: a level's pixmap (2 * scale + 3) and the outer
// outline of its mask (about 1.633 * scale beyond the centre) must stay
// within those coordinates.
constexpr int max_level_scale = 12443;
constexpr int single_plan_max_rings = 10;
// The stacked plans' lattice: two rings and the third ring's points beside
// its corners.
constexpr int stacked_lattice_size = 31;

struct LevelShape {
    int cx, cy, w, h;     // centre in the level, and its size
    std::int32_t scale;   // circumradius of the level's hexagon
};

struct TilingPlan {
    int rings;     // the lattice is built with this many rings
    double reach;  // half the diagonal plus two pixels
    int points_number;
    int last_points_number;
    int stages_number;
    std::vector<LevelShape> levels;  // stages_number + 1 of them
    std::vector<Vec2> lattice;       // points_number points (fill_plan_lattice)
};

int lattice_size(int rings);  // 3n(n+1) + 1
void fill_lattice(int rings, Vec2* out);
// The plan's lattice: fill_lattice of its rings, then, in a stacked plan,
// the next ring's points that are not its corners, up to points_number.
void fill_plan_lattice(const TilingPlan& plan, Vec2* out);
// The plan for a drawing area of width x height and a cell of circumradius
// size, its lattice filled in.
TilingPlan compute_plan(int width, int height, int size);
