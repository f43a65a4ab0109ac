// The last frame on the root kept as the desktop's wallpaper.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xatom.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include <csignal>
#include <ctime>
#include <unistd.h>

#include "x11/show/wallpaper.h"
#include "support/compositing.h"
#include "support/wallpapers.h"
#include "support/xvfb.h"

TEST(Wallpaper, RootQuitPublishesALivePixmapAndASecondRunReplacesIt) {
    XvfbServer server(640, 480);
    Display* dpy = server.connection();
    std::optional<Pixmap> first;
    for (int run_number = 0; run_number < 2; ++run_number) {
        RunResult run = run_program(server.name(), {"-root", "-quit"});
        ASSERT_EQ(run.status, 0) << run.err;
        std::optional<Pixmap> root_id = root_pixmap(dpy, "_XROOTPMAP_ID");
        ASSERT_TRUE(root_id.has_value());
        EXPECT_EQ(root_pixmap(dpy, "ESETROOT_PMAP_ID"), root_id);
        EXPECT_TRUE(pixmap_exists(dpy, *root_id)) << "kept after the program ended";
        EXPECT_GT(grab(dpy, *root_id, 640, 480).distinct(), 10u) << "and it holds the frame";
        if (first) {
            EXPECT_NE(*root_id, *first);
            EXPECT_FALSE(pixmap_exists(dpy, *first)) << "the earlier wallpaper is released";
        }
        first = root_id;
    }
    // A plain window run leaves the wallpaper alone.
    RunResult run = run_program(server.name(), {"-quit"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(root_pixmap(dpy, "_XROOTPMAP_ID"), first);
}

// -seed makes the wallpaper again: the same seed gives the same root
// background and published pixmap on every run, whether the command line
// or a resource gives it, another seed another picture; without one each
// run takes the clock's second, so that runs in two seconds differ.
TEST(Wallpaper, TheSameSeedLeavesTheSameWallpaper) {
    XvfbServer server(640, 480);
    Display* dpy = server.connection();
    auto wallpaper = [&](std::vector<std::string> options) {
        std::vector<std::string> args = {"-root", "-quit"};
        args.insert(args.end(), options.begin(), options.end());
        RunResult run = run_program(server.name(), args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        Pixels shown = grab_window(dpy, DefaultRootWindow(dpy));
        std::optional<Pixmap> published = root_pixmap(dpy, "_XROOTPMAP_ID");
        EXPECT_TRUE(published.has_value());
        if (published) {
            EXPECT_TRUE(grab(dpy, *published, 640, 480).values == shown.values) << "published as shown";
        }
        EXPECT_GT(shown.distinct(), 10u) << "a frame";
        return shown.values;
    };
    const std::vector<unsigned long> first = wallpaper({"-seed", "42"});
    EXPECT_TRUE(wallpaper({"-seed", "43"}) != first) << "another seed, another picture";
    EXPECT_TRUE(wallpaper({"-seed", "42"}) == first) << "the same seed again";
    EXPECT_TRUE(wallpaper({"-xrm", "XPrismoire*seed: 42"}) == first) << "the seed as a resource";
    EXPECT_TRUE(wallpaper({"-seed", "4294967295"}) != wallpaper({"-seed", "0"})) << "the ends of the range";

    // Without a seed, two runs in two different seconds.
    const std::vector<unsigned long> one = wallpaper({});
    const std::time_t ended = std::time(nullptr);
    while (std::time(nullptr) == ended) usleep(10000);
    EXPECT_TRUE(wallpaper({}) != one) << "each run of its own without -seed";
}

// An animated root leaves its last frame as the wallpaper however it ends,
// as -root -quit does: the root's background and the published pixmap hold
// the same pixels, the wallpaper published before is released, and of the
// program's pixmaps only the kept one stays on the server.
TEST(Wallpaper, AnAnimatedRootLeavesItsLastFramePublished) {
    XvfbServer server(640, 480);
    Display* dpy = server.connection();
    ASSERT_EQ(run_program(server.name(), {"-root", "-quit"}).status, 0);
    std::optional<Pixmap> earlier = root_pixmap(dpy, "_XROOTPMAP_ID");
    ASSERT_TRUE(earlier.has_value());
    for (const char* composer : {"server", "client"}) {
        SCOPED_TRACE(composer);
        ProgramRun program(server.name(), {"-root", "-compose", composer, "-speed", "1500"});
        Pixels before = grab_window(dpy, DefaultRootWindow(dpy));
        ASSERT_TRUE(wait_until([&] { return grab_window(dpy, DefaultRootWindow(dpy)).values != before.values; }))
            << "frames on the root";
        program.signal(SIGINT);
        RunResult run = program.wait(10);
        ASSERT_EQ(run.status, 0) << run.err;
        std::optional<Pixmap> kept = root_pixmap(dpy, "_XROOTPMAP_ID");
        ASSERT_TRUE(kept.has_value());
        EXPECT_NE(kept, earlier);
        EXPECT_EQ(root_pixmap(dpy, "ESETROOT_PMAP_ID"), kept);
        EXPECT_FALSE(pixmap_exists(dpy, *earlier)) << "the earlier wallpaper is released";
        Pixels shown = grab_window(dpy, DefaultRootWindow(dpy));
        Pixels published = grab(dpy, *kept, 640, 480);
        EXPECT_GT(published.distinct(), 10u);
        EXPECT_EQ(published.values, shown.values) << "the wallpaper is the last frame on the screen";
        EXPECT_EQ(client_pixmap_count(dpy, *kept), 1) << "its keeper holds the one copy";
        earlier = kept;
    }
}

// Under a compositing manager the frames of an animated root go to a
// desktop window, and the wallpaper is still the last frame however the run
// ends: a session manager's SIGTERM, the terminal gone with the session, the
// close request a session's end sends every window. The colour hsetroot set
// before is replaced and its pixmap released, the one kept copy holds what
// the desktop window showed (nothing turns or drifts, so every frame is the
// last), the compositor shows it once the window is gone, and the next
// hsetroot releases it in turn.
TEST(Wallpaper, AnAnimatedRootUnderACompositorLeavesItsLastFramePublished) {
    struct Ending {
        const char* what;
        void (*end)(ProgramRun& program, Display* dpy, Window shell);
    };
    const Ending endings[] = {
        {"SIGTERM", [](ProgramRun& program, Display*, Window) { program.signal(SIGTERM); }},
        {"SIGHUP", [](ProgramRun& program, Display*, Window) { program.signal(SIGHUP); }},
        {"close request", [](ProgramRun&, Display* dpy, Window shell) { send_delete_request(dpy, shell); }},
    };
    const std::vector<std::vector<std::string>> compositors = {{"xcompmgr"}, {"picom", "--backend", "xrender"}};
    if (!installed("hsetroot")) GTEST_SKIP() << "hsetroot is not installed (scripts/install-deps.sh --test)";
    for (const std::vector<std::string>& command : compositors) {
        SCOPED_TRACE(command.front());
        if (!installed(command.front().c_str())) {
            std::cout << "skipped: " << command.front() << " is not installed (scripts/install-deps.sh --test)\n";
            continue;
        }
        XvfbServer server(640, 480);
        Display* dpy = server.connection();
        Compositor compositor(server.name(), dpy, command);
        ASSERT_TRUE(compositor.runs());
        std::optional<Pixmap> ours;
        for (const Ending& ending : endings) {
            SCOPED_TRACE(ending.what);
            ASSERT_TRUE(set_solid_wallpaper(server.name(), "#204060"));
            std::optional<Pixmap> earlier = root_pixmap(dpy, "_XROOTPMAP_ID");
            ASSERT_TRUE(earlier.has_value());
            if (ours) {
                EXPECT_FALSE(pixmap_exists(dpy, *ours)) << "the next setter releases our wallpaper";
            }
            ProgramRun program(server.name(), {"-root", "-max-fps", "30", "-speed", "0", "-change", "0"});
            Window shell = wait_for_program_window(dpy);
            ASSERT_NE(shell, None) << "a desktop window stands in for the root";
            DamageCounter frames(dpy, first_child(dpy, shell));
            ASSERT_TRUE(wait_for_frames(frames, 3));
            Pixels shown = grab_window(dpy, first_child(dpy, shell));
            ending.end(program, dpy, shell);
            RunResult run = program.wait(10);
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << "only the desktop window said: " << run.err;
            ours = root_pixmap(dpy, "_XROOTPMAP_ID");
            ASSERT_TRUE(ours.has_value());
            EXPECT_NE(ours, earlier) << "the last frame is published";
            EXPECT_EQ(root_pixmap(dpy, "ESETROOT_PMAP_ID"), ours);
            EXPECT_FALSE(pixmap_exists(dpy, *earlier)) << "the earlier setter's pixmap is released";
            Pixels published = grab(dpy, *ours, 640, 480);
            EXPECT_EQ(published.count(0x204060), 0u) << "none of the earlier colour";
            EXPECT_GT(published.distinct(), 10u);
            EXPECT_TRUE(published.values == shown.values) << "the frame the desktop window showed";
            EXPECT_EQ(client_pixmap_count(dpy, *ours), 1) << "its keeper holds the one copy";
            EXPECT_TRUE(wait_until([&] { return grab_window(dpy, DefaultRootWindow(dpy)).values == published.values; }))
                << "the compositor shows it";
        }
        ASSERT_TRUE(set_solid_wallpaper(server.name(), "#204060"));
        EXPECT_FALSE(pixmap_exists(dpy, *ours)) << "the next setter releases our wallpaper";
    }
}

// A desktop window standing in for the root need not be of the root's size
// (a window manager may keep it off a panel; here another client resizes
// it): the wallpaper is still of the root's size, the last frame at the
// corner where the window stood and the background colour around it.
TEST(Wallpaper, AStandInOfAnotherSizeLeavesAWallpaperOfTheRootsSize) {
    XvfbServer server(640, 480);
    Display* dpy = server.connection();
    Compositor compositor(server.name(), dpy);
    ASSERT_TRUE(compositor.runs());
    ProgramRun program(server.name(), {"-root", "-max-fps", "30", "-speed", "0", "-change", "0", "-bg", "#123456"});
    Window shell = wait_for_program_window(dpy);
    ASSERT_NE(shell, None);
    Window canvas = first_child(dpy, shell);
    XResizeWindow(dpy, shell, 320, 240);
    XSync(dpy, False);
    ASSERT_TRUE(wait_until([&] { return attributes_of(dpy, canvas).width == 320; }));
    DamageCounter frames(dpy, canvas);
    ASSERT_TRUE(wait_for_frames(frames, 3)) << "frames of the new size";
    Pixels shown = grab_window(dpy, canvas);
    program.signal(SIGTERM);
    RunResult run = program.wait(10);
    EXPECT_EQ(run.status, 0) << run.err;
    std::optional<Pixmap> kept = root_pixmap(dpy, "_XROOTPMAP_ID");
    ASSERT_TRUE(kept.has_value());
    Window root;
    int x, y;
    unsigned w = 0, h = 0, border, depth;
    ASSERT_TRUE(XGetGeometry(dpy, *kept, &root, &x, &y, &w, &h, &border, &depth));
    EXPECT_EQ(w, 640u);
    EXPECT_EQ(h, 480u);
    EXPECT_TRUE(grab(dpy, *kept, 320, 240).values == shown.values) << "the last frame at the corner";
    Pixels published = grab(dpy, *kept, 640, 480);
    EXPECT_EQ(published.count(0x123456), 640u * 480u - 320u * 240u + shown.count(0x123456)) << "the background around it";
}

// Two publishing at once, again and again: each time exactly one kept
// pixmap is left, the one the root names; no kept client holds a pixmap
// that nothing names.
TEST(Wallpaper, TwoPublishingAtOnceLeaveOnlyTheNamedPixmap) {
    XvfbServer server(320, 240);
    Display* dpy = server.connection();
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        ProgramRun one(server.name(), {"-root", "-quit"});
        ProgramRun two(server.name(), {"-root", "-quit"});
        RunResult first = one.wait(20), second = two.wait(20);
        EXPECT_EQ(first.status, 0) << first.err;
        EXPECT_EQ(second.status, 0) << second.err;
        std::optional<Pixmap> named = root_pixmap(dpy, "_XROOTPMAP_ID");
        ASSERT_TRUE(named.has_value());
        std::map<std::string, long> held = client_resources(dpy, *named);
        EXPECT_EQ(held["PIXMAP"], 1);
        EXPECT_EQ(kept_clients_with_pixmaps(dpy), 1) << "no pixmap kept that nothing names";
    }
}
