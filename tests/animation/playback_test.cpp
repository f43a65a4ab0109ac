/*
 * Drives animation playback through a fixture that owns the store, the playback record, the
 * elements and the random sequence, with a fake clock in place of the real one. A typical test
 * loads a store from text with read_text, sets fix and fake_now, calls start, tick, next or
 * attract, and compares the record or the element positions. Loops that reuse the record first
 * reset what the previous case may have left in it. The system clock is tested at the end, without
 * the fixture.
 */
#include "animation/playback.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "animation/scratch.h"
#include "animation/store.h"
#include "elements/elements.h"

namespace {

// The clock the tests drive: now() gives fake_now, then adds fake_step, so a
// second reading within one call can be told from the first.
std::int64_t fake_now = 0;
std::int64_t fake_step = 0;
// Neither 0 nor 30, so an idle tick starts nothing unless a test sets another minute.
int fake_minute = 15;
int minute_calls = 0;
std::int64_t fake_clock() {
    std::int64_t t = fake_now;
    fake_now += fake_step;
    return t;
}
int fake_local_minute(std::int64_t) {
    ++minute_calls;
    return fake_minute;
}

// A store, a playback record and elements of the test's own, the fake clock
// at 1000 in minute 15, and a random animation (-animation-fix -1).
class PlaybackTest : public scratch::StoreTest {
protected:
    // The fake clock lives in globals that outlast a test, so they are put back here; the members
    // are made anew with the fixture.
    void SetUp() override {
        fake_now = 1000;
        fake_step = 0;
        fake_minute = 15;
        minute_calls = 0;
    }
    struct State {
        int playing, animation, picture;
        std::int64_t start;
        bool operator==(const State&) const = default;
    };
    State state() const { return {pb.playing, pb.current_animation, pb.current_picture, pb.picture_start}; }

    void start() { start_animation(pb, st, fix, fake, random); }
    void tick() { animation_clock(pb, st, fix, fake, random); }
    void next() { next_picture(pb, st, fake); }
    // At size 80 a picture value v stands for 0.8 * v pixels and a point moves at most one pixel a
    // call, which keeps the expected numbers simple.
    void attract() { attract_elements(elements, pb, st, 80); }

    // Three playable animations of 1, 2 and 3 pictures, hold times 3, 0 and 5.
    static constexpr const char* three_animations =
        "3\n"
        "1  3 1 1  10 0 20 0  5 5\n"
        "2  0 1 1  1 2 3 4  5 6   5 1 1  1 2 3 4  5 6\n"
        "3  5 1 1  1 2 3 4  5 6   5 1 1  1 2 3 4  5 6   5 1 1  1 2 3 4  5 6\n";

    const Clock fake = {fake_clock, fake_local_minute};
    Playback pb{};
    Elements elements;
    RandomSequence random;
    int fix = -1;
};

using AnimationPlayback = PlaybackTest;

TEST_F(AnimationPlayback, StepTowardMovesAtMostSizeOver80) {
    struct Case {
        const char* what;
        int size;
        double px, py;
        std::int8_t vx, vy;
        double x, y;
    };
    // A target is 0.01 * size * v. At size 80 the value (-75, 100) is the point (-60, 80), 100
    // pixels from the origin, so one pixel along the way is (-0.6, 0.8). A target within the step
    // is landed on, not overshot: at size 40, 20.25 goes to 20.
    const std::vector<Case> cases = {
        {"one pixel along the axis", 80, 0, 0, 50, 0, 1, 0},
        {"half a pixel away lands", 80, 40.5, 0, 50, 0, 40, 0},
        {"ten pixels away comes one nearer", 80, 30, 0, 50, 0, 31, 0},
        {"exactly one pixel away lands", 80, 39, 0, 50, 0, 40, 0},
        {"along the straight line", 80, 0, 0, -75, 100, -0.6, 0.8},
        {"on the target stays", 80, 40, -40, 50, -50, 40, -40},
        {"extreme values", 80, -102, 101.6, -128, 127, -102.4, 101.6},
        {"size 40 steps half a pixel", 40, 0, 0, 50, 0, 0.5, 0},
        {"size 40 target", 40, 20.25, 0, 50, 0, 20, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        double x = c.px, y = c.py;
        step_toward(x, y, c.vx, c.vy, c.size);
        EXPECT_NEAR(x, c.x, 1e-12);
        EXPECT_NEAR(y, c.y, 1e-12);
    }
}

TEST_F(AnimationPlayback, ClockLeavesAPictureOnlyWhenItsTimeIsUp) {
    struct Case {
        std::int64_t count;
        std::int64_t now;  // the picture began at 1000
        bool leaves;
    };
    constexpr std::int64_t big = std::numeric_limits<std::int64_t>::max();
    // A picture stays while now - start is at most its hold time: 3 seconds from 1000 last through
    // 1003 and are over at 1004. A negative hold never runs out. With any other hold, a clock that
    // reads earlier than the start ends the picture at once, even with the longest hold.
    const std::vector<Case> cases = {
        {3, 1000, false}, {3, 1003, false}, {3, 1004, true}, {3, 1010, true},
        {0, 1000, false}, {0, 1001, true},
        {-1, 1000 + 1000000000, false}, {-1, big, false}, {-5, 1001, false},
        {5, 999, true},   // clock set back
        {0, 999, true},   {big, -1000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("count " + std::to_string(c.count) + " at " + std::to_string(c.now));
        // The second picture is there so that leaving the first shows as picture 1 with playback
        // still on.
        read_text("1 2 " + std::to_string(c.count) + " 1 1 0 0 0 0 0 0  1 1 1 0 0 0 0 0 0");
        if (c.count == big) st.animations[0].pictures[0].hold_seconds = big;  // beyond the file's ints
        pb.playing = 1;
        pb.current_animation = 0;
        pb.current_picture = 0;
        pb.picture_start = 1000;
        fake_now = c.now;
        tick();
        EXPECT_EQ(pb.playing, 1);
        EXPECT_EQ(pb.current_picture, c.leaves ? 1 : 0);
        EXPECT_EQ(pb.picture_start, c.leaves ? c.now : 1000);
    }
}

TEST_F(AnimationPlayback, ClockRunsThroughTheAnimationAndStopsWithoutRestarting) {
    read_text(three_animations);
    fix = 1;  // pictures held 0 and 5 seconds
    fake_minute = 0;             // a minute that starts animations by itself
    start();
    ASSERT_EQ(state(), (State{1, 1, 0, 1000}));
    struct Frame {
        std::int64_t now;
        State after;
    };
    // One state runs through all the frames, so their order matters. Picture 1 begins at 1001 and
    // is held 5 seconds: 1006 is still within them, 1007 is past. The end leaves the picture index
    // at 2, the number of pictures, and the next idle tick in minute 0 starts over.
    const std::vector<Frame> frames = {
        {1000, {1, 1, 0, 1000}}, {1001, {1, 1, 1, 1001}}, {1006, {1, 1, 1, 1001}},
        {1007, {0, 1, 2, 1007}},  // ended: the automatic start waits a frame
        {1008, {1, 1, 0, 1008}},
    };
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.now);
        fake_now = f.now;
        tick();
        EXPECT_EQ(state(), f.after);
    }
}

TEST_F(AnimationPlayback, ClockTakesTheNewStartFromASecondReading) {
    read_text(three_animations);
    fix = 0;
    start();
    // start has already read 1000 with no step. The tick first reads 1004, which is past the 3
    // seconds held, then takes the new start time from its second reading, 1005; reusing the first
    // would give 1004.
    fake_now = 1004;
    fake_step = 1;  // each reading one second on
    tick();
    EXPECT_EQ(pb.playing, 0);  // its only picture is over
    EXPECT_EQ(pb.picture_start, 1005);
}

TEST_F(AnimationPlayback, StartsByItselfOnlyInMinutes0And30) {
    struct Case {
        int minute;
        const char* file;
        bool starts;
    };
    // The minutes on either side of 0 and 30 must not start anything, nor must -1, the system
    // clock's answer for a time it cannot convert. In the last three rows the minute is right but
    // the store has no animations.
    const std::vector<Case> cases = {
        {0, three_animations, true},  {30, three_animations, true},
        {1, three_animations, false}, {29, three_animations, false},
        {31, three_animations, false}, {59, three_animations, false},
        {-1, three_animations, false}, {0, "0", false}, {30, "-2", false},
        {0, "# no file contents", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("minute " + std::to_string(c.minute) + " file " + c.file);
        read_text(c.file);
        // An earlier case may have started playback, and a playing clock does not look at the
        // minute.
        pb.playing = 0;
        fake_minute = c.minute;
        fake_now = 2000;
        tick();
        EXPECT_EQ(pb.playing, c.starts ? 1 : 0);
        if (c.starts) {
            EXPECT_EQ(pb.current_picture, 0);
            EXPECT_EQ(pb.picture_start, 2000);
        }
    }
}

TEST_F(AnimationPlayback, PlayingClockDoesNotLookAtTheMinute) {
    read_text(three_animations);
    // The tick reads the same time as the start, so no picture ends and the tick stays on the
    // playing path.
    start();
    tick();
    EXPECT_EQ(minute_calls, 0);
}

TEST_F(AnimationPlayback, StartChoosesByRandOrByTheFixedIndex) {
    read_text(three_animations);
    for (unsigned seed : {1u, 7u, 42u, 2024u, 65535u}) {
        SCOPED_TRACE(seed);
        seed_random(random, seed);
        // A copy of the sequence foretells the draw without using it up. Both have then drawn
        // once, so if the fixed start further down drew as well, the last comparison would find
        // them out of step.
        RandomSequence same = random;
        const int expected = next_random(same) % 3;
        fix = -1;
        fake_now = 3000 + seed;
        start();
        EXPECT_EQ(state(), (State{1, expected, 0, 3000 + seed}));

        // While one plays, a starts again at picture 0; a fixed index always wins.
        pb.current_picture = 1;
        fix = 1;
        fake_now += 7;
        start();
        EXPECT_EQ(state(), (State{1, 1, 0, 3007 + seed}));
        EXPECT_EQ(next_random(random), next_random(same)) << "one draw for the random one, none for the fixed";
    }
}

TEST_F(AnimationPlayback, NothingStartsWithoutAnimations) {
    for (const char* file : {"0", "-3", ""}) {
        SCOPED_TRACE(file);
        read_text(file);
        pb.playing = 0;
        start();
        EXPECT_EQ(state(), (State{0, 0, 0, 0}));
    }
}

TEST_F(AnimationPlayback, UnplayableOrUnknownAnimationLeavesTheStateAsItWas) {
    // Animation 0 plays; animations 1 to 4 cannot be played.
    read_text(
        "5\n"
        "1  3 1 1  1 2 3 4  5 6\n"
        "0\n"                                      // no pictures
        "-2\n"                                     // negative number of pictures
        "2  3 1 1  1 2 3 4  5 6   3 -1 1  5 6\n"   // a picture without lines
        "1  3 1 -4  1 2 3 4\n");                   // a picture without circles
    // Indices 1 to 4 are in the store but unplayable, one bad picture being enough for animation
    // 3; 5, 99 and -2 lie outside it. -1 is left out because it asks for a random animation.
    for (int index : {1, 2, 3, 4, 5, 99, -2}) {
        SCOPED_TRACE(index);
        EXPECT_FALSE(animation_playable(st, index));
        fix = index;
        pb.playing = 0;
        pb.current_animation = pb.current_picture = 0;
        pb.picture_start = 0;
        start();
        EXPECT_EQ(state(), (State{0, 0, 0, 0})) << "idle stays idle";

        fix = 0;
        start();
        fix = index;
        // Time moves on so that a restart would show: picture_start must still be 10 seconds back.
        fake_now += 10;
        start();
        EXPECT_EQ(state(), (State{1, 0, 0, fake_now - 10})) << "the playing one goes on";
        // Minute 0 and a stopped playback make the tick try an automatic start; the minute goes
        // back to 15 afterwards for the next index.
        fake_minute = 0;
        pb.playing = 0;
        tick();  // the automatic start declines it too
        EXPECT_EQ(pb.playing, 0);
        fake_minute = 15;
    }
    EXPECT_TRUE(animation_playable(st, 0));
}

TEST_F(AnimationPlayback, NextPictureMovesOnAndEndsOnTheLast) {
    read_text(three_animations);
    next();
    EXPECT_EQ(state(), (State{0, 0, 0, 0})) << "idle: nothing";

    fix = 2;
    start();
    // The last step switches playback off but still counts the picture up to 3, one past the last
    // index, and records the time.
    const std::vector<State> after = {{1, 2, 1, 1001}, {1, 2, 2, 1002}, {0, 2, 3, 1003}};
    for (const State& expected : after) {
        ++fake_now;
        next();
        EXPECT_EQ(state(), expected);
    }
}

TEST_F(AnimationPlayback, StoreGoneWhilePlayingStopsPlayback) {
    read_text(three_animations);
    start();
    // The playback record is not touched by this: it still says playing, with an index the store
    // no longer has, so attract, tick and next must each cope with an empty store.
    free_animations(st);
    attract();  // reads nothing
    tick();
    EXPECT_EQ(pb.playing, 0);
    pb.playing = 1;
    next();
    EXPECT_EQ(pb.playing, 0);
}

// Picture lines k have endpoints (10(k+1), -10(k+1)) and (-10(k+1), 5(k+1)),
// circles k the centre (-10(k+1), -10(k+1)), all in picture values; every
// target is thus far from every other.
std::string dealing_file(int lines, int circles) {
    std::ostringstream text;
    text << "1 1 5 " << lines << ' ' << circles;
    // The values must fit signed 8 bits, so k may go up to 12; the cases below stop at 5.
    for (int k = 1; k <= lines; ++k) text << ' ' << 10 * k << ' ' << -10 * k << ' ' << -10 * k << ' ' << 5 * k;
    for (int k = 1; k <= circles; ++k) text << ' ' << -10 * k << ' ' << -10 * k;
    return text.str();
}

TEST_F(AnimationPlayback, AttractionDealsPictureElementsInTurn) {
    struct Case {
        int line_elements, circle_elements, picture_lines, picture_circles;
    };
    const std::vector<Case> cases = {
        {7, 2, 3, 5},  // lines dealt 0 1 2 0 1 2 0; only circles 0 and 1 used
        {0, 4, 2, 3},  // no line elements: the circles still move
        {5, 0, 2, 3},  // no circle elements: the lines still move
        {2, 3, 4, 1},  // fewer line elements than picture lines
    };
    const double s = 0.01 * 80;  // as step_toward forms it for size 80
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.line_elements) + " lines, " +
                     std::to_string(c.circle_elements) + " circles");
        read_text(dealing_file(c.picture_lines, c.picture_circles));
        fix = 0;
        start();
        ASSERT_EQ(pb.playing, 1);

        // Each element half a pixel from the target it is dealt: it lands
        // there in one frame, and would not come near any other target.
        std::vector<LineElement>& lines = elements.lines;
        std::vector<CircleElement>& circles = elements.circles;
        lines.assign(c.line_elements, LineElement{});
        circles.assign(c.circle_elements, CircleElement{});
        // Element i is dealt picture line i % count, and adding 1 gives the k of dealing_file.
        // With 3 picture lines, element 4 gets k = 2, whose targets are (16, -16) and (-16, 8),
        // and begins at (16.5, -16) and (-16, 7.5).
        for (int i = 0; i < c.line_elements; ++i) {
            int k = i % c.picture_lines + 1;
            lines[i] = {s * (10 * k) + 0.5, s * (-10 * k), s * (-10 * k), s * (5 * k) - 0.5, 0, 0};
        }
        for (int i = 0; i < c.circle_elements; ++i) {
            int k = i % c.picture_circles + 1;
            circles[i] = {s * (-10 * k), s * (-10 * k) + 0.5, 3, 0};
        }
        attract();
        for (int i = 0; i < c.line_elements; ++i) {
            int k = i % c.picture_lines + 1;
            EXPECT_DOUBLE_EQ(lines[i].x1, s * (10 * k)) << "line " << i;
            EXPECT_DOUBLE_EQ(lines[i].y1, s * (-10 * k)) << "line " << i;
            EXPECT_DOUBLE_EQ(lines[i].x2, s * (-10 * k)) << "line " << i;
            EXPECT_DOUBLE_EQ(lines[i].y2, s * (5 * k)) << "line " << i;
        }
        for (int i = 0; i < c.circle_elements; ++i) {
            int k = i % c.picture_circles + 1;
            EXPECT_DOUBLE_EQ(circles[i].x, s * (-10 * k)) << "circle " << i;
            EXPECT_DOUBLE_EQ(circles[i].y, s * (-10 * k)) << "circle " << i;
            EXPECT_EQ(circles[i].diameter, 3);
        }
    }
}

TEST_F(AnimationPlayback, AttractionFollowsTheCurrentPictureAndRestsWhenIdle) {
    read_text("1 2  5 1 1  50 0 50 0  50 0   5 1 1  -50 0 -50 0  -50 0");
    elements.lines = {LineElement{0, 0, 0, 0, 0, 0}};
    elements.circles = {CircleElement{0, 0, 1, 0}};
    // The references stay valid because neither vector is resized after this.
    const LineElement& line = elements.lines[0];
    const CircleElement& circle = elements.circles[0];

    attract();
    EXPECT_EQ(line.x1, 0.0) << "idle: no move";

    fix = 0;
    start();
    // The target is x = 40, so one call goes from 0 to 1. After next the target is -40, and one
    // call brings the points back to 0.
    attract();
    EXPECT_DOUBLE_EQ(line.x1, 1.0);
    EXPECT_DOUBLE_EQ(line.x2, 1.0);
    EXPECT_DOUBLE_EQ(circle.x, 1.0);
    next();
    attract();
    EXPECT_DOUBLE_EQ(line.x1, 0.0);
    EXPECT_DOUBLE_EQ(circle.x, 0.0);
}

TEST(AnimationFix, ProblemNamesTheAllowedRange) {
    struct Case {
        int fix, number;
        std::string problem;
    };
    const std::string three =
        ": must be -1 (a random animation) or an animation index from 0 to 2";
    // The upper bound is number - 1, so 3 of 3 is refused while 2 passes. Without animations even
    // -7 passes, and the largest int tries the comparison at its limit.
    const std::vector<Case> cases = {
        {-1, 3, ""},
        {0, 3, ""},
        {2, 3, ""},
        {0, 1, ""},
        {5, 0, ""},   // no animations: nothing ever starts
        {-7, -2, ""},
        {3, 3, "xprismoire: -animation-fix 3" + three},
        {-2, 3, "xprismoire: -animation-fix -2" + three},
        {2147483647, 3, "xprismoire: -animation-fix 2147483647" + three},
        {1, 1,
         "xprismoire: -animation-fix 1: must be -1 (a random animation) or an animation "
         "index from 0 to 0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(animation_fix_problem(c.fix, c.number), c.problem)
            << c.fix << " of " << c.number;
}

// The program refuses the setting after loading with this line and exit
// status 2 (the front end's start-up; its tests run the program for that).
TEST_F(AnimationPlayback, FixIsCheckedAgainstTheLoadedStore) {
    read_text(three_animations);
    EXPECT_EQ(animation_fix_problem(1, st.animations_number), "");
    EXPECT_EQ(animation_fix_problem(7, st.animations_number),
              "xprismoire: -animation-fix 7: must be -1 (a random animation) or an "
              "animation index from 0 to 2");
}

TEST(AnimationClock, SystemClockAndMinuteAreSane) {
    std::int64_t now = system_clock.now();
    // This reads the machine's real clock, so it fails where that clock is unset.
    EXPECT_GT(now, 1600000000);
    int minute = system_clock.local_minute(now);
    EXPECT_GE(minute, 0);
    EXPECT_LE(minute, 59);
    // The year of such a time is too large for a calendar date. The answer -1 is neither 0 nor 30,
    // so it cannot start an animation.
    EXPECT_EQ(system_clock.local_minute(std::numeric_limits<std::int64_t>::max()), -1);
}

}  // namespace
