// A picture per monitor on the root and the desktop window: the screen's
// monitors made by the real xrandr on the private Xvfb, the pictures seen
// from outside. Each picture is the tiling of a screen of its monitor's
// size, so it looks the same after a turn of 120 degrees about that
// monitor's centre, and about no other point.
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "support/xvfb.h"

namespace {

bool run_xrandr(const std::string& display, const std::string& words) {
    std::string command = "DISPLAY=" + display + " xrandr " + words + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

struct Area {
    int x, y, width, height;
};

// Of points in the area whose turn by 120 degrees about (cx, cy) is also
// in it, how many show the same pixel there.
double turn_symmetry(const Pixels& p, const Area& a, double cx, double cy) {
    std::mt19937 random(7);
    const double c = std::cos(2 * M_PI / 3), s = std::sin(2 * M_PI / 3);
    int tried = 0, same = 0;
    for (int k = 0; k < 200000 && tried < 3000; ++k) {
        int x = a.x + static_cast<int>(random() % static_cast<unsigned>(a.width));
        int y = a.y + static_cast<int>(random() % static_cast<unsigned>(a.height));
        int qx = static_cast<int>(std::lround(cx + c * (x - cx) - s * (y - cy)));
        int qy = static_cast<int>(std::lround(cy + s * (x - cx) + c * (y - cy)));
        if (qx < a.x || qy < a.y || qx >= a.x + a.width || qy >= a.y + a.height) continue;
        ++tried;
        same += p.at(x, y) == p.at(qx, qy);
    }
    return tried ? double(same) / tried : 0;
}

// Whether the picture turns onto itself about (cx, cy) and about no point
// beside it: the share of points that match is high there and far lower a
// little off (how high depends on the elements drawn, so both are asked).
bool centred_on(const Pixels& p, const Area& a, double cx, double cy) {
    double on = turn_symmetry(p, a, cx, cy), off = turn_symmetry(p, a, cx + 170, cy + 90);
    return on > 0.4 && on > off + 0.15;
}

void expect_centred(const Pixels& p, const Area& a, const char* what) {
    double cx = a.x + a.width / 2.0, cy = a.y + a.height / 2.0;
    EXPECT_TRUE(centred_on(p, a, cx, cy)) << what << ": turns about its centre (" << turn_symmetry(p, a, cx, cy)
                                          << ") and about no other point (" << turn_symmetry(p, a, cx + 170, cy + 90)
                                          << ")";
}

Pixels moving_root(Display* dpy) {
    Window root = DefaultRootWindow(dpy);
    Pixels before = grab_window(dpy, root);
    wait_until([&] { return grab_window(dpy, root).values != before.values; }, 10);
    return grab_window(dpy, root);
}

bool same_pixels(const Pixels& p, const Area& a, const Area& b) {
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (p.at(a.x + x, a.y + y) != p.at(b.x + x, b.y + y)) return false;
    return true;
}

struct MonitorsCase {
    const char* what;
    int width, height;
    std::vector<std::string> monitors;  // xrandr's WxH/mmxH/mm+X+Y
    std::vector<Area> areas;            // where each picture is
    std::vector<std::string> args;  // "HEX": the id of a window the test made over the whole screen
};

// A window of another client's over the whole screen, as a screensaver
// daemon hands over: it keeps the one picture it asks for, whatever the
// monitors under it.
void daemon_window_over_screen(Display* dpy, std::vector<std::string>& args) {
    for (std::string& a : args) {
        if (a != "HEX") continue;
        Window window = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, static_cast<unsigned>(DisplayWidth(dpy, 0)),
                                     static_cast<unsigned>(DisplayHeight(dpy, 0)), 0, 0, 0);
        XMapWindow(dpy, window);
        XSync(dpy, False);
        char id[32];
        std::snprintf(id, sizeof id, "0x%lx", window);
        a = id;
    }
}

}  // namespace

TEST(Monitors, EachMonitorShowsThePictureOfAScreenOfItsSize) {
    const std::vector<std::string> two_equal = {"1920/508x1080/286+0+0", "1920/508x1080/286+1920+0"};
    const std::vector<Area> two_equal_areas = {{0, 0, 1920, 1080}, {1920, 0, 1920, 1080}};
    const MonitorsCase cases[] = {
        {"two equal monitors, the root", 3840, 1080, two_equal, two_equal_areas, {"-root"}},
        {"two equal monitors, the desktop window", 3840, 1080, two_equal, two_equal_areas, {"-desktop"}},
        {"two sizes", 3840, 1080, {"1280/339x1080/286+0+0", "2560/677x1080/286+1280+0"},
         {{0, 0, 1280, 1080}, {1280, 0, 2560, 1080}}, {"-root", "-compose", "server"}},
        {"span: one picture over both", 3840, 1080, two_equal, {{0, 0, 3840, 1080}}, {"-root", "-monitors", "span"}},
        {"a daemon's window over both", 3840, 1080, two_equal, {{0, 0, 3840, 1080}}, {"-window-id", "HEX"}},
    };
    for (const MonitorsCase& c : cases) {
        SCOPED_TRACE(c.what);
        XvfbServer server(c.width, c.height, {"-noreset"});
        Display* dpy = server.connection();
        ASSERT_TRUE(set_monitors(server.name(), c.monitors));
        std::vector<std::string> args = c.args;
        daemon_window_over_screen(dpy, args);
        ProgramRun program(server.name(), args);
        ASSERT_TRUE(wait_for_frame(dpy, DefaultRootWindow(dpy), 30));
        Pixels shown = moving_root(dpy);
        for (const Area& a : c.areas) expect_centred(shown, a, "a picture");
        if (c.areas.size() == 2 && c.areas[0].width == c.areas[1].width) {
            EXPECT_TRUE(same_pixels(shown, c.areas[0], c.areas[1])) << "equal monitors show one frame";
        }
        end_with_sigint(program, 10);
    }
}

// A monitor taken away while the program runs: the pictures are planned
// anew, and the screen shows one picture again.
TEST(Monitors, AMonitorRemovedGivesThePicturesOfTheNewLayout) {
    // The server sends no RandR notification when a monitor made by
    // `xrandr --setmonitor` goes: the program finds it gone by looking again.
    XvfbServer server(3840, 1080, {"-noreset"});
    Display* dpy = server.connection();
    ASSERT_TRUE(set_monitors(server.name(), {"1920/508x1080/286+0+0", "1920/508x1080/286+1920+0"}));
    ProgramRun program(server.name(), {"-root"});
    // A slow start (a sanitized build) is waited for before the first look.
    ASSERT_TRUE(wait_for_frame(dpy, DefaultRootWindow(dpy), 30));
    const Area left{0, 0, 1920, 1080};
    const Area right{1920, 0, 1920, 1080};
    EXPECT_TRUE(wait_until([&] { return same_pixels(moving_root(dpy), left, right); }, 30))
        << "before: the two equal monitors show one frame";
    ASSERT_TRUE(run_xrandr(server.name(), "--delmonitor M1"));
    // One picture over the screen: its halves are no copies of each other.
    EXPECT_TRUE(wait_until([&] { return !same_pixels(moving_root(dpy), left, right); }, 30))
        << "one picture for the new layout";
    EXPECT_TRUE(program.running());
    end_with_sigint(program, 10);
}

// The screen made smaller and larger again while a desktop window is up:
// the window keeps the screen's size, and its canvas follows.
TEST(Monitors, TheDesktopWindowFollowsTheScreensSize) {
    XvfbServer server(1024, 768, {"-noreset"});
    Display* dpy = server.connection();
    ProgramRun program(server.name(), {"-desktop"});
    Window shell = wait_for_program_window(dpy, 30);
    ASSERT_NE(shell, None);
    ASSERT_TRUE(wait_for_frame(dpy, shell, 30));
    auto size_is = [&](int w, int h) {
        return wait_until([&] {
            XWindowAttributes a = attributes_of(dpy, shell);
            XWindowAttributes c = attributes_of(dpy, first_child(dpy, shell));
            return a.width == w && a.height == h && c.width == w && c.height == h;
        }, 10);
    };
    const struct {
        int width, height;
    } sizes[] = {{800, 600}, {1024, 768}};
    for (const auto& s : sizes) {
        // Xvfb takes the new size but refuses to move its one CRTC: xrandr
        // fails then, and the screen has the size all the same.
        run_xrandr(server.name(), "--fb " + std::to_string(s.width) + "x" + std::to_string(s.height));
        EXPECT_TRUE(size_is(s.width, s.height)) << s.width << "x" << s.height;
    }
    EXPECT_TRUE(wait_for_frame(dpy, shell, 10)) << "frames go on at the new size";
    EXPECT_TRUE(program.running());
    end_with_sigint(program, 10);
}
