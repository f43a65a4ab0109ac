// gtest before the X headers: X defines None, which gtest uses as a name.
#include <gtest/gtest.h>

#include "geometry/plan.h"
#include "geometry/raster.h"
#include "geometry/stages.h"
#include "base/settings.h"

#include <cmath>
#include <vector>


// The cell is the plan's first level: -size may be no larger than a level.
static_assert(max_cell_size == max_level_scale);
namespace {

// Checks the plans compute_plan makes for a window and a cell size: the levels from cell to
// window, the lattice of points the copies go to, and the cutting of cells too large to repeat.
// Known plans are compared field by field, while the lattice is compared with points worked out by
// hand or taken from fill_lattice. Single plans go from the cell straight to the window; stacked
// ones pass through levels whose scale grows fourfold. The cutting rule is checked from both
// sides, by a table and by a sweep that places the copies and masks itself.
struct PlanCase {
    int width, height, size;
    // A stage may copy to the first last_points of the lattice only, if it is the last one; with a
    // single stage both counts are the same.
    int stages, points, last_points;
    // The cell comes first and the window last. Stage i goes from level i to level i + 1, so there
    // is one level more than there are stages.
    std::vector<LevelShape> levels;
};

}  // namespace

// A single plan's points are whole rings, 1 + 3r(r + 1) of them: 37 for three rings, 271 for nine,
// 331 for ten. The pair 1750 and 1751 marks the switch: one pixel more than ten rings can serve,
// and the plan becomes a stacked one with 31 points.
TEST(TilingPlan, PlansForKnownWindows) {
    const std::vector<PlanCase> cases = {
        {400, 400, 80, 1, 37, 37, {{81, 81, 163, 163, 80}, {200, 200, 400, 400, 0}}},
        {1920, 1080, 80, 1, 271, 271, {{81, 81, 163, 163, 80}, {960, 540, 1920, 1080, 0}}},
        {1920, 1080, 20, 3, 31, 19,
         {{21, 21, 43, 43, 20}, {81, 81, 163, 163, 80}, {321, 321, 643, 643, 320},
          {960, 540, 1920, 1080, 1280}}},
        {2560, 1440, 80, 3, 31, 7,
         {{81, 81, 163, 163, 80}, {321, 321, 643, 643, 320}, {1281, 1281, 2563, 2563, 1280},
          {1280, 720, 2560, 1440, 5120}}},
        {400, 400, 5, 4, 31, 7,
         {{6, 6, 13, 13, 5}, {21, 21, 43, 43, 20}, {81, 81, 163, 163, 80}, {321, 321, 643, 643, 320},
          {200, 200, 400, 400, 1280}}},
        {100, 100, 80, 1, 7, 7, {{81, 81, 163, 163, 80}, {50, 50, 100, 100, 0}}},
        {50, 50, 200, 1, 1, 1, {{25, 25, 50, 50, 200}, {25, 25, 50, 50, 0}}},
        {1750, 1750, 80, 1, 331, 331, {{81, 81, 163, 163, 80}, {875, 875, 1750, 1750, 0}}},
        {1751, 1751, 80, 3, 31, 7,
         {{81, 81, 163, 163, 80}, {321, 321, 643, 643, 320}, {1281, 1281, 2563, 2563, 1280},
          {875, 875, 1751, 1751, 5120}}},
    };
    for (const PlanCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " size " << c.size);
        TilingPlan plan = compute_plan(c.width, c.height, c.size);
        EXPECT_EQ(plan.stages_number, c.stages);
        EXPECT_EQ(plan.points_number, c.points);
        EXPECT_EQ(plan.last_points_number, c.last_points);
        // The lattice comes with the plan: every point a stage copies to,
        // as fill_plan_lattice makes it.
        EXPECT_EQ(plan.lattice.size(), static_cast<size_t>(c.points));
        std::vector<Vec2> filled(plan.lattice.size());
        fill_plan_lattice(plan, filled.data());
        for (size_t k = 0; k < filled.size(); ++k) {
            EXPECT_EQ(plan.lattice[k].x, filled[k].x) << k;
            EXPECT_EQ(plan.lattice[k].y, filled[k].y) << k;
        }
        // An assertion that stops the test, since the loop below indexes the plan's levels by the
        // table's count.
        ASSERT_EQ(plan.levels.size(), c.levels.size());
        for (size_t k = 0; k < c.levels.size(); ++k) {
            const LevelShape &got = plan.levels[k], &want = c.levels[k];
            EXPECT_EQ(got.cx, want.cx) << k;
            EXPECT_EQ(got.cy, want.cy) << k;
            EXPECT_EQ(got.w, want.w) << k;
            EXPECT_EQ(got.h, want.h) << k;
            // The last level's scale is not compared, so the 0 or 1280 written for it in the table
            // binds nothing.
            if (k + 1 < c.levels.size()) {
                EXPECT_EQ(got.scale, want.scale) << k;
            }
        }
    }
    // The reach is half the window's diagonal plus 2: hypot(200, 200) is 282.84, which gives
    // 284.84.
    EXPECT_NEAR(compute_plan(400, 400, 80).reach, 284.84, 0.005);
    EXPECT_NEAR(compute_plan(1920, 1080, 80).reach, 1103.45, 0.005);
}

// The order matters as much as the positions, because a last stage takes a prefix of the lattice:
// the centre, then ring by ring, each starting on the positive x axis.
TEST(TilingPlan, FirstNineteenLatticePoints) {
    const double r = std::sqrt(3.0), h = r / 2;
    const std::vector<Vec2> expected = {
        {0, 0},       {r, 0},        {h, 1.5},      {-h, 1.5},     {-r, 0},       {-h, -1.5},  {h, -1.5},
        {2 * r, 0},   {3 * h, 1.5},  {r, 3},        {0, 3},        {-r, 3},       {-3 * h, 1.5},
        {-2 * r, 0},  {-3 * h, -1.5}, {-r, -3},     {0, -3},       {r, -3},       {3 * h, -1.5},
    };
    ASSERT_EQ(lattice_size(2), 19);
    std::vector<Vec2> points(19);
    fill_lattice(2, points.data());
    for (size_t k = 0; k < expected.size(); ++k) {
        EXPECT_NEAR(points[k].x, expected[k].x, 1e-9) << k;
        EXPECT_NEAR(points[k].y, expected[k].y, 1e-9) << k;
    }
    // Every point of a ten-ring lattice is written, and neighbours along a
    // ring's side are sqrt(3) apart.
    std::vector<Vec2> big(lattice_size(10), Vec2{1e9, 1e9});
    fill_lattice(10, big.data());
    // A slot left unwritten would still hold 1e9 and fail here; the outermost corners lie at
    // exactly 10 * sqrt(3), hence the slack.
    for (const Vec2& p : big) EXPECT_LT(std::hypot(p.x, p.y), 10 * r + 1e-9);
    // Ten rings have 331 points, so these are the last two written, both on the closing side of
    // the tenth ring.
    EXPECT_NEAR(std::hypot(big[331 - 1].x - big[331 - 2].x, big[331 - 1].y - big[331 - 2].y), r, 1e-9);
}

TEST(TilingPlan, HugeAreasStayWithinSixteenBits) {
    for (auto [w, h, size] : std::vector<std::tuple<int, int, int>>{
             {32767, 32767, 1}, {65535, 65535, 80}, {30000, 200, 7}, {20000, 20000, 12443}}) {
        TilingPlan plan = compute_plan(w, h, size);
        EXPECT_GE(plan.lattice.size(), static_cast<size_t>(plan.points_number));
        for (const LevelShape& level : plan.levels) {
            EXPECT_LE(level.w, max_pixmap_side);
            EXPECT_LE(level.h, max_pixmap_side);
            EXPECT_GE(level.w, 1);
        }
        // The last level is left out: it is the window, and its scale may pass the limit that
        // holds for the levels below.
        for (size_t k = 0; k + 1 < plan.levels.size(); ++k) EXPECT_LE(plan.levels[k].scale, max_level_scale);
    }
}

TEST(TilingPlan, StackedLatticeAddsTheThirdRingBesideItsCorners) {
    // The two-ring lattice first, so that the last stage's 7 or 19 points
    // are the same; then the twelve third-ring points that are not its
    // corners, each a step of sqrt(3) from a corner of the outer ring, in the
    // third ring's own order.
    TilingPlan plan = compute_plan(2560, 1440, 80);
    // The reads at 19 + k below go up to index 30, so a shorter lattice must stop the test here.
    ASSERT_EQ(plan.points_number, stacked_lattice_size);
    std::vector<Vec2> points(plan.points_number), two_rings(19), three_rings(37);
    fill_plan_lattice(plan, points.data());
    fill_lattice(2, two_rings.data());
    fill_lattice(3, three_rings.data());
    for (int k = 0; k < 19; ++k) {
        EXPECT_EQ(points[k].x, two_rings[k].x) << k;
        EXPECT_EQ(points[k].y, two_rings[k].y) << k;
    }
    std::vector<Vec2> expected;
    // The third ring is points 19 to 36, six sides of three that each start with a corner;
    // dropping every third one leaves 12 of 18.
    for (int k = 19; k < 37; ++k)
        if ((k - 19) % 3 != 0) expected.push_back(three_rings[k]);
    ASSERT_EQ(expected.size(), 12u);
    for (int k = 0; k < 12; ++k) {
        EXPECT_EQ(points[19 + k].x, expected[k].x) << k;
        EXPECT_EQ(points[19 + k].y, expected[k].y) << k;
        // One step from the corner (3 * sqrt(3), 0) is (2.5 * sqrt(3), 1.5), whose squared length
        // is 18.75 + 2.25 = 21. A corner would give 27.
        EXPECT_NEAR(std::hypot(points[19 + k].x, points[19 + k].y), std::sqrt(21.0), 1e-9) << k;
    }
    // A single plan's positions are its lattice, unchanged.
    TilingPlan single = compute_plan(1920, 1080, 80);
    std::vector<Vec2> plan_points(single.points_number), nine_rings(lattice_size(9));
    fill_plan_lattice(single, plan_points.data());
    fill_lattice(9, nine_rings.data());
    ASSERT_EQ(single.points_number, lattice_size(9));
    for (int k = 0; k < single.points_number; ++k) {
        EXPECT_EQ(plan_points[k].x, nine_rings[k].x) << k;
        EXPECT_EQ(plan_points[k].y, nine_rings[k].y) << k;
    }
}

namespace {

struct CellCase {
    const char* what;
    int width, height, size;
    int rings;
    LevelShape cell;
};

// The uncut cell: size + 1 pixels on either side of the centre pixel, so size 80 gives a side of
// 163 with its centre at 81.
LevelShape whole_cell(int size) { return {size + 1, size + 1, 2 * size + 3, 2 * size + 3, size}; }

}  // namespace

// At 45 degrees a neighbour of a size 681 cell lies 681 * sqrt(3 / 2), about 834 pixels, away
// along each axis. Its pixmap reaches back 682 of them and stops about 152 from the centre,
// outside the 150 that half a 300 pixel window takes.
TEST(TilingPlan, ACellIsCutToTheWindowWhereOnlyTheCentreCopyReachesIt) {
    const CellCase cases[] = {
        {"the largest cell", 300, 300, 12443, 0, {150, 150, 300, 300, 12443}},
        {"odd sides keep the centre in the middle", 301, 299, 12443, 0, {150, 149, 301, 299, 12443}},
        {"a one-pixel window", 1, 1, 12443, 0, {0, 0, 1, 1, 12443}},
        {"wide and low", 1920, 200, 4000, 0, {960, 100, 1920, 200, 4000}},
        {"narrow and high", 200, 1920, 4000, 0, {100, 960, 200, 1920, 4000}},
        {"the smallest cell cut in 300 x 300", 300, 300, 681, 0, {150, 150, 300, 300, 681}},
        // The first ring's pixmaps reach the window's corners.
        {"one size less", 300, 300, 680, 0, whole_cell(680)},
        // The first ring's hexagons stay out of the window, their pixmaps'
        // corners do not.
        {"one ring", 300, 300, 400, 1, whole_cell(400)},
        {"the largest cell in the largest window", 32767, 32767, 12443, 1, whole_cell(12443)},
        {"a cell within the window", 400, 400, 80, 3, whole_cell(80)},
    };
    for (const CellCase& c : cases) {
        SCOPED_TRACE(c.what);
        TilingPlan plan = compute_plan(c.width, c.height, c.size);
        // No rings does not mean a cut cell: size 680 has none either, yet keeps its whole cell.
        EXPECT_EQ(plan.rings, c.rings);
        ASSERT_EQ(plan.levels.size(), 2u);
        const LevelShape& got = plan.levels[0];
        EXPECT_EQ(got.cx, c.cell.cx);
        EXPECT_EQ(got.cy, c.cell.cy);
        EXPECT_EQ(got.w, c.cell.w);
        EXPECT_EQ(got.h, c.cell.h);
        EXPECT_EQ(got.scale, c.cell.scale);
        EXPECT_EQ(plan.levels[1].w, std::min(c.width, max_pixmap_side));
        EXPECT_EQ(plan.levels[1].h, std::min(c.height, max_pixmap_side));
    }
}

// What cutting rests on, with the stages' own arithmetic: where a plan cuts
// its cell, at no angle does a copy of the whole cell other than the
// centre's cover a pixel of the window, and the mask's outlines about the
// cut cell's centre leave every pixel of it alone.
TEST(TilingPlan, ACutCellIsAllTheWindowShowsAndNoMaskTouchesIt) {
    int cut = 0;
    for (int width : {1, 2, 37, 300, 301, 1000, 1920})
        for (int height : {1, 120, 299, 300, 1080})
            for (int size : {60, 400, 681, 1000, 2000, 3000, 12443}) {
                TilingPlan plan = compute_plan(width, height, size);
                // Only in a single plan is level 1 the window, as the next line takes it to be.
                if (plan.stages_number != 1) continue;
                const LevelShape &cell = plan.levels[0], &window = plan.levels[1];
                if (cell.w == 2 * size + 3 && cell.h == 2 * size + 3) continue;
                ++cut;
                SCOPED_TRACE(testing::Message() << width << "x" << height << " size " << size);
                std::vector<Vec2> turned(plan.lattice.size());
                std::vector<CopyCorner> corners(plan.lattice.size());
                const LevelShape whole = whole_cell(size);
                // Sixty degrees are 3840 units, so a step of 61 is just under one degree and lands
                // on a different fraction of a degree each time.
                for (int angle = 0; angle < full_turn; angle += 61) {
                    Vec2 u0;
                    unit_vector(angle, &u0);
                    rotate_points(plan.lattice.data(), plan.points_number, u0, turned.data());
                    // The corners are those of the whole cell, not the cut one, because the
                    // question is what cutting leaves out.
                    int n = copy_corners(whole, window, turned.data(), plan.points_number, corners.data());
                    int touching = 0;
                    // Counted again here because copy_corners has an inclusive bound: it also
                    // returns a copy whose left edge is at window.w, which covers no pixel.
                    for (int k = 0; k < n; ++k)
                        touching += corners[k].x < window.w && corners[k].x + whole.w > 0 &&
                                    corners[k].y < window.h && corners[k].y + whole.h > 0;
                    ASSERT_EQ(touching, 1) << "at angle " << angle;
                    PixelPoint mask[mask_points_number];
                    mask_polygon(cell, u0, mask);
                    for (int y = 0; y < cell.h; ++y) {
                        // A row crosses the closed outline's 14 edges at most 14 times, and two
                        // crossings make one span.
                        PixelSpan spans[mask_points_number / 2];
                        int spans_number = polygon_row_spans(mask, mask_points_number, y, spans);
                        for (int k = 0; k < spans_number; ++k)
                            ASSERT_TRUE(spans[k].end <= 0 || spans[k].begin >= cell.w)
                                << "row " << y << " at angle " << angle;
                    }
                }
            }
    // Without this count the test would pass even if no plan ever cut its cell.
    EXPECT_GT(cut, 20) << "too few cut cells: the cases test little";
}
