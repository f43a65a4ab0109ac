// The last frame on the root kept as the desktop's wallpaper.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/extensions/XRes.h>

#include <map>
#include <string>
#include <vector>

#include <csignal>
#include <ctime>
#include <unistd.h>

#include "display/wallpaper.h"
#include "support/xvfb.h"

namespace {

std::optional<Pixmap> root_pixmap(Display* dpy, const char* name) {
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char* data = nullptr;
    std::optional<Pixmap> value;
    XGetWindowProperty(dpy, DefaultRootWindow(dpy), XInternAtom(dpy, name, False), 0, 1, False, XA_PIXMAP, &type,
                       &format, &items, &after, &data);
    if (data && type == XA_PIXMAP && items == 1) value = *reinterpret_cast<Pixmap*>(data);
    if (data) XFree(data);
    return value;
}

int ignore(Display*, XErrorEvent*) { return 0; }

bool pixmap_exists(Display* dpy, Pixmap pixmap) {
    XSync(dpy, False);
    XErrorHandler previous = XSetErrorHandler(ignore);
    Window root;
    int x, y;
    unsigned int w, h, border, depth;
    Status ok = XGetGeometry(dpy, pixmap, &root, &x, &y, &w, &h, &border, &depth);
    XSync(dpy, False);
    XSetErrorHandler(previous);
    return ok;
}

// Clients other than this connection that hold pixmaps: after the runs
// have ended, only kept ones.
int kept_clients_with_pixmaps(Display* dpy) {
    int clients_number = 0;
    XResClient* clients = nullptr;
    XResQueryClients(dpy, &clients_number, &clients);
    Atom pixmap_atom = XInternAtom(dpy, "PIXMAP", False);
    XID own = XAllocID(dpy);
    int holding = 0;
    for (int i = 0; i < clients_number; ++i) {
        if ((own & ~clients[i].resource_mask) == clients[i].resource_base) continue;
        int types_number = 0;
        XResType* types = nullptr;
        XResQueryClientResources(dpy, clients[i].resource_base, &types_number, &types);
        for (int t = 0; t < types_number; ++t)
            if (types[t].resource_type == pixmap_atom && types[t].count > 0) ++holding;
        XFree(types);
    }
    XFree(clients);
    return holding;
}

}  // namespace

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
