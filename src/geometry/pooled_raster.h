// The upper levels of a frame composed by a pool's threads, the same last
// level as compose_upper_levels but with every pixel written once: a level is not
// masked in place, each row of the next one is put together from the runs
// of the source rows that the mask keeps. Where one copy reaches a pixel it
// is a plain copy, where copies overlap they are OR-ed, and what no copy
// reaches becomes the empty value 0. The pixels are the same because the
// masked-out pixels are 0, and OR-ing 0 changes nothing.
//
// One run of the pool does level k: the parts take its rows by bands of
// level_band_rows, each as soon as it is free, write them from the whole of
// level k - 1, then find the kept runs of those rows for the next stage.
// A part woken late, or slowed by the machine, takes fewer bands, and none
// waits for rows that another was handed at the start. The end of the run
// is the barrier before level k + 1 reads level k. Nothing allocates once
// the levels are sized.
#pragma once

#include <vector>

#include "base/worker_pool.h"
#include "geometry/raster.h"
#include "geometry/row_writing.h"

// Rows handed to a part at a time: enough that taking them costs nothing
// beside composing them, few enough that the last band ends soon after the
// others.
constexpr int level_band_rows = 8;

// Work on rows [row_begin, row_end) of one level, from the part that has
// them; `call` may be null.
struct LevelRowsHook {
    void (*call)(void* data, PixelBuffer& level, int row_begin, int row_end) = nullptr;
    void* data = nullptr;
};

// The kept runs of one row of a source level.
struct KeptRuns {
    int count = 0;
    PixelSpan runs[max_kept_runs];
};

// One stage's copies, from left to right within each band of
// copy_band_rows target rows; band b is copies[starts[b], starts[b + 1]).
constexpr int copy_band_rows = 16;
struct CopyBands {
    std::vector<CopyCorner> copies;
    std::vector<int> starts;
};
// Sorts `by_x` from left to right and lays it out by the bands of a target
// `target_height` high that each copy of a source `source_height` high crosses.
void band_copies(std::vector<CopyCorner>& by_x, int source_height, int target_height, CopyBands& out);

struct PooledLevels {
    std::vector<PixelBuffer> levels;          // level 0 the cell's
    std::vector<std::vector<KeptRuns>> kept;  // of every level but the last, by row
    // Room for every piece of a target row, for each part: every copy of a
    // stage may cross a row with all its kept runs.
    std::vector<RowPiece> pieces;
    std::size_t pieces_per_part = 0;
    // Where the last level is a view of memory that another reads next (the
    // server), its rows may be stored past the caches with non-temporal
    // stores (geometry/row_writing): the program will not read them again,
    // and a plain store into memory that is not cached reads it first.
    bool stream_last = false;
    // In a plan of two stages or more the level before the last is never
    // written: the last level is put together from the one below it through
    // the middle's mask (its kept runs are all that is found of it), which
    // saves writing and reading the largest level of all.
    bool skips_middle = false;
    int middle_width = 0, middle_height = 0;
    // Each stage's copies from left to right, so that a row's pieces come
    // nearly in order and sorting them costs little; the layout's own order
    // is the server's requests'.
    std::vector<std::vector<CopyCorner>> copies_by_x;
    // Those copies again, by bands of their target's rows: a row looks only
    // at the copies that can cross it, a few of the window's hundreds.
    std::vector<CopyBands> bands;
    std::vector<int> heights;  // every level's, the middle's too
};

// Every level at the plan's size, and room for `parts` parts: the one step
// that may allocate, before the frames. With `last_is_view` the last level
// gets no storage: it is to be made a view of other memory before it is
// composed, and its rows may be streamed there (stream_last, false until
// the caller sets it).
void size_levels(const TilingPlan& plan, int parts, PooledLevels& out, bool last_is_view = false);

// Whether a paced frame's last level is streamed past the caches: only where
// the frames in turn, `frames_bytes` together, do not fit in the machine's
// last-level cache (`cache_bytes`, 0 where unknown). Frames that fit are
// found there by the server, and plain stores into them cost less than
// streamed ones, which go all the way to memory.
bool streams_last_level(std::size_t frames_bytes, std::size_t cache_bytes);

// The pixels of every level: their sum is the work that the pool shares.
std::size_t levels_pixels(const TilingPlan& plan);

// The rows of level 0 whose pixels can reach the next level this frame: a
// kept pixel of the row lands inside the level through one of the stage's
// copies. The rest of the cell is never read, so its content does not
// matter; an empty range where nothing is reached.
RowRange reachable_cell_rows(const StagesLayout& layout, const TilingPlan& plan);

// levels as size_levels left them for at least the pool's threads, whatever
// they hold. `fill_cell` writes
// rows of level 0, `take_last` reads rows of the last level once they are
// composed.
void compose_levels_pooled(WorkerPool& pool, const StagesLayout& layout, PooledLevels& levels,
                           LevelRowsHook fill_cell, LevelRowsHook take_last);
