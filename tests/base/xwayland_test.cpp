// Which servers are XWayland, and which runs it refuses: only those whose
// frames would go to its root window, which the Wayland desktop never shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/xwayland.h"

TEST(XWaylandSigns, TheExtensionOrAnOutputNamedXWaylandTellsTheServer) {
    struct Case {
        bool extension;
        std::vector<std::string> outputs;
        bool xwayland;
        const char* what;
    };
    // The first row has no outputs, so the extension alone must be enough. In the others it is
    // absent and the names decide: HDMI-1 before XWAYLAND3 shows that looking at the first output
    // only would not do, and the last three rows are near misses in length, case and position.
    const std::vector<Case> cases = {
        {true, {}, true, "XWayland 23.1 and later have the XWAYLAND extension"},
        {false, {"XWAYLAND0"}, true, "an older XWayland's one output"},
        {false, {"XWAYLAND0", "XWAYLAND1"}, true, "an older XWayland's two outputs"},
        {false, {"HDMI-1", "XWAYLAND3"}, true, "any output so named"},
        {false, {"screen"}, false, "Xvfb's output"},
        {false, {"eDP-1", "DP-2"}, false, "a real server's outputs"},
        {false, {}, false, "no RandR, or no outputs"},
        {false, {"XWAYLAN"}, false, "a name cut short"},
        {false, {"xwayland0"}, false, "XWayland names its outputs in capitals"},
        {false, {"DP-XWAYLAND0"}, false, "the name must begin with it"},
    };
    for (const Case& c : cases) EXPECT_EQ(is_xwayland(c.extension, c.outputs), c.xwayland) << c.what;
}

TEST(XWaylandSigns, OnlyFramesBoundForTheRealRootAreRefused) {
    struct Case {
        bool root, embedded;
        bool refused;
        const char* what;
    };
    // The four rows are all the combinations of the two flags, and only root without embedded is
    // refused. A new condition in draws_on_real_root needs its own column here, or half of its
    // cases go untried.
    const std::vector<Case> cases = {
        {true, false, true, "-root, animated or with -quit, on the root window"},
        {true, true, false, "-root in the screensaver daemon's window"},
        {false, true, false, "-window-id without -root"},
        {false, false, false, "a window of its own, or -desktop's"},
    };
    for (const Case& c : cases) EXPECT_EQ(draws_on_real_root(c.root, c.embedded), c.refused) << c.what;
}
