// The ring composition of a stage: each copy of the source level is split
// into its core, a hexagon well inside the cell that no other copy's core
// touches, and its border, the rest of what the copy can carry (the level
// outside its mask ring). All cores are copied plainly onto the empty
// target, then all borders are OR-ed on top. A target pixel in one copy's
// core then holds that copy's value OR-ed with every other copy's, since it
// lies in their borders or outside what they carry; a pixel in no core holds
// the OR of all copies. Both are what OR-ing every whole copy gives, as long
// as no two cores share a pixel.
//
// Cores cannot meet: a core is the hexagon of circumradius scale - 3 about
// the copy's centre, its corners truncated toward the centre, so each
// corner is off by less than one pixel on each axis, and each copy's centre
// is off its exact lattice place by less than one on each axis. Two
// neighbouring lattice points never lie on opposite sides of both axes, so
// their centres' offsets differ by less than 2 on one axis and 1 on the
// other. Along the line joining neighbours (unit n) the exact hexagons
// leave sqrt(3) * 3 = 5.196 pixels between them; the two cores' corners
// take less than 2 (|n.x| + |n.y|) and the centres less than
// 2 |n.x| + |n.y| of it (or with the axes swapped), at most 5 together.
// Copies further apart are at least 3 * scale apart and further still.
#pragma once

#include <vector>

#include "geometry/stages.h"
#include "geometry/plan.h"

constexpr double ring_core_inset = 3.0;
constexpr int core_points_number = 6;

struct ClipRect {
    int x, y, width, height;
};

// Both shapes in the source level's coordinates, as rectangles sorted by
// rows and then columns, rows with equal runs merged into one band: the
// order a clip list given as banded needs.
struct RingStage {
    std::vector<ClipRect> core, border;
};

// The core hexagon about the level's centre, turned by u0; empty (all
// corners on the centre) when the scale leaves no core.
void core_polygon(const LevelShape& level, Vec2 u0, PixelPoint out[core_points_number]);
// The core's pixels (as the even-odd rule scan-converts its polygon), and
// the border: the level's pixels in neither the mask ring nor the core.
void lay_out_ring_stage(const LevelShape& source, const PixelPoint mask[mask_points_number], Vec2 u0,
                        RingStage& out);
// Every stage of the plan, with the frame's mask polygons.
void lay_out_ring(const TilingPlan& plan, const StagesLayout& stages, Vec2 u0, std::vector<RingStage>& out);
