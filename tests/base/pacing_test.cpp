// When frames are drawn: the cap, the pause, the readout's figures.
#include "base/pacing.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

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

TEST(Pacing, FramesAtTheRefreshOfAWindowUpToFullHdArePaced) {
    EXPECT_TRUE(paced_at_refresh(true, 1920L * 1080));
    EXPECT_TRUE(paced_at_refresh(true, 1920L * 1200));
    EXPECT_FALSE(paced_at_refresh(true, 1920L * 1201));
    EXPECT_FALSE(paced_at_refresh(true, 3840L * 2160));
    EXPECT_FALSE(paced_at_refresh(false, 400L * 400)) << "back to back, frames have no time to spare";
}

TEST(Pacing, OnlyAFrameWithTimeToSpareAndALightCellIsComposedOnOneThread) {
    struct Case {
        const char* name;
        int max_fps, wait;
        bool vsync;
        long pixels;
        int elements;
        bool leisure;
    };
    const Case cases[] = {
        {"the default at 1080p", 0, 0, true, 1920L * 1080, 70, true},
        {"a cap, at 4K", 30, 0, true, 3840L * 2160, 70, true},
        {"the refresh at 4K", 0, 0, true, 3840L * 2160, 70, false},
        {"back to back", 0, 0, false, 400L * 400, 70, false},
        {"a thousand elements", 0, 0, true, 1920L * 1080, 1000, true},
        {"many elements at 1080p", 0, 0, true, 1920L * 1080, 7000, false},
        {"many elements under a cap", 30, 0, true, 1920L * 1080, 20000, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(composed_at_leisure(c.max_fps, c.wait, c.vsync, c.pixels, c.elements), c.leisure) << c.name;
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
    // Frames at an even step of refreshes say so.
    const std::pair<int, const char*> steps[] = {{2, "30.0 fps  2.0 ms  every 2nd refresh"},
                                                 {3, "30.0 fps  2.0 ms  every 3rd refresh"},
                                                 {11, "30.0 fps  2.0 ms  every 11th refresh"},
                                                 {21, "30.0 fps  2.0 ms  every 21st refresh"}};
    for (auto [refreshes, expected] : steps) {
        meter.refreshes = refreshes;
        readout_text(meter, text, sizeof text);
        EXPECT_STREQ(text, expected);
    }
}

TEST(Pacing, WhatGivesTheFramesTheirMoments) {
    EXPECT_EQ(frame_clock(false, true), FrameClock::back_to_back) << "-novsync: back to back, even with Present";
    EXPECT_EQ(frame_clock(false, false), FrameClock::back_to_back);
    EXPECT_EQ(frame_clock(true, true), FrameClock::present);
    EXPECT_EQ(frame_clock(true, false), FrameClock::refresh_timer) << "no Present: the program's timer";
}

TEST(Pacing, ACapBelowTheRefreshShowsEachFrameForWholeRefreshes) {
    struct Case {
        double hz;
        int max_fps, refreshes;
    };
    const Case cases[] = {
        {60, 0, 1},      {60, 60, 1},  {60, 1000, 1}, {60, 59, 2},  {60, 30, 2},  {60, 29, 3},
        {60, 20, 3},     {60, 1, 60},  {59.94, 30, 2}, {144, 60, 3}, {144, 30, 5}, {75, 30, 3},
        {59.94, 60, 1},
        // A clock a hair fast for the cap, by a thousandth of the rate or
        // less, is the display's rounding; by more it is a rate above it.
        {60.03, 30, 2},  {120.1, 60, 2}, {60.5, 30, 3},
    };
    for (const Case& c : cases) {
        int k = refreshes_per_frame(c.hz, c.max_fps);
        EXPECT_EQ(k, c.refreshes) << c.hz << " Hz, cap " << c.max_fps;
        if (c.max_fps > 0) {
            EXPECT_LE(c.hz / k, c.max_fps + 0.1) << "never above the cap";
        }
    }
}

TEST(Pacing, WithoutPresentTheWindowsMonitorGivesTheRate) {
    const std::vector<OutputRefresh> two = {{{0, 0, 1920, 1080}, 60}, {{1920, 0, 2560, 1440}, 144}};
    struct Case {
        ScreenArea window;
        std::vector<OutputRefresh> outputs;
        double hz;
    };
    const Case cases[] = {
        {{100, 100, 400, 400}, two, 60},
        {{2000, 100, 400, 400}, two, 144},
        {{1800, 0, 400, 400}, two, 144},  // mostly on the second: 280 of its 400 columns
        {{1700, 0, 400, 400}, two, 60},   // mostly on the first
        {{0, 0, 4480, 1440}, two, 144},   // the root over both: the larger share
        {{5000, 0, 100, 100}, two, 60},   // on none: the usual rate
        {{0, 0, 400, 400}, {}, 60},       // no monitors known
        {{0, 0, 400, 400}, {{{0, 0, 1920, 1080}, 0}}, 60},  // a monitor without a known rate
        {{0, 0, 400, 400}, {{{0, 0, 1920, 1080}, 0}, {{0, 0, 800, 600}, 75}}, 75},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(refresh_of_window(c.window, c.outputs), c.hz) << c.window.x << "," << c.window.y;
}

TEST(Pacing, TheTimerPeriod) {
    EXPECT_DOUBLE_EQ(frame_period(FrameClock::back_to_back, 60, 0), 0);
    EXPECT_DOUBLE_EQ(frame_period(FrameClock::back_to_back, 60, 25), 0.04);
    EXPECT_DOUBLE_EQ(frame_period(FrameClock::refresh_timer, 60, 0), 1.0 / 60);
    EXPECT_DOUBLE_EQ(frame_period(FrameClock::refresh_timer, 75, 30), 3.0 / 75);
    EXPECT_DOUBLE_EQ(frame_period(FrameClock::present, 60, 30), 0) << "the target refresh paces";
    // The timer's lateness does not add up at the refresh period either.
    double due = 0, now = 0;
    int frames = 0;
    while (now < 10.0) {
        due = next_start_after(due, now, frame_period(FrameClock::refresh_timer, 60, 0));
        if (due > now) now = due + 0.0007;
        ++frames;
    }
    EXPECT_NEAR(frames, 600, 1);
}
