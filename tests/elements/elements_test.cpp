// gtest before the X headers: X defines None, which gtest uses as a name.
#include <gtest/gtest.h>

#include "elements/elements.h"

#include <cstdlib>
#include <vector>

#include "elements/draw.h"
#include "app/settings.h"
#include "elements/drift.h"

TEST(Elements, LineAndCircleDrawOrder) {
    struct Case {
        int size, thickness, circle_size;
    };
    for (const Case& c : std::vector<Case>{{80, 5, 10}, {81, 1, 1}, {1, 3, 7}}) {
        SCOPED_TRACE(c.size);
        std::srand(1234);
        LineDraw line = draw_line_values(c.size, c.thickness);
        CircleDraw circle = draw_circle_values(c.size, c.circle_size);
        std::srand(1234);
        std::vector<int> r(10);
        for (int& v : r) v = std::rand();
        int half = c.size / 2;
        EXPECT_EQ(line.x1, r[0] % c.size);
        EXPECT_EQ(line.y1, r[1] % c.size - half);
        EXPECT_EQ(line.x2, r[2] % c.size);
        EXPECT_EQ(line.y2, r[3] % c.size - half);
        EXPECT_EQ(line.color, r[4] % 18);
        EXPECT_EQ(line.width, r[5] % c.thickness);  // the width is drawn last
        EXPECT_EQ(circle.diameter, r[6] % c.circle_size);  // the diameter first
        EXPECT_EQ(circle.x, r[7] % c.size);
        EXPECT_EQ(circle.y, r[8] % c.size - half);
        EXPECT_EQ(circle.color, r[9] % 18);
    }
}

TEST(Elements, StartingRegion) {
    struct Case {
        int size, min_y, max_y;
    };
    for (const Case& c : std::vector<Case>{{80, -40, 39}, {81, -40, 40}, {1, 0, 0}}) {
        std::srand(99);
        for (int i = 0; i < 2000; ++i) {
            LineDraw line = draw_line_values(c.size, 5);
            EXPECT_GE(line.x1, 0);
            EXPECT_LE(line.x1, c.size - 1);
            EXPECT_GE(line.y2, c.min_y);
            EXPECT_LE(line.y2, c.max_y);
            EXPECT_LT(line.width, 5);
        }
    }
}

TEST(SixFold, ImagesAndPixelsAtZero) {
    const int cx = 81, cy = 81;
    Vec2 u0, u1, u2;
    unit_vector(0, &u0);
    unit_vector(7680, &u1);
    unit_vector(15360, &u2);
    Vec2 images[6];
    six_images({10, 4}, u0, u1, u2, images);
    const Vec2 expected[6] = {{10, 4}, {-10, 4}, {-8.464, 6.660}, {-1.536, -10.660}, {1.536, -10.660}, {8.464, 6.660}};
    const PixelPosition pixels[6] = {{10, 4}, {-10, 4}, {-8, 6}, {-1, -10}, {1, -10}, {8, 6}};
    const PixelPosition boxes[6] = {{7, 1}, {-12, 1}, {-10, 4}, {-4, -13}, {0, -13}, {5, 4}};
    for (int k = 0; k < 6; ++k) {
        EXPECT_NEAR(images[k].x, expected[k].x, 5e-4) << k;
        EXPECT_NEAR(images[k].y, expected[k].y, 5e-4) << k;
        PixelPosition at = image_pixel(cx, cy, images[k]);
        EXPECT_EQ(at.x - cx, pixels[k].x) << k;
        EXPECT_EQ(at.y - cy, pixels[k].y) << k;
        PixelPosition box = circle_box_corner(cx, cy, images[k], 5);
        EXPECT_EQ(box.x - cx, boxes[k].x) << k;
        EXPECT_EQ(box.y - cy, boxes[k].y) << k;
    }
    // Truncation toward zero before the centre is added.
    EXPECT_EQ(image_pixel(cx, cy, {-0.7, 0.7}).x, cx);
    // The origin stays on the centre whatever the angle.
    unit_vector(1234, &u0);
    six_images({0, 0}, u0, u1, u2, images);
    for (const Vec2& image : images) EXPECT_EQ(image_pixel(cx, cy, image).x, cx);
}

TEST(SixFold, ElementsDriftedFarAwayStayOffThePixmapWithin16Bits) {
    // With -speed 0 the elements drift away for good; X carries coordinates
    // in 16 bits, so a far point must not wrap round into the cell.
    const int cx = 12444, cy = 12444;  // the largest level 0
    for (double far : {3e4, 7e4, 3e9, 1e300}) {
        PixelPosition at = image_pixel(cx, cy, {far, -far});
        EXPECT_GT(at.x, 2 * cx) << far;
        EXPECT_LE(at.x, 32767) << far;
        EXPECT_LT(at.y, 0) << far;
        EXPECT_GE(at.y, -32768) << far;
        PixelPosition box = circle_box_corner(cx, cy, {-far, far}, 9);
        EXPECT_LT(box.x, 0) << far;
        EXPECT_GT(box.y, 2 * cx) << far;
        EXPECT_LE(box.y, 32767) << far;
    }
}

TEST(SixFold, FarLinesAreCutKeepingTheirDirection) {
    struct Case {
        Vec2 a, b;
        bool inside;
        Vec2 cut_a, cut_b;
    };
    const std::vector<Case> cases = {
        {{0, 0}, {10, 5}, true, {0, 0}, {10, 5}},                  // wholly inside: unchanged
        {{0, 0}, {400, 100}, true, {0, 0}, {100, 25}},             // far end cut at x = 100
        {{-400, 0}, {400, 0}, true, {-100, 0}, {100, 0}},          // both ends cut
        {{0, 1e12}, {0, -1e12}, true, {0, 100}, {0, -100}},       // years of drift away
        {{200, 200}, {300, 500}, false, {200, 200}, {300, 500}},   // wholly outside
        {{150, -150}, {-150, 150}, true, {100, -100}, {-100, 100}},
    };
    for (const Case& c : cases) {
        Vec2 a = c.a, b = c.b;
        EXPECT_EQ(clip_segment(a, b, 100), c.inside) << c.a.x << "," << c.a.y;
        EXPECT_NEAR(a.x, c.cut_a.x, 1e-9);
        EXPECT_NEAR(a.y, c.cut_a.y, 1e-9);
        EXPECT_NEAR(b.x, c.cut_b.x, 1e-9);
        EXPECT_NEAR(b.y, c.cut_b.y, 1e-9);
    }
}

TEST(Drift, DirectionAndDraws) {
    struct Case {
        int rotation, change;
        double vx, vy;
    };
    const std::vector<Case> cases = {
        {0, 1000, 0.001, 0}, {5760, 1000, 0, -0.001}, {0, -1000, -0.001, 0}, {0, 0, 0, 0}, {11520, 2000, -0.002, 0},
    };
    for (const Case& c : cases) {
        Vec2 v = drift_vector(c.rotation, c.change);
        EXPECT_NEAR(v.x, c.vx, 1e-15) << c.rotation;
        EXPECT_NEAR(v.y, c.vy, 1e-15) << c.rotation;
    }
}

TEST(Drift, StepsAndDrawsTaken) {
    LineElement lines[2] = {{1, 2, 3, 4, nullptr}, {5, 6, 7, 8, nullptr}};
    CircleElement circles[3] = {{1, 1, 3, nullptr}, {2, 2, 3, nullptr}, {3, 3, 3, nullptr}};
    line_elements = lines;
    circle_elements = circles;
    settings.lines = 2;
    settings.circles = 3;
    struct Case {
        int rotation, change;
    };
    for (const Case& c : std::vector<Case>{{0, 1000}, {0, 0}, {5760, 1000}}) {
        rotation_angle = c.rotation;
        settings.change = c.change;
        LineElement before_lines[2] = {lines[0], lines[1]};
        CircleElement before_circles[3] = {circles[0], circles[1], circles[2]};
        std::srand(7);
        drift_elements();
        int next = std::rand();
        std::srand(7);
        std::vector<int> r(2 * 4 + 3 * 2);
        for (int& v : r) v = std::rand() % 1000;
        EXPECT_EQ(next, std::rand()) << "4 draws per line, 2 per circle, whatever the change";
        Vec2 v = drift_vector(c.rotation, c.change);
        EXPECT_DOUBLE_EQ(lines[0].x1, r[0] * v.x + before_lines[0].x1);
        EXPECT_DOUBLE_EQ(lines[0].y1, r[1] * v.y + before_lines[0].y1);
        EXPECT_DOUBLE_EQ(lines[1].y2, r[7] * v.y + before_lines[1].y2);
        EXPECT_DOUBLE_EQ(circles[0].x, r[8] * v.x + before_circles[0].x);
        EXPECT_DOUBLE_EQ(circles[2].y, r[13] * v.y + before_circles[2].y);
    }
    line_elements = nullptr;
    circle_elements = nullptr;
    rotation_angle = 0;
}
