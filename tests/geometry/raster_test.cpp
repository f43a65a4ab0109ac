// The upper levels composed in client memory, from the plan alone.
#include <gtest/gtest.h>

#include <vector>

#include "geometry/raster.h"

namespace {

// The stages' layout at an angle, as a frame makes it.
void lay_out(const TilingPlan& plan, int angle, StagesLayout& layout) {
    Vec2 u0;
    unit_vector(angle, &u0);
    lay_out_stages(plan, u0, layout);
}

}  // namespace

TEST(Raster, EmptyCellGivesOneColourAtEveryAngle) {
    // With nothing drawn the cell is the background alone, so every pixel of
    // the last level must have its value: a 0 is a seam between copies that
    // do not meet. Stacked plans of three to five stages with 7 and with 19
    // last copies (small windows have them with small cells as large screens
    // do with large ones), then single plans up to the largest.
    struct Case {
        int width, height, size;
    };
    const std::vector<Case> cases = {
        {400, 400, 1},  {400, 400, 2},  {400, 400, 5},   {400, 400, 10}, {400, 400, 15},
        {640, 360, 11}, {400, 400, 19}, {400, 400, 80}, {100, 100, 7},
    };
    const std::uint32_t background = 0x204080;
    std::vector<PixelBuffer> levels;
    StagesLayout layout;
    for (const Case& c : cases) {
        TilingPlan plan = compute_plan(c.width, c.height, c.size);
        levels.resize(plan.levels.size());
        std::size_t black = 0;
        int black_frames = 0, first_black_angle = 0;
        for (int angle = 0; angle < full_turn; angle += 128) {
            levels[0].resize(plan.levels[0].w, plan.levels[0].h);
            fill_rows(levels[0], background, 0, levels[0].height);
            lay_out(plan, angle, layout);
            compose_upper_levels(plan, layout, levels);
            std::size_t other = 0;
            for (std::uint32_t v : levels.back().pixels) other += v != background;
            if (other && !black_frames++) first_black_angle = angle;
            black += other;
        }
        EXPECT_EQ(black, 0u) << c.width << "x" << c.height << " size " << c.size << " (" << plan.stages_number
                             << " stages): " << black_frames << " frames, the first at " << first_black_angle;
    }
}
