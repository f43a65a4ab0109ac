// One picture per monitor: which areas, drawn from which sizes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geometry/monitors.h"
#include "support/monitor_printers.h"

// Runs lay_out_monitors over a table of screens and compares whole layouts, so a change in the
// pictures' sizes, their number or the order of the areas fails the case that names it. An
// expected layout is a list of picture sizes, then one area per drawn monitor: x, y, index into
// the sizes, primary flag. Areas keep the order of the monitors given, and equal sizes are listed
// once and shared through the index.
TEST(Monitors, EachMonitorGetsAPictureOfItsOwnSize) {
    const MonitorRect left{0, 0, 1920, 1080, true}, right{1920, 0, 1920, 1080, false};
    const MonitorRect laptop{0, 0, 1366, 768, true}, big{1366, 0, 2560, 1440, false};
    // The single area is flagged primary even where the only monitor given, right, is not.
    const MonitorLayout whole{{{3840, 1080}}, {{0, 0, 0, true}}};
    struct Case {
        const char* what;
        int width, height;
        std::vector<MonitorRect> monitors;
        // Separate pictures need both to be true: with either one false, the same two monitors
        // give the whole area.
        bool follows, each;
        MonitorLayout expected;
    };
    const Case cases[] = {
        {"two equal monitors share one frame", 3840, 1080, {left, right}, true, true,
         {{{1920, 1080}}, {{0, 0, 0, true}, {1920, 0, 0, false}}}},
        {"two sizes, two frames", 3926, 1440, {laptop, big}, true, true,
         {{{1366, 768}, {2560, 1440}}, {{0, 0, 0, true}, {1366, 0, 1, false}}}},
        {"span: one picture over the screen", 3840, 1080, {left, right}, true, false, whole},
        {"a window of its own follows no monitor", 3840, 1080, {left, right}, false, true, whole},
        {"one monitor: the whole area", 3840, 1080, {{0, 0, 3840, 1080, true}}, true, true, whole},
        // The screen is made of one monitor however much of it that covers.
        {"one monitor smaller than the screen: the whole area", 3840, 1080, {left}, true, true, whole},
        {"one monitor, not primary, in a corner of the screen: the whole area", 3840, 1080, {right}, true, true,
         whole},
        {"no monitors known", 3840, 1080, {}, true, true, whole},
        // A monitor that stands for the whole screen beside its parts.
        {"an aggregate monitor draws nothing", 3840, 1080, {left, right, {0, 0, 3840, 1080, false}}, true, true,
         {{{1920, 1080}}, {{0, 0, 0, true}, {1920, 0, 0, false}}}},
        {"a mirrored monitor once", 3840, 1080, {left, right, left}, true, true,
         {{{1920, 1080}}, {{0, 0, 0, true}, {1920, 0, 0, false}}}},
        // Cut to the screen; outside it, none.
        {"cut to the drawing area", 3000, 1080, {left, right}, true, true,
         {{{1920, 1080}, {1080, 1080}}, {{0, 0, 0, true}, {1920, 0, 1, false}}}},
        {"a monitor off the screen", 1920, 1080, {left, right}, true, true,
         {{{1920, 1080}}, {{0, 0, 0, true}}}},
    };
    for (const Case& c : cases) {
        MonitorLayout got = lay_out_monitors(c.width, c.height, c.monitors, c.follows, c.each);
        EXPECT_EQ(got, c.expected) << c.what;
    }
    // These two equal monitors share one picture size, so several() has to go by the areas and not
    // by the sizes.
    EXPECT_TRUE(lay_out_monitors(3840, 1080, {left, right}, true, true).several());
    EXPECT_FALSE(whole.several());
}
