// gtest before the X headers: X defines None, which gtest uses as a name.
#include <gtest/gtest.h>

#include "elements/elements.h"

#include <ostream>
#include <vector>

#include "elements/drift.h"
#include "elements/images.h"

// Readable failures for the element comparisons.
void PrintTo(const LineElement& l, std::ostream* os) {
    *os << "line (" << l.x1 << ", " << l.y1 << ")-(" << l.x2 << ", " << l.y2 << ") colour " << l.color << " width "
        << l.width;
}
// EXPECT_EQ on elements calls this when it fails, so a mismatch shows the values instead of raw
// bytes.
void PrintTo(const CircleElement& c, std::ostream* os) {
    *os << "circle (" << c.x << ", " << c.y << ") diameter " << c.diameter << " colour " << c.color;
}

// Pins which draw feeds which member, by comparing both makers with plain draws from a twin
// sequence. A change in the order would turn a given seed into another picture.
TEST(Elements, LineAndCircleDrawOrder) {
    struct Case {
        int size, thickness, circle_size;
    };
    for (const Case& c : std::vector<Case>{{80, 5, 10}, {81, 1, 1}, {1, 3, 7}}) {
        SCOPED_TRACE(c.size);
        RandomSequence random, same;
        seed_random(random, 1234);
        // Copied after seeding, so the twin yields the same numbers from here on without
        // disturbing the sequence under test.
        same = random;
        LineElement line = random_line(random, c.size, c.thickness);
        CircleElement circle = random_circle(random, c.size, c.circle_size);
        // Six draws for the line, then four for the circle. They are taken one by one in a loop,
        // which fixes their order.
        std::vector<int> r(10);
        for (int& v : r) v = next_random(same);
        // Integer division: 81 gives 40, so y runs from -40 to 40, while 80 gives -40 to 39. Size
        // 1 gives 0, which leaves the origin as the one possible point.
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
    // The bounds follow from a remainder of 0 to size - 1 less size / 2: for 80 that is 0 - 40 to
    // 79 - 40, for 81 it is 0 - 40 to 80 - 40.
    for (const Case& c : std::vector<Case>{{80, -40, 39}, {81, -40, 40}, {1, 0, 0}}) {
        RandomSequence random;
        seed_random(random, 99);
        for (int i = 0; i < 2000; ++i) {
            LineElement line = random_line(random, c.size, 5);
            EXPECT_GE(line.x1, 0);
            EXPECT_LE(line.x1, c.size - 1);
            EXPECT_GE(line.y2, c.min_y);
            EXPECT_LE(line.y2, c.max_y);
            EXPECT_LT(line.width, 5);
        }
    }
}

// A full turn is 23040 units, so 7680 and 15360 are 120 and 240 degrees. The order of the images
// is part of what is checked: the point, its mirror image in x, the point turned by 120 and 240
// degrees, then the mirror image turned by the same two angles.
TEST(SixFold, ImagesAndPixelsAtZero) {
    const int cx = 81, cy = 81;
    Vec2 u0, u1, u2;
    unit_vector(0, &u0);
    unit_vector(7680, &u1);
    unit_vector(15360, &u2);
    Vec2 images[6];
    six_images({10, 4}, u0, u1, u2, images);
    const Vec2 expected[6] = {{10, 4}, {-10, 4}, {-8.464, 6.660}, {-1.536, -10.660}, {1.536, -10.660}, {8.464, 6.660}};
    // Each coordinate loses its fraction toward zero: -8.464 gives -8 and -10.660 gives -10, where
    // rounding down would give -9 and -11.
    const PixelPosition pixels[6] = {{10, 4}, {-10, 4}, {-8, 6}, {-1, -10}, {1, -10}, {8, 6}};
    // Half the diameter, 2.5 and not 2, comes off before truncation: 10 - 2.5 = 7.5 gives 7, and
    // 1.536 - 2.5 = -0.964 gives 0.
    const PixelPosition boxes[6] = {{7, 1}, {-12, 1}, {-10, 4}, {-4, -13}, {0, -13}, {5, 4}};
    for (int k = 0; k < 6; ++k) {
        // The expected images are written to three decimals, so the tolerance is half a unit of
        // the last one.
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
    // Just u0 has changed; u1 and u2 still stand at 120 and 240 degrees. The three need not fit
    // together here, since turning the origin by anything leaves it at zero.
    six_images({0, 0}, u0, u1, u2, images);
    for (const Vec2& image : images) EXPECT_EQ(image_pixel(cx, cy, image).x, cx);
}

TEST(SixFold, ElementsDriftedFarAwayStayOffThePixmapWithin16Bits) {
    // With -speed 0 the elements drift away for good; X carries coordinates
    // in 16 bits, so a far point must not wrap round into the cell.
    const int cx = 12444, cy = 12444;  // the largest level 0
    // Each distance fails differently if it is not limited. 12444 + 30000 is already past 32767;
    // 12444 + 70000 = 82444 wraps to 16908, right inside the cell; 3e9 does not fit a 32-bit int,
    // and 1e300 fits no integer type, so the limit has to be applied before the conversion.
    for (double far : {3e4, 7e4, 3e9, 1e300}) {
        PixelPosition at = image_pixel(cx, cy, {far, -far});
        EXPECT_GT(at.x, 2 * cx) << far;
        EXPECT_LE(at.x, 32767) << far;
        EXPECT_LT(at.y, 0) << far;
        EXPECT_GE(at.y, -32768) << far;
        // The signs are swapped against the point above, so that between them both axes meet both
        // limits.
        PixelPosition box = circle_box_corner(cx, cy, {-far, far}, 9);
        EXPECT_LT(box.x, 0) << far;
        EXPECT_GT(box.y, 2 * cx) << far;
        EXPECT_LE(box.y, 32767) << far;
    }
}

// clip_segment cuts both ends in place to the square reaching 100 from the origin on each axis,
// and tells whether any of the segment lies in it. If none does, the ends stay as they were.
TEST(SixFold, FarLinesAreCutKeepingTheirDirection) {
    struct Case {
        Vec2 a, b;
        bool inside;
        Vec2 cut_a, cut_b;
    };
    // The cut moves an end along the line: from (0, 0) to (400, 100), x reaches 100 a quarter of
    // the way, where y is 25. Limiting each coordinate by itself would give (100, 100) and another
    // slope.
    const std::vector<Case> cases = {
        {{0, 0}, {10, 5}, true, {0, 0}, {10, 5}},                  // wholly inside: unchanged
        {{0, 0}, {400, 100}, true, {0, 0}, {100, 25}},             // far end cut at x = 100
        {{-400, 0}, {400, 0}, true, {-100, 0}, {100, 0}},          // both ends cut
        {{0, 1e12}, {0, -1e12}, true, {0, 100}, {0, -100}},       // years of drift away
        {{200, 200}, {300, 500}, false, {200, 200}, {300, 500}},   // wholly outside
        {{150, -150}, {-150, 150}, true, {100, -100}, {-100, 100}},
    };
    for (const Case& c : cases) {
        // Copies, because clip_segment writes to its arguments and the case is const.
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
    // The length is change / 1000000, and a negative change reverses it. The direction is the
    // rotation taken backwards: a quarter turn, 5760, gives (0, -1), which a turn by the same 5760
    // brings back to (1, 0).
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
    Elements e;
    e.lines = {{1, 2, 3, 4, 0, 0}, {5, 6, 7, 8, 0, 0}};
    e.circles = {{1, 1, 3, 0}, {2, 2, 3, 0}, {3, 3, 3, 0}};
    const std::vector<LineElement>& lines = e.lines;
    const std::vector<CircleElement>& circles = e.circles;
    struct Case {
        int rotation, change;
    };
    // The cases run on the same elements one after another, so each compares with the positions
    // the previous one left, not with the initial ones.
    for (const Case& c : std::vector<Case>{{0, 1000}, {0, 0}, {5760, 1000}}) {
        LineElement before_lines[2] = {lines[0], lines[1]};
        CircleElement before_circles[3] = {circles[0], circles[1], circles[2]};
        RandomSequence random, same;
        seed_random(random, 7);
        same = random;
        drift_elements(e, c.rotation, c.change, random);
        // Taken straight after the drift, this must equal the twin's fifteenth draw; one draw too
        // many or too few in drift_elements shows here.
        int next = next_random(random);
        // Indices 0 to 7 are x1, y1, x2, y2 of the two lines, 8 to 13 are x, y of the three
        // circles. Hence lines[1].y2 uses r[7] and circles[2].y uses r[13].
        std::vector<int> r(2 * 4 + 3 * 2);
        for (int& v : r) v = next_random(same) % 1000;
        EXPECT_EQ(next, next_random(same)) << "4 draws per line, 2 per circle, whatever the change";
        // A draw of 0 to 999 scales this vector, so at change 1000 a coordinate moves by less than
        // one pixel. At change 0 nothing moves, yet the draws are still taken and later frames
        // keep their numbers.
        Vec2 v = drift_vector(c.rotation, c.change);
        EXPECT_DOUBLE_EQ(lines[0].x1, r[0] * v.x + before_lines[0].x1);
        EXPECT_DOUBLE_EQ(lines[0].y1, r[1] * v.y + before_lines[0].y1);
        EXPECT_DOUBLE_EQ(lines[1].y2, r[7] * v.y + before_lines[1].y2);
        EXPECT_DOUBLE_EQ(circles[0].x, r[8] * v.x + before_circles[0].x);
        EXPECT_DOUBLE_EQ(circles[2].y, r[13] * v.y + before_circles[2].y);
    }
}

namespace {

// What the elements read of the settings: the counts, and the default sizes.
Settings element_settings(int lines, int circles) {
    // Value-initialised, so the settings not named below are zero rather than indeterminate.
    Settings s{};
    s.lines = lines;
    s.circles = circles;
    s.size = 80;
    s.line_thickness = 5;
    s.circle_size = 10;
    return s;
}

}  // namespace

TEST(Elements, CreatedFromTheSeedLinesFirstThenCircles) {
    Settings s = element_settings(4, 3);
    Elements e;
    e.lines.resize(9);  // what was there before is replaced, not added to
    RandomSequence random;
    // The second seed meets elements left by the first, so a create_elements that appended would
    // fail the size checks.
    for (unsigned seed : {1u, 2024u}) {
        SCOPED_TRACE(seed);
        next_random(random);  // where the sequence stood before counts for nothing
        create_elements(e, s, random, seed);
        RandomSequence same;
        seed_random(same, seed);
        ASSERT_EQ(e.lines.size(), 4u);
        ASSERT_EQ(e.circles.size(), 3u);
        // These two loops share one twin, so their order matters: all the lines must be drawn
        // before the first circle. The sizes 80, 5 and 10 repeat those of element_settings.
        for (const LineElement& got : e.lines) EXPECT_EQ(got, random_line(same, 80, 5));
        for (const CircleElement& got : e.circles) EXPECT_EQ(got, random_circle(same, 80, 10));
        EXPECT_EQ(next_random(random), next_random(same)) << "the sequence goes on from the last draw";
    }
    // Zero counts after a filled set must empty both vectors, not leave the old elements.
    s.lines = s.circles = 0;
    create_elements(e, s, random, 5);
    EXPECT_TRUE(e.lines.empty());
    EXPECT_TRUE(e.circles.empty());
    // Filled again so that free_elements has something to release.
    s.lines = 2;
    s.circles = 1;
    create_elements(e, s, random, 5);
    ASSERT_EQ(e.lines.size(), 2u);
    free_elements(e);
    EXPECT_TRUE(e.lines.empty());
    EXPECT_TRUE(e.circles.empty());
}

// What -seed promises: one seed, one set of elements, and the drift after
// it the same too; another seed, other elements.
TEST(Elements, TheSameSeedGivesTheSameElementsAndAnotherOtherOnes) {
    const Settings s = element_settings(50, 20);
    // Makes a set from nothing with a sequence of its own, then drifts it three frames at
    // rotations 0, 128 and 256, so that equality also covers the draws taken after creation.
    auto made = [&](std::uint32_t seed) {
        Elements e;
        RandomSequence random;
        create_elements(e, s, random, seed);
        for (int frame = 0; frame < 3; ++frame) drift_elements(e, 128 * frame, 1000, random);
        return e;
    };
    for (std::uint32_t seed : {0u, 1u, 42u, 4294967295u}) {
        SCOPED_TRACE(seed);
        Elements a = made(seed), b = made(seed);
        EXPECT_EQ(a.lines, b.lines);
        EXPECT_EQ(a.circles, b.circles);
    }
    // 0 and 2147483648 differ in the top bit alone, so a seed cut to 31 bits would make them
    // equal. Neighbours such as 42 and 43 must differ too.
    const std::vector<std::uint32_t> seeds = {0u, 1u, 2u, 42u, 43u, 2147483648u, 4294967295u};
    for (std::size_t i = 0; i < seeds.size(); ++i)
        for (std::size_t j = i + 1; j < seeds.size(); ++j) {
            SCOPED_TRACE(testing::Message() << seeds[i] << " and " << seeds[j]);
            Elements a = made(seeds[i]), b = made(seeds[j]);
            EXPECT_NE(a.lines, b.lines);
            EXPECT_NE(a.circles, b.circles);
        }
}

// The doubles are compared exactly, so turns_of has to give the very values unit_vector gives for
// the three angles. Reaching the second and third by turning the first could differ in the last
// bits.
TEST(SixFold, TurnsAreTheAngleAnd120And240DegreesMore) {
    for (int angle : {0, 128, 7680, -5000, 23040}) {
        Turns t = turns_of(angle);
        Vec2 u0, u1, u2;
        unit_vector(angle, &u0);
        unit_vector(angle + 7680, &u1);
        unit_vector(angle + 15360, &u2);
        EXPECT_EQ(t.u0.x, u0.x) << angle;
        EXPECT_EQ(t.u0.y, u0.y) << angle;
        EXPECT_EQ(t.u1.x, u1.x) << angle;
        EXPECT_EQ(t.u1.y, u1.y) << angle;
        EXPECT_EQ(t.u2.x, u2.x) << angle;
        EXPECT_EQ(t.u2.y, u2.y) << angle;
    }
}

TEST(SixFold, ElementImagesAndTheFramesLayout) {
    const int cx = 81, cy = 81;
    const Turns t = turns_of(1000);
    Elements e;
    // The second line's far end lies well beyond the cut and the second circle far off the pixmap,
    // so the limits are exercised along with the ordinary elements.
    e.lines = {{10, 4, -3, 7, 2, 1}, {0, 0, 1e6, -3e5, 5, 0}, {-30, 20, 30, -20, 0, 3}};
    e.circles = {{10, 4, 5, 1}, {-1e7, 2, 9, 3}};

    // A line's six segments are its ends' six images, cut at 20000 pixels
    // from the centre; a circle's six boxes are about its centre's images.
    auto expected_segments = [&](const LineElement& line) {
        std::vector<ImageSegment> out;
        Vec2 from[6], to[6];
        six_images({line.x1, line.y1}, t.u0, t.u1, t.u2, from);
        six_images({line.x2, line.y2}, t.u0, t.u1, t.u2, to);
        for (int k = 0; k < 6; ++k) {
            // The result is not used: a segment wholly outside keeps its ends and still takes its
            // place, so each line has six entries. The cut comes before image_pixel, which limits
            // each axis by itself and would bend a far line.
            clip_segment(from[k], to[k], 20000);
            out.push_back({image_pixel(cx, cy, from[k]), image_pixel(cx, cy, to[k])});
        }
        return out;
    };
    // Only the centre is turned; the box stays upright, as a turned circle looks the same.
    auto expected_boxes = [&](const CircleElement& circle) {
        std::vector<PixelPosition> out;
        Vec2 centre[6];
        six_images({circle.x, circle.y}, t.u0, t.u1, t.u2, centre);
        for (const Vec2& c : centre) out.push_back(circle_box_corner(cx, cy, c, circle.diameter));
        return out;
    };

    ElementsLayout layout;
    layout.segments.resize(100);  // room from a larger frame before
    lay_out_elements(e, cx, cy, t, layout);
    // Three lines make 18 segments, so the 100 entries from before must shrink. Left-over entries
    // would be taken for segments of this frame.
    ASSERT_EQ(layout.segments.size(), 6 * e.lines.size());
    ASSERT_EQ(layout.boxes.size(), 6 * e.circles.size());
    for (size_t i = 0; i < e.lines.size(); ++i) {
        ImageSegment one[6];
        // The images of a single element and the whole frame's layout are held to the same
        // expectation, so the two ways cannot drift apart.
        line_images(e.lines[i], cx, cy, t, one);
        std::vector<ImageSegment> want = expected_segments(e.lines[i]);
        for (int k = 0; k < 6; ++k) {
            SCOPED_TRACE(testing::Message() << "line " << i << " image " << k);
            const ImageSegment& got = layout.segments[6 * i + k];
            EXPECT_EQ(one[k].from.x, want[k].from.x);
            EXPECT_EQ(one[k].from.y, want[k].from.y);
            EXPECT_EQ(one[k].to.x, want[k].to.x);
            EXPECT_EQ(one[k].to.y, want[k].to.y);
            EXPECT_EQ(got.from.x, want[k].from.x);
            EXPECT_EQ(got.from.y, want[k].from.y);
            EXPECT_EQ(got.to.x, want[k].to.x);
            EXPECT_EQ(got.to.y, want[k].to.y);
        }
    }
    for (size_t i = 0; i < e.circles.size(); ++i) {
        PixelPosition one[6];
        circle_images(e.circles[i], cx, cy, t, one);
        std::vector<PixelPosition> want = expected_boxes(e.circles[i]);
        for (int k = 0; k < 6; ++k) {
            SCOPED_TRACE(testing::Message() << "circle " << i << " image " << k);
            EXPECT_EQ(one[k].x, want[k].x);
            EXPECT_EQ(one[k].y, want[k].y);
            EXPECT_EQ(layout.boxes[6 * i + k].x, want[k].x);
            EXPECT_EQ(layout.boxes[6 * i + k].y, want[k].y);
        }
    }

    // The layout still holds 18 segments and 12 boxes here; laying out no elements must clear
    // them.
    free_elements(e);
    lay_out_elements(e, cx, cy, t, layout);
    EXPECT_TRUE(layout.segments.empty());
    EXPECT_TRUE(layout.boxes.empty());
}
