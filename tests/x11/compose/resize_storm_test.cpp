// A harsher resize storm than the events tests': hundreds of sizes as fast
// as they come, down to 1 x 1 and beyond the screen, with the animation and
// picture keys pressed in between. The program keeps drawing, the server
// reports no error, and afterwards the client holds exactly the pixmaps of
// the plan for its last size.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include "support/plan_pixmaps.h"
#include "support/xvfb.h"

#include "geometry/plan.h"

namespace {

const char* const animations_file =
    "2\n"
    "2  1 2 1  -50 0 50 0  0 -50 0 50  0 0\n"
    "   1 1 2  -80 -80 80 80  40 40 -40 -40\n"
    "1  1 1 1  0 90 0 -90  10 10\n";

struct Size {
    int width, height;
};

}  // namespace

TEST(ResizeStorm, ExtremeSizesAndKeysLeaveOnlyTheLastPlansPixmaps) {
    XvfbServer server(1024, 768);
    Display* dpy = server.connection();
    std::string dir = temp_dir("storm");
    write_file(dir + "/animation.dat", animations_file);
    // 400 x 400 at size 20: the single plan, 2 level pixmaps; besides them
    // the client holds the icon and what the toolkit made for itself.
    ProgramRun program(server.name(), {"-size", "20", "-compose", "server"}, dir);
    Window canvas = wait_for_canvas(dpy);
    ASSERT_NE(canvas, None);
    Window shell = find_program_window(dpy);
    XWindowAttributes start = attributes_of(dpy, canvas);
    // The pixmaps that are not the plan's, known by their sizes.
    const std::optional<PixmapSizes> others =
        pixmaps_besides_plan(client_pixmap_sizes(dpy, shell), start.width, start.height, 20);
    ASSERT_TRUE(others) << "the first plan's levels in " << sizes_text(client_pixmap_sizes(dpy, shell));

    const Size extremes[] = {{1, 1}, {1, 700}, {3000, 1}, {2900, 2300}, {1, 1}, {2048, 1536}};
    for (int i = 0; i < 600; ++i) {
        Size s = i % 7 == 0 ? extremes[(i / 7) % 6] : Size{1 + (i * 389) % 2500, 1 + (i * 241) % 1900};
        XResizeWindow(dpy, shell, s.width, s.height);
        if (i % 50 == 25) press_key(dpy, canvas, i % 100 == 25 ? XK_a : XK_p);
    }
    XResizeWindow(dpy, shell, 1000, 700);  // ends on a stacked plan: 4 levels
    XSync(dpy, False);

    ASSERT_EQ(compute_plan(1000, 700, 20).levels.size(), 4u);
    EXPECT_TRUE(wait_for_plan_pixmaps(dpy, shell, canvas, 1000, 700, 20, *others));
    Pixels first = grab_window(dpy, canvas);
    EXPECT_TRUE(wait_until([&] { return grab_window(dpy, canvas).values != first.values; }, 3))
        << "the frames go on";
    ASSERT_TRUE(program.running());
    RunResult run = end_with_sigint(program);
    EXPECT_EQ(run.err, "") << "no X error";
}

// Resizes queued faster than plans are made are caught up at once: only
// the last size in the queue is planned for, so the program makes a few
// plans' pixmaps, not one plan for each of 500 sizes (its pixmap ids, handed
// out in order, count what it has made).
TEST(ResizeStorm, OnlyTheLastQueuedSizeIsPlannedFor) {
    XvfbServer server(1024, 768);
    Display* dpy = server.connection();
    ProgramRun program(server.name(), {"-size", "20", "-compose", "server", "-novsync"});
    Window canvas = wait_for_canvas(dpy);
    ASSERT_NE(canvas, None);
    Window shell = find_program_window(dpy);
    std::vector<unsigned long> before = client_pixmap_ids(dpy, shell);
    ASSERT_FALSE(before.empty());
    unsigned long newest_before = *std::max_element(before.begin(), before.end());
    for (int i = 0; i < 500; ++i) XResizeWindow(dpy, shell, 300 + (i * 37) % 700, 200 + (i * 53) % 500);
    XResizeWindow(dpy, shell, 1000, 700);
    XSync(dpy, False);
    ASSERT_TRUE(wait_until([&] { return attributes_of(dpy, canvas).width == 1000; }));
    ASSERT_TRUE(wait_until([&] { return client_pixmap_count(dpy, shell) == static_cast<int>(before.size()) + 2; }))
        << "the stacked plan's 4 levels in place of the single plan's 2";
    std::vector<unsigned long> after = client_pixmap_ids(dpy, shell);
    unsigned long newest_after = *std::max_element(after.begin(), after.end());
    // Each plan makes 2 to 4 pixmaps; one per queued size would be 1000 or more.
    EXPECT_LT(newest_after - newest_before, 200u) << "pixmaps made during the storm";
    end_with_sigint(program, 10);
}
