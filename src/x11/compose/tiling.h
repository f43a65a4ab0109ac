// The tiling: the plan for the drawing area with the level pixmaps, one per
// level, made when the plan is made and freed only when it is made anew (a
// resize). The one owner of them.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <vector>

#include "x11/windows/surface.h"
#include "geometry/plan.h"

struct TileLevel {
    Pixmap pixmap;
    std::int16_t cx, cy;  // centre in the pixmap
    std::int16_t w, h;
    std::int32_t scale;   // circumradius of the level's hexagon
};

// A pixmap's spares of its size, made as they are first needed: one while
// a frame waits in the server, two where frames queue ahead of it.
struct SparePixmaps {
    static constexpr int most = 2;
    Pixmap pixmaps[most] = {None, None};
};

struct Tiling {
    // The cell drawn in another tiling's level 0 this frame, copied instead
    // of drawn again; its pixmap None: drawn here.
    TileLevel shared_cell{};
    // With Present, the last level's other pixmaps: frames wait in the
    // server in them while the next is composed in the last level's own.
    SparePixmaps spare_last;
    TilingPlan plan;
    std::vector<TileLevel> levels;  // plan.stages_number + 1, empty before the first plan
    int stages_number = -1;
};

// The plan for the surface's size (or a picture's of width x height) and
// the cell size, with its pixmaps.
void plan_tiling(Tiling& t, const Surface& sf, int size);
void plan_tiling(Tiling& t, const Surface& sf, int width, int height, int size);
// The pixmaps for a plan made elsewhere, as plan_tiling makes them for its own.
void make_tiling(Tiling& t, const Surface& sf, const TilingPlan& plan);
// Frees every pixmap and plans again, whatever the size.
void rebuild_tiling(Tiling& t, const Surface& sf, int size);
void rebuild_tiling(Tiling& t, const Surface& sf, int width, int height, int size);
// Whether the cell `outer` holds every pixel of `inner`, their centres on
// one another: a cell is cut to its own picture's size where that is all
// the picture shows, so cells of pictures of other sizes can differ.
bool cell_holds(const TileLevel& outer, const TileLevel& inner);
// Frees every pixmap; nothing is planned.
void free_tiling(Tiling& t, const Surface& sf);
// A pixmap and a spare of the same size that the server no longer reads
// (none of `busy`) change places, so that the next frame is composed in one
// while the server still reads the other: a spare is made at the first
// swap that finds none free, and filled with `fill` where that is not None.
void swap_with_spare(const Surface& sf, Pixmap& current, SparePixmaps& spares, const std::vector<Pixmap>& busy,
                     int width, int height, GC fill);
// Every spare freed.
void free_spares(const Surface& sf, SparePixmaps& spares);
// For a composer that tiles in the program's memory: the pixmaps of the
// levels between the cell and the last are freed (None) until the next
// plan, which makes them all again.
void release_middle_levels(Tiling& t, const Surface& sf);
