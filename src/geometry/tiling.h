// The tiling plan: how the centre cell is repeated over the drawing area.
// Up to 10 rings the cell is copied straight into a window-sized pixmap
// (single lattice); beyond, each stage copies a level's hexagon to the 19
// points of a two-ring lattice into a level four times as large (stacked
// levels). Owns the level pixmaps, the lattice and the counts; the plan's
// numbers are computed without a server by compute_plan.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <vector>

#include "geometry/angles.h"

struct TileLevel {
    Pixmap pixmap;
    std::int16_t cx, cy;  // centre in the pixmap
    std::int16_t w, h;
    std::int32_t scale;   // circumradius of the level's hexagon
};

extern TileLevel* levels;
extern int stages_number;
extern Vec2* lattice;
extern Vec2* rotated_lattice;
extern int points_number;
extern int last_points_number;

// Largest hexagon circumradius a level may have: its pixmap (2 * scale + 3)
// and the outer outline of its mask (about 1.633 * scale beyond the centre)
// must stay within the 16-bit coordinates of the X protocol.
constexpr int max_level_scale = 12443;
// Largest pixmap side the X protocol's signed 16-bit coordinates can address.
constexpr int max_pixmap_side = 32767;
constexpr int single_plan_max_rings = 10;

struct LevelShape {
    int cx, cy, w, h;
    std::int32_t scale;
};

struct TilingPlan {
    int rings;     // the lattice is built with this many rings
    double reach;  // half the diagonal plus two pixels
    int points_number;
    int last_points_number;
    int stages_number;
    std::vector<LevelShape> levels;  // stages_number + 1 of them
};

int lattice_size(int rings);  // 3n(n+1) + 1
void fill_lattice(int rings, Vec2* out);
TilingPlan compute_plan(int width, int height, int size);

int make_lattice(int n);
void plan_tiling();
void plan_single_lattice(int n);
void plan_stacked_levels(double reach);
void rebuild_tiling();
