// The upper levels of a frame composed by a pool's threads, the same pixels
// as compose_upper_levels: every level's rows are split between the parts
// alike, and one run of the pool does level k for every part. A part clears
// its rows of level k, OR-copies level k - 1 into them and masks them: every
// copy into a row is made by the part that owns the row, so the mask may
// follow without waiting, and the end of the run is the barrier before the
// next level reads level k whole. Nothing allocates once the levels are
// sized.
#pragma once

#include <vector>

#include "base/worker_pool.h"
#include "geometry/raster.h"

// Work on rows [row_begin, row_end) of one level, from the part that owns
// them; `call` may be null.
struct LevelRowsHook {
    void (*call)(void* data, PixelBuffer& level, int row_begin, int row_end) = nullptr;
    void* data = nullptr;
};

// Every level at the plan's size, level 0 the cell's: the one step that may
// allocate, before the frames.
void size_levels(const TilingPlan& plan, std::vector<PixelBuffer>& levels);

// The pixels of every level: their sum is the work that the pool shares.
std::size_t levels_pixels(const TilingPlan& plan);

// levels as size_levels left them. `fill_cell` writes rows of level 0 before
// they are masked, `take_last` reads rows of the last level once they are
// composed.
void compose_levels_pooled(WorkerPool& pool, const StagesLayout& layout, std::vector<PixelBuffer>& levels,
                           LevelRowsHook fill_cell, LevelRowsHook take_last);
