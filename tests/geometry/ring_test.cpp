// The ring composition's shapes: a level's core, border and mask ring share
// out its pixels, the clip lists are in the banded order the server checks,
// and no two copies' cores meet, at every angle, for the scales of single
// and stacked plans.
#include <gtest/gtest.h>

#include "geometry/raster.h"
#include "geometry/ring.h"

#include <set>
#include <utility>
#include <vector>

namespace {

// Each row's runs of a clip list, as [begin, end) pairs.
using Rows = std::vector<std::vector<std::pair<int, int>>>;

Rows rows_of(const std::vector<ClipRect>& rects, int height) {
    Rows rows(static_cast<std::size_t>(height));
    for (const ClipRect& r : rects)
        for (int y = r.y; y < r.y + r.height; ++y) rows[y].push_back({r.x, r.x + r.width});
    return rows;
}

// Bands ascend without overlapping; within one band all share y and height
// and the runs ascend without touching.
void expect_banded(const std::vector<ClipRect>& rects) {
    for (std::size_t k = 1; k < rects.size(); ++k) {
        const ClipRect& a = rects[k - 1];
        const ClipRect& b = rects[k];
        ASSERT_GT(b.width, 0);
        ASSERT_GT(b.height, 0);
        if (a.y == b.y) {
            ASSERT_EQ(a.height, b.height);
            ASSERT_LT(a.x + a.width, b.x);
        } else {
            ASSERT_GE(b.y, a.y + a.height);
        }
    }
}

LevelShape cell(int scale) { return {scale + 1, scale + 1, 2 * scale + 3, 2 * scale + 3, scale}; }

Vec2 turn(int angle) {
    Vec2 u;
    unit_vector(angle, &u);
    return u;
}

bool covers(const std::vector<std::pair<int, int>>& row, int x) {
    for (auto [b, e] : row)
        if (b <= x && x < e) return true;
    return false;
}

bool rows_meet(const std::vector<std::pair<int, int>>& a, const std::vector<std::pair<int, int>>& b, int shift) {
    for (auto [ab, ae] : a)
        for (auto [bb, be] : b)
            if (std::max(ab, bb + shift) < std::min(ae, be + shift)) return true;
    return false;
}

}  // namespace

TEST(RingLayout, CoreBorderAndMaskRingShareOutTheLevel) {
    for (int scale : {1, 3, 4, 5, 20, 80, 321}) {
        LevelShape level = cell(scale);
        for (int angle = 0; angle < full_turn; angle += 1001) {
            SCOPED_TRACE(testing::Message() << "scale " << scale << ", angle " << angle);
            Vec2 u = turn(angle);
            PixelPoint mask[mask_points_number];
            mask_polygon(level, u, mask);
            RingStage stage;
            lay_out_ring_stage(level, mask, u, stage);
            expect_banded(stage.core);
            expect_banded(stage.border);
            Rows core = rows_of(stage.core, level.h), border = rows_of(stage.border, level.h);
            std::size_t core_pixels = 0;
            for (int y = 0; y < level.h; ++y) {
                PixelSpan spans[32];
                int n = polygon_row_spans(mask, mask_points_number, y, spans);
                std::vector<std::pair<int, int>> ring;
                for (int k = 0; k < n; ++k) ring.push_back({spans[k].begin, spans[k].end});
                for (int x = 0; x < level.w; ++x) {
                    int in = covers(core[y], x) + covers(border[y], x) + covers(ring, x);
                    ASSERT_EQ(in, 1) << "pixel " << x << ", " << y;
                    core_pixels += covers(core[y], x);
                }
            }
            // The core is most of the hexagon once the cell is large.
            if (scale >= 20) {
                EXPECT_GT(core_pixels, 2.5 * (scale - 4) * (scale - 4));
            }
            if (scale <= 3) {
                EXPECT_EQ(core_pixels, 0u);
            }
        }
    }
}

TEST(RingLayout, NoTwoCoresMeetAtAnAngle) {
    struct Plan {
        int width, height, size;
    };
    for (Plan p : {Plan{640, 480, 5}, Plan{400, 400, 80}, Plan{640, 480, 61}, Plan{1920, 1080, 20},
                   Plan{1920, 1080, 80}, Plan{320, 240, 4}}) {
        SCOPED_TRACE(testing::Message() << p.width << "x" << p.height << " size " << p.size);
        TilingPlan plan = compute_plan(p.width, p.height, p.size);
        StagesLayout layout;
        RingStage stage;
        // A third of all angles; cores cut 2.5 pixels wider meet within the
        // first few.
        for (int angle = 0; angle < full_turn; angle += 3) {
            Vec2 u = turn(angle);
            lay_out_stages(plan, u, layout);
            for (int i = 0; i < plan.stages_number; ++i) {
                const LevelShape& source = plan.levels[i];
                lay_out_ring_stage(source, layout.masks[i].data(), u, stage);
                if (stage.core.empty()) continue;
                Rows core = rows_of(stage.core, source.h);
                // Every core is the same shape placed at its copy's corner:
                // two meet when the shape meets itself moved by the corners'
                // difference.
                std::set<std::pair<int, int>> moves;
                const std::vector<CopyCorner>& corners = layout.copies[i];
                for (std::size_t a = 0; a < corners.size(); ++a)
                    for (std::size_t b = a + 1; b < corners.size(); ++b) {
                        int dx = corners[b].x - corners[a].x, dy = corners[b].y - corners[a].y;
                        if (std::abs(dx) < source.w && std::abs(dy) < source.h) moves.insert({dx, dy});
                    }
                for (auto [dx, dy] : moves)
                    for (int y = std::max(0, dy); y < std::min(source.h, source.h + dy); ++y)
                        if (rows_meet(core[y], core[y - dy], dx))
                            FAIL() << "angle " << angle << ", stage " << i << ": cores " << dx << ", " << dy
                                   << " apart meet on row " << y;
            }
        }
    }
}
