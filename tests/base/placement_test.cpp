// Where an animated -root is drawn, with and without a compositing manager.
#include <gtest/gtest.h>

#include <vector>

#include "base/placement.h"

// Checks the two placement predicates side by side over one table of flag combinations. In the
// rows, follows_compositor holds just for a root that is animated (no quit) and not embedded, and
// desktop_instead_of_root needs a compositor as well.
TEST(Placement, OnlyAnAnimatedRootMovesToADesktopWindowUnderACompositor) {
    struct Case {
        bool root, quit, embedded, compositor;
        // Both expected answers sit in one row because they differ at a single point: root alone
        // gives follows true, yet desktop stays false until compositor is true too.
        bool follows, desktop;
        const char* what;
    };
    const std::vector<Case> cases = {
        {true, false, false, false, true, false, "an animated root without a compositor stays on the root"},
        {true, false, false, true, true, true, "an animated root under a compositor draws in a desktop window"},
        {true, true, false, true, false, false, "-root -quit leaves its wallpaper on the root"},
        {true, true, false, false, false, false, "-root -quit without a compositor"},
        {true, false, true, true, false, false, "a daemon's window is drawn in whatever runs"},
        {true, true, true, true, false, false, "one frame in a daemon's window"},
        {false, false, true, true, false, false, "-window-id without -root"},
        {false, false, false, true, false, false, "a window of its own is not the root"},
        {false, true, false, true, false, false, "one frame in a window of its own"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(follows_compositor(c.root, c.quit, c.embedded), c.follows) << c.what;
        EXPECT_EQ(desktop_instead_of_root(c.root, c.quit, c.embedded, c.compositor), c.desktop) << c.what;
    }
}
