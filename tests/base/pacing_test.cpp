// When frames are drawn: the cap, the pause, the readout's figures.
#include <gtest/gtest.h>

#include <string>

#include "base/pacing.h"

TEST(Pacing, FramesAreDueOnePeriodAfterThePreviousWasDue) {
    struct Case {
        double previous_due, now;
        int max_fps;
        double due;
    };
    const Case cases[] = {
        {10.0, 10.001, 0, 10.001},   // no cap: now
        {10.0, 10.010, 50, 10.020},  // early: wait for the period
        {10.0, 10.0205, 50, 10.020}, // the timer came late: still due on time, so the rate holds
        {10.0, 10.039, 50, 10.020},  // a slow frame: due at once, less than a period behind
        {10.0, 10.100, 50, 10.100},  // far behind: no catching up
        {10.0, 10.5, 1, 11.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(next_frame_start(c.previous_due, c.now, c.max_fps), c.due)
            << c.previous_due << " " << c.now << " " << c.max_fps;
}

TEST(Pacing, AtTheCapTheRateIsTheCapsWhateverTheTimersLateness) {
    // A timer that always fires 0.7 ms late still gives 30 frames a second.
    double due = 0, now = 0;
    int frames = 0;
    while (now < 10.0) {
        due = next_frame_start(due, now, 30);
        if (due > now) now = due + 0.0007;
        ++frames;
    }
    EXPECT_NEAR(frames, 300, 1);
}

TEST(Pacing, TheWaitIsAPauseAfterTheFrame) {
    EXPECT_DOUBLE_EQ(pause_over(10.0, 500000), 10.5);
    EXPECT_DOUBLE_EQ(pause_over(10.0, 1), 10.000001);
    EXPECT_EQ(pause_over(10.0, 0), -1) << "no wait, no pause: the cap alone says when";
    // The longest wait still lands in the future, not on an overflowed int.
    EXPECT_GT(pause_over(10.0, 2147483647), 2000.0);
}

TEST(Pacing, OnlyAFrameNobodySeesWaits) {
    // first frame drawn, root window, mapped, fully obscured -> paused
    EXPECT_FALSE(frames_paused(false, false, false, true)) << "the first frame is always drawn";
    EXPECT_FALSE(frames_paused(true, true, false, true)) << "the root window never pauses";
    EXPECT_TRUE(frames_paused(true, false, false, false)) << "unmapped";
    EXPECT_TRUE(frames_paused(true, false, true, true)) << "fully covered";
    EXPECT_FALSE(frames_paused(true, false, true, false));
}

TEST(Pacing, FramesNoFasterThanAScreenArePaced) {
    struct Case {
        int max_fps, wait;
        bool paced;
    };
    const Case cases[] = {{0, 0, false}, {30, 0, true}, {60, 0, true}, {61, 0, false}, {1000, 0, false},
                          {0, 16666, true}, {0, 16665, false}, {0, 100000, true}};
    for (const Case& c : cases) EXPECT_EQ(frames_paced(c.max_fps, c.wait), c.paced) << c.max_fps << ", " << c.wait;
}

TEST(Pacing, TheReadoutRenewsOnceASecond) {
    FrameMeter meter;
    char text[64];
    readout_text(meter, text, sizeof text);
    EXPECT_STREQ(text, "-- fps");
    bool renewed = false;
    for (int k = 0; k <= 30; ++k) renewed = count_frame(meter, 5.0 + k / 30.0, 0.002) || renewed;
    EXPECT_TRUE(renewed);
    readout_text(meter, text, sizeof text);
    EXPECT_STREQ(text, "30.0 fps  2.0 ms");
    EXPECT_FALSE(count_frame(meter, 6.1, 0.002)) << "not again within the second";
}
