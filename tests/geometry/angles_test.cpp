// gtest before the X headers: X defines None, which gtest uses as a name.
#include <gtest/gtest.h>

#include "geometry/angles.h"

#include <cmath>
#include <vector>

TEST(Angles, UnitVectorAndRotatePoint) {
    struct Case {
        int angle;
        double x, y;
    };
    const std::vector<Case> cases = {
        {0, 1, 0}, {23040, 1, 0}, {-23040, 1, 0}, {7680, -0.5, std::sqrt(3.0) / 2},
        {5760, 0, 1}, {-5760, 0, -1}, {3840, 0.5, std::sqrt(3.0) / 2},
    };
    for (const Case& c : cases) {
        Vec2 u;
        unit_vector(c.angle, &u);
        EXPECT_NEAR(u.x, c.x, 1e-12) << c.angle;
        EXPECT_NEAR(u.y, c.y, 1e-12) << c.angle;
        Vec2 turned = rotated({1, 0}, u);  // (1, 0) turned by u is u itself
        EXPECT_DOUBLE_EQ(turned.x, u.x);
        EXPECT_DOUBLE_EQ(turned.y, u.y);
    }
    Vec2 same = rotated({3.5, -2.25}, {1, 0});
    EXPECT_EQ(same.x, 3.5);
    EXPECT_EQ(same.y, -2.25);
}

TEST(Angles, RotationSequences) {
    struct Case {
        int speed;
        std::vector<int> first;  // the angles after each step from 0
    };
    const std::vector<Case> cases = {
        {128, {128, 256, 384}},
        {-128, {-128, -256}},
        {0, {0, 0, 0}},
        {23040, {23040, 23040, 23040}},
        {-23040, {-23040, -23040}},
        {30000, {6960, 13920, 20880, 4800}},
    };
    for (const Case& c : cases) {
        int angle = 0;
        Rotation r{0};  // the record takes the same steps
        for (int expected : c.first) {
            angle = next_rotation(angle, c.speed);
            EXPECT_EQ(angle, expected) << "speed " << c.speed;
            advance_rotation(r, c.speed);
            EXPECT_EQ(r.angle, expected) << "speed " << c.speed;
        }
    }
    // A full turn at the default speed takes 180 frames; 23040 is not folded
    // to 0, and the next step starts the turn again at 128.
    int angle = 0;
    for (int i = 0; i < 180; ++i) angle = next_rotation(angle, 128);
    EXPECT_EQ(angle, 23040);
    EXPECT_EQ(next_rotation(angle, 128), 128);
    angle = 0;
    for (int i = 0; i < 180; ++i) angle = next_rotation(angle, -128);
    EXPECT_EQ(angle, -23040);
    EXPECT_EQ(next_rotation(angle, -128), -128);
}

TEST(Angles, HugeSpeedsStayBoundedWithTheSamePicture) {
    for (int speed : {46081, 100000, -100000, 2147483647, -2147483647 - 1}) {
        int angle = 0;
        long long unreduced = 0;
        for (int i = 0; i < 1000; ++i) {
            angle = next_rotation(angle, speed);
            unreduced += speed;
            ASSERT_LE(std::abs(angle), 23040) << speed;
            ASSERT_EQ(((angle - unreduced) % 23040 + 23040) % 23040, 0) << speed;
        }
    }
}
