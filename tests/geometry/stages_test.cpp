// gtest before the X headers: X defines None, which gtest uses as a name.
#include <gtest/gtest.h>

#include "geometry/stages.h"

#include <cstdlib>
#include <vector>

namespace {

// Checks the arithmetic of one frame's stages at given angles: the mask polygon around a level's
// hexagon, and the corners at which a level is copied into the next. The helpers build both from
// the plan with the small functions, one point and one stage at a time. The tests hold these
// results against fixed numbers and against lay_out_stages, which does the whole frame at once
// into a layout that is reused. Angles count 64 to the degree, so 1920 is thirty degrees and 3840
// sixty.
std::vector<Vec2> turned_lattice(const TilingPlan& plan, int angle) {
    std::vector<Vec2> points(plan.points_number);
    fill_plan_lattice(plan, points.data());
    Vec2 u;
    unit_vector(angle, &u);
    for (Vec2& p : points) p = rotated(p, u);
    return points;
}

// Counts the copies without lay_out_stages, so that a test can hold the two against each other.
// The last stage is offered only the first last_points_number points, and copy_corners then drops
// those whose copies miss the target.
std::vector<int> copies_per_stage(const TilingPlan& plan, int angle) {
    std::vector<Vec2> points = turned_lattice(plan, angle);
    std::vector<CopyCorner> corners(points.size());
    std::vector<int> counts;
    for (int i = 0; i < plan.stages_number; ++i) {
        int n = i == plan.stages_number - 1 ? plan.last_points_number : plan.points_number;
        counts.push_back(copy_corners(plan.levels[i], plan.levels[i + 1], points.data(), n, corners.data()));
    }
    return counts;
}

}  // namespace

// The polygon is two hexagons in one list, seven points each with the first repeated to close it.
// Coordinates are cut toward zero: the outer bottom corner at 213 puts the radius at 132 or more,
// so the left corners lie at 81 - 114.3 = -33.3 or beyond, and -33 is expected where rounding down
// would give -34.
TEST(Compose, MaskPolygonAtZero) {
    const std::vector<PixelPoint> expected = {
        {81, 0},  {10, 40},  {10, 121},  {81, 162},  {151, 121}, {151, 40}, {81, 0},
        {81, -51}, {-33, 14}, {-33, 147}, {81, 213}, {195, 147}, {195, 14}, {81, -51},
    };
    PixelPoint got[mask_points_number];
    mask_polygon({81, 81, 163, 163, 80}, {1, 0}, got);
    for (int k = 0; k < mask_points_number; ++k) {
        EXPECT_EQ(got[k].x, expected[k].x) << k;
        EXPECT_EQ(got[k].y, expected[k].y) << k;
    }
}

TEST(Compose, MaskPolygonAtSixtyDegreesIsShiftedByOneCorner) {
    PixelPoint at0[mask_points_number], at60[mask_points_number];
    Vec2 u;
    unit_vector(3840, &u);
    mask_polygon({81, 81, 163, 163, 80}, {1, 0}, at0);
    mask_polygon({81, 81, 163, 163, 80}, u, at60);
    for (int outline = 0; outline < 2; ++outline) {
        int base = outline * 7;
        for (int k = 0; k < 7; ++k) {
            // Place 0 at sixty degrees holds what was corner 5, and place 1 what was corner 0. The
            // closing point, k = 6, also maps to corner 5, as place 0 does.
            int from = base + (k + 5) % 6;  // each corner moves on to the next place
            // The turned corner is computed from other doubles and then cut to an integer, so it
            // may land one pixel off.
            EXPECT_LE(std::abs(at60[base + k].x - at0[from].x), 1) << base + k;
            EXPECT_LE(std::abs(at60[base + k].y - at0[from].y), 1) << base + k;
        }
    }
}

// A corner is the window's centre plus scale times the point, cut to an integer, less the cell's
// centre: 200 + 80 * sqrt(3) = 338.56, and 338 - 81 = 257.
TEST(Compose, DefaultWindowCopiesAtZero) {
    TilingPlan plan = compute_plan(400, 400, 80);
    std::vector<Vec2> points = turned_lattice(plan, 0);
    std::vector<CopyCorner> corners(points.size());
    int n = copy_corners(plan.levels[0], plan.levels[1], points.data(), plan.last_points_number, corners.data());
    ASSERT_EQ(n, 23);
    EXPECT_EQ(corners[0].x, 119);  // the centre
    EXPECT_EQ(corners[0].y, 119);
    EXPECT_EQ(corners[1].x, 257);  // (sqrt 3, 0)
    EXPECT_EQ(corners[1].y, 119);
    bool found_edge_copy = false;  // (2 sqrt 3, 0): X = 477, still within 400 + 81
    // Looked up by position, since the result is packed: points that reach nothing leave no gap,
    // and 23 of the 37 remain.
    for (int k = 0; k < n; ++k) found_edge_copy |= corners[k].x == 396 && corners[k].y == 119;
    EXPECT_TRUE(found_edge_copy);
}

// In 2560x1440 the last source has scale 1280 and centre 1281, so copies count up to y = 1440 +
// 1281 = 2721. At thirty degrees two of the first ring's points stand straight above and below the
// centre, at 720 + 2217 = 2937 and its mirror image, which leaves 5 copies of 7.
TEST(Compose, StackedCopiesPerStage) {
    struct Case {
        int width, height, size, angle;
        std::vector<int> copies;
    };
    const std::vector<Case> cases = {
        // Every point reaches an intermediate level, the two rings and the
        // twelve third-ring points beside its corners.
        {1920, 1080, 20, 0, {31, 31, 13}},
        {1920, 1080, 20, 1920, {31, 31, 17}},
        {2560, 1440, 80, 0, {31, 31, 7}},
        {2560, 1440, 80, 1920, {31, 31, 5}},
    };
    StagesLayout layout;  // one for all cases: its room is reused
    for (const Case& c : cases) {
        TilingPlan plan = compute_plan(c.width, c.height, c.size);
        EXPECT_EQ(copies_per_stage(plan, c.angle), c.copies) << c.width << "x" << c.height << " at " << c.angle;
        Vec2 u0;
        unit_vector(c.angle, &u0);
        lay_out_stages(plan, u0, layout);
        std::vector<int> laid_out;
        for (const std::vector<CopyCorner>& stage : layout.copies) laid_out.push_back(static_cast<int>(stage.size()));
        EXPECT_EQ(laid_out, c.copies) << c.width << "x" << c.height << " at " << c.angle;
    }
}

TEST(Compose, StagesLayoutIsEveryStagesMaskAndCopies) {
    struct Case {
        int width, height, size, angle;
    };
    // A stacked plan first, then a single one into the same layout: nothing
    // of the larger plan may be left over.
    const std::vector<Case> cases = {
        {2560, 1440, 80, 1920}, {400, 400, 80, 0}, {1920, 1080, 20, 5000}, {400, 400, 5, -700}, {1920, 1080, 80, 11520},
    };
    StagesLayout layout;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " size " << c.size << " at " << c.angle);
        TilingPlan plan = compute_plan(c.width, c.height, c.size);
        Vec2 u0;
        unit_vector(c.angle, &u0);
        lay_out_stages(plan, u0, layout);

        std::vector<Vec2> turned(plan.lattice.size());
        // Turning the points in bulk must give the same doubles as turning them one by one, so the
        // comparison below is exact.
        rotate_points(plan.lattice.data(), static_cast<int>(turned.size()), u0, turned.data());
        for (size_t k = 0; k < turned.size(); ++k) {
            Vec2 one = rotated(plan.lattice[k], u0);
            EXPECT_EQ(turned[k].x, one.x) << k;
            EXPECT_EQ(turned[k].y, one.y) << k;
        }
        // The layout's array may be longer than this plan needs, as after 37 points come 31; only
        // the first points_number entries belong to the plan.
        ASSERT_GE(layout.rotated_lattice.size(), static_cast<size_t>(plan.points_number));
        for (int k = 0; k < plan.points_number; ++k) {
            EXPECT_EQ(layout.rotated_lattice[k].x, turned[k].x) << k;
            EXPECT_EQ(layout.rotated_lattice[k].y, turned[k].y) << k;
        }

        // Masks and copies, unlike the turned points, must have exactly one entry per stage: going
        // from three stages to one has to drop two.
        ASSERT_EQ(layout.masks.size(), static_cast<size_t>(plan.stages_number));
        ASSERT_EQ(layout.copies.size(), static_cast<size_t>(plan.stages_number));
        for (int i = 0; i < plan.stages_number; ++i) {
            PixelPoint mask[mask_points_number];
            mask_polygon(plan.levels[i], u0, mask);
            for (int k = 0; k < mask_points_number; ++k) {
                EXPECT_EQ(layout.masks[i][k].x, mask[k].x) << "stage " << i << " corner " << k;
                EXPECT_EQ(layout.masks[i][k].y, mask[k].y) << "stage " << i << " corner " << k;
            }
            // The last stage copies to the points that reach the window only.
            int n = i == plan.stages_number - 1 ? plan.last_points_number : plan.points_number;
            std::vector<CopyCorner> corners(n);
            // The call writes through corners.data() while the vector still has room for n, and
            // only then does resize cut it to the number kept.
            corners.resize(copy_corners(plan.levels[i], plan.levels[i + 1], turned.data(), n, corners.data()));
            ASSERT_EQ(layout.copies[i].size(), corners.size()) << "stage " << i;
            for (size_t k = 0; k < corners.size(); ++k) {
                EXPECT_EQ(layout.copies[i][k].x, corners[k].x) << "stage " << i << " copy " << k;
                EXPECT_EQ(layout.copies[i][k].y, corners[k].y) << "stage " << i << " copy " << k;
            }
        }
    }
}

TEST(Compose, BoundsTestIsInclusive) {
    // Scale 1 keeps the products exact.
    LevelShape source{81, 81, 163, 163, 1}, target{200, 200, 400, 400, 0};
    // Equal to the source's scale, so dividing by it turns a distance in target pixels into a
    // lattice coordinate: (400 + 81 - 200) / s puts the copy's centre at 481.
    const double s = 1;
    struct Case {
        Vec2 p;
        bool copied;
    };
    const std::vector<Case> cases = {
        {{(400 + 81 - 200) / s, 0}, true},        // X = T.w + S.cx
        {{(400 + 82 - 200) / s, 0}, false},       // one beyond
        {{(-81 - 200) / s, 0}, true},             // X = -S.cx
        {{(-82 - 200) / s, 0}, false},
        {{0, (400 + 81 - 200) / s}, true},
        {{0, (-82 - 200) / s}, false},
    };
    for (const Case& c : cases) {
        CopyCorner corner;
        EXPECT_EQ(copy_corners(source, target, &c.p, 1, &corner), c.copied ? 1 : 0) << c.p.x << "," << c.p.y;
    }
}
