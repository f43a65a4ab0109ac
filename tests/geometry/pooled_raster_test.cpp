// The last level composed by a pool's threads, each pixel written once, is
// the one that masking and OR-copying every level gives, pixel for pixel,
// whatever the number of threads, the plan and what the buffers held.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "geometry/pooled_raster.h"

namespace {

// A cell with something in every row: values that change along and across
// the rows, as drawn elements do, and never 0, the empty value.
void draw_test_cell(PixelBuffer& cell, unsigned seed) {
    std::uint32_t state = seed * 2654435761u + 1;
    for (int y = 0; y < cell.height; ++y)
        for (int x = 0; x < cell.width; ++x) {
            state = state * 1664525u + 1013904223u;
            cell.row(y)[x] = ((x / 7 + y / 5) % 3 ? 0x010000u * (y & 0xff) + (state >> 24) : 0x00ff00u) | 1u;
        }
}

void copy_rows(void* data, PixelBuffer& level, int row_begin, int row_end) {
    const PixelBuffer& from = *static_cast<const PixelBuffer*>(data);
    for (int y = row_begin; y < row_end; ++y) std::copy_n(from.row(y), from.width, level.row(y));
}

void take_rows(void* data, PixelBuffer& level, int row_begin, int row_end) {
    PixelBuffer& to = *static_cast<PixelBuffer*>(data);
    for (int y = row_begin; y < row_end; ++y) std::copy_n(level.row(y), level.width, to.row(y));
}

// A window, and the cell's size in it.
struct PlanCase {
    int width, height, size;
};

// The stages laid out at the angle, the test cell drawn for it, and every
// level as one thread composes them by masking and OR-copying: what the
// pooled composition must give.
void compose_on_one_thread(const TilingPlan& plan, int angle, StagesLayout& layout, PixelBuffer& cell,
                           std::vector<PixelBuffer>& expected) {
    Vec2 u0;
    unit_vector(angle, &u0);
    lay_out_stages(plan, u0, layout);
    draw_test_cell(cell, static_cast<unsigned>(angle));
    expected.resize(plan.levels.size());
    expected[0] = cell;
    compose_upper_levels(plan, layout, expected);
}

}  // namespace

TEST(PooledRaster, ThreadsComposeTheLevelsOneThreadDoes) {
    // Single plans and stacked ones of three to five stages; odd sizes so
    // that the rows do not split evenly.
    const PlanCase cases[] = {{640, 480, 30}, {401, 333, 60}, {640, 480, 5}, {1283, 721, 20}, {400, 400, 1}};
    StagesLayout layout;
    std::vector<PixelBuffer> expected;
    PooledLevels got;
    for (const PlanCase& c : cases) {
        TilingPlan plan = compute_plan(c.width, c.height, c.size);
        PixelBuffer cell;
        cell.resize(plan.levels[0].w, plan.levels[0].h);
        PixelBuffer taken;
        taken.resize(plan.levels.back().w, plan.levels.back().h);
        for (int threads : {1, 2, 3, 4, 7}) {
            WorkerPool pool(threads);
            for (int angle = 0; angle < full_turn; angle += full_turn / 5 + 37) {
                SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " size " << c.size << ", "
                                                << threads << " threads, angle " << angle);
                compose_on_one_thread(plan, angle, layout, cell, expected);
                // Whatever the buffers held before, as after the last frame.
                size_levels(plan, threads, got);
                for (PixelBuffer& level : got.levels)
                    std::fill(level.pixels.begin(), level.pixels.end(), 0xdeadbeefu);
                std::fill(taken.pixels.begin(), taken.pixels.end(), 0xdeadbeefu);
                compose_levels_pooled(pool, layout, got, {copy_rows, &cell}, {take_rows, &taken});
                ASSERT_EQ(got.levels.size(), expected.size());
                EXPECT_TRUE(got.levels.back().pixels == expected.back().pixels) << "the last level";
                EXPECT_TRUE(taken.pixels == expected.back().pixels) << "the last level as handed on";
                // Streamed straight into memory shared with the server, whose
                // rows are longer than the level and start at every alignment.
                const PixelBuffer& last = expected.back();
                int stride = last.width + 3;
                std::vector<std::uint32_t> shared(static_cast<std::size_t>(stride) * last.height, 0xdeadbeefu);
                size_levels(plan, threads, got, true);
                got.stream_last = true;
                got.levels.back().view(shared.data(), last.width, last.height, stride);
                compose_levels_pooled(pool, layout, got, {copy_rows, &cell}, {});
                bool same = true;
                for (int y = 0; y < last.height; ++y)
                    same = same && std::equal(last.row(y), last.row(y) + last.width, got.levels.back().row(y)) &&
                           shared[static_cast<std::size_t>(y) * stride + last.width] == 0xdeadbeefu;
                EXPECT_TRUE(same) << "the last level in a view";
            }
        }
    }
}

// Only the cell's reachable rows are read back from the server; whatever the
// other rows hold, the frame is the same. A cell larger than the window
// (size 1000 in 640x480) reaches only part of its rows.
TEST(PooledRaster, RowsOutsideTheReachableOnesChangeNothing) {
    const PlanCase cases[] = {{640, 480, 30}, {401, 333, 60}, {640, 480, 1000}, {300, 900, 700}, {1283, 721, 20}};
    StagesLayout layout;
    std::vector<PixelBuffer> expected;
    PooledLevels got;
    WorkerPool pool(2);
    bool some_rows_left_out = false;
    for (const PlanCase& c : cases) {
        TilingPlan plan = compute_plan(c.width, c.height, c.size);
        PixelBuffer cell;
        cell.resize(plan.levels[0].w, plan.levels[0].h);
        for (int angle = 0; angle < full_turn; angle += full_turn / 7 + 11) {
            SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " size " << c.size << ", angle "
                                            << angle);
            compose_on_one_thread(plan, angle, layout, cell, expected);
            RowRange rows = reachable_cell_rows(layout, plan);
            ASSERT_LT(rows.begin, rows.end);
            some_rows_left_out = some_rows_left_out || rows.begin > 0 || rows.end < cell.height;
            PixelBuffer partial = cell;
            for (int y = 0; y < cell.height; ++y)
                if (y < rows.begin || y >= rows.end) std::fill_n(partial.row(y), partial.width, 0xdeadbeefu);
            size_levels(plan, 2, got);
            compose_levels_pooled(pool, layout, got, {copy_rows, &partial}, {});
            EXPECT_TRUE(got.levels.back().pixels == expected.back().pixels);
        }
    }
    EXPECT_TRUE(some_rows_left_out) << "no case leaves a row out: the cases test nothing";
}

// Paced frames are streamed only where the frames in turn cannot stay in
// the cache; where the machine names no cache, as before, they are.
TEST(PooledRaster, FramesStreamedOnlyWhereTheyOutgrowTheCache) {
    constexpr std::size_t mb = 1 << 20;
    struct Case {
        std::size_t frames_bytes, cache_bytes;
        bool streamed;
    };
    const Case cases[] = {{2 * 8 * mb, 32 * mb, false},  // two 1920x1080 frames, a 32 MB cache
                          {2 * 33 * mb, 32 * mb, true},  // two 3840x2160 frames
                          {32 * mb, 32 * mb, false},     {2 * 8 * mb, 8 * mb, true},
                          {2 * 8 * mb, 0, true}};
    for (const Case& c : cases)
        EXPECT_EQ(streams_last_level(c.frames_bytes, c.cache_bytes), c.streamed)
            << c.frames_bytes << " bytes of frames, a cache of " << c.cache_bytes;
}
