// Frames as the server shows them: the cell tiled over the window, turning
// and drifting, in the background colour given, and left on the root window.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "geometry/plan.h"
#include "support/xvfb.h"

namespace {

unsigned long most_common(const Pixels& p) {
    std::map<unsigned long, size_t> counts;
    for (unsigned long v : p.values) ++counts[v];
    return std::max_element(counts.begin(), counts.end(),
                            [](auto& a, auto& b) { return a.second < b.second; })->first;
}

}  // namespace

TEST(Frame, TheCellRecursAtTheLatticePoints) {
    XvfbServer server(1024, 768);
    // Turning and drift stopped: every frame is the same, at angle 0.
    ProgramRun program(server.name(), {"-speed", "0", "-change", "0"});
    Window canvas = wait_for_canvas(server.connection());
    ASSERT_NE(canvas, None);
    Pixels frame = grab_window(server.connection(), canvas);
    EXPECT_GT(frame.distinct(), 10u);
    // Centres of the copies at angle 0 in a 400 x 400 window with size 80:
    // the window's centre plus 80 times a lattice point, truncated.
    struct Centre {
        int x, y;
    };
    const Centre centre{200, 200};
    Vec2 points[19];
    fill_lattice(2, points);
    for (int k = 1; k <= 6; ++k) {
        Centre other{200 + static_cast<int>(points[k].x * 80), 200 + static_cast<int>(points[k].y * 80)};
        size_t differing = 0;
        for (int dy = -30; dy <= 30; ++dy)
            for (int dx = -30; dx <= 30; ++dx)
                differing += frame.at(centre.x + dx, centre.y + dy) != frame.at(other.x + dx, other.y + dy);
        EXPECT_EQ(differing, 0u) << other.x << "," << other.y;
    }
    end_with_sigint(program);
}

TEST(Frame, ThePictureChangesFromFrameToFrame) {
    XvfbServer server(1024, 768);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {"-speed", "0"}, {"-change", "0"}}) {
        ProgramRun program(server.name(), args);
        Window canvas = wait_for_canvas(server.connection());
        ASSERT_NE(canvas, None);
        Pixels first = grab_window(server.connection(), canvas);
        EXPECT_TRUE(wait_until([&] { return grab_window(server.connection(), canvas).values != first.values; }))
            << (args.empty() ? "defaults" : args[0]);
        end_with_sigint(program);
    }
}

TEST(Frame, BackgroundColourFillsTheCell) {
    XvfbServer server(1024, 768);
    Display* dpy = server.connection();
    unsigned long red = named_pixel(dpy, "red");
    {
        // With no elements the tiles are the background alone, and where
        // they overlap OR-ing red with red stays red: no black shows. On the
        // root window, which was not red before the frame.
        RunResult run = run_program(server.name(), {"-root", "-quit", "-bg", "red", "-lines", "0", "-circles", "0"});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(grab(dpy, DefaultRootWindow(dpy), 1024, 768).count(red), 1024u * 768u);
    }
    // Few elements, so that the background is the most common colour of
    // every frame: fifty lines drawn six-fold cover about as much as the
    // cell, and a colour many of them share could outnumber it.
    ProgramRun program(server.name(), {"-bg", "red", "-lines", "5", "-circles", "5"});
    Window canvas = wait_for_canvas(dpy);
    ASSERT_NE(canvas, None);
    EXPECT_EQ(most_common(grab_window(dpy, canvas)), red);
    end_with_sigint(program);
}

TEST(Frame, RootQuitLeavesTheFrameOnTheRootWindow) {
    XvfbServer server(640, 480);
    RunResult run = run_program(server.name(), {"-root", "-quit"});
    EXPECT_EQ(run.status, 0) << run.err;
    Display* dpy = server.connection();
    XClearWindow(dpy, DefaultRootWindow(dpy));
    Pixels root = grab(dpy, DefaultRootWindow(dpy), 640, 480);
    EXPECT_GT(root.distinct(), 10u);
    EXPECT_EQ(find_program_window(dpy), None);
}

TEST(Frame, ScreenWhoseBlackIsNotZeroStillTilesCleanly) {
    // An 8-bit screen with black at pixel 1: masks of pixel 1 would be OR-ed
    // into the overlaps of neighbouring tiles.
    XvfbServer server(320, 240, {"-blackpixel", "1", "-whitepixel", "0"}, 8);
    Display* dpy = server.connection();
    // Allocated first, so that the program shares this colour cell.
    // Blue has an even pixel there, so an OR with 1 would change it.
    unsigned long blue = named_pixel(dpy, "blue");
    ASSERT_EQ(blue % 2, 0u);
    RunResult run = run_program(server.name(), {"-root", "-quit", "-bg", "blue", "-lines", "0", "-circles", "0"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(grab(dpy, DefaultRootWindow(dpy), 320, 240).count(blue), 320u * 240u);
}

TEST(Frame, EmptyCellInStackedPlansLeavesNoSeams) {
    // Small cells on a small screen take the stacked plans, three stages with
    // 19 last copies and four with 7: the whole root is the background.
    XvfbServer server(640, 480);
    Display* dpy = server.connection();
    unsigned long background = named_pixel(dpy, "#204080");
    for (const char* size : {"10", "5"}) {
        RunResult run = run_program(server.name(), {"-root", "-quit", "-bg", "#204080", "-lines", "0", "-circles",
                                                    "0", "-size", size});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(grab(dpy, DefaultRootWindow(dpy), 640, 480).count(background), 640u * 480u) << "size " << size;
    }
}
