// The frame loop's way of showing a frame, through the program's own start-up
// and frame step in a child process on a private Xvfb: after an exposure the
// window shows again the frame it showed, whether frames are put on it at
// once or presented at a refresh, with one picture or a picture per monitor.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/command_line.h"
#include "support/xvfb.h"

#include <X11/Xlib.h>

#include "app/lifecycle.h"
#include "x11/front/window_changes.h"
#include "x11/front/x_front.h"

namespace {

constexpr unsigned seed = 20261219;

struct ExposureCase {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> monitors;  // none: the screen is one monitor
};

// Two figures of the window drawn in, measured by the child after a few
// frames, and whether a frame of many colours was there.
using Measure = std::int32_t (*)(XFront& x, const Pixels& frame);

// The pixels that differ once an exposure is answered.
std::int32_t changed_by_exposure(XFront& x, const Pixels& before) {
    const Windows& w = x.surface.windows;
    show_again(x);
    XSync(x.surface.connection.display, False);
    Pixels after = grab(x.surface.connection.display, w.canvas_window, w.width, w.height);
    if (after.values.size() != before.values.size()) return -1;
    std::int32_t differing = 0;
    for (std::size_t i = 0; i < before.values.size(); ++i) differing += before.values[i] != after.values[i];
    return differing;
}

// The pixels in which the left half of the window differs from the right.
std::int32_t halves_differ(XFront&, const Pixels& frame) {
    std::int32_t differing = 0;
    int half = frame.width / 2;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < half; ++x) differing += frame.at(x, y) != frame.at(x + half, y);
    return differing;
}

[[noreturn]] void run_child(int fd, const std::string& display_name, const std::vector<std::string>& args,
                            Measure measure) {
    setenv("DISPLAY", display_name.c_str(), 1);
    CommandLine line(args);
    XFront& x = *new XFront;
    Program& p = start_up(x, line.argc, line.argv(), {seed, false, nullptr});
    while (!x.surface.windows.mapped) XtAppProcessEvent(x.surface.connection.app_context, XtIMXEvent);
    // A few frames, the last one on the window whatever the composer held
    // back.
    for (int k = 0; k < 3; ++k) {
        frame_step(&p);
        x.finish();
        x.wait_until_shown();
    }
    const Windows& w = x.surface.windows;
    XSync(x.surface.connection.display, False);
    Pixels frame = grab(x.surface.connection.display, w.canvas_window, w.width, w.height);
    std::int32_t figures[2] = {measure(x, frame), static_cast<std::int32_t>(frame.distinct())};
    if (write(fd, figures, sizeof figures) != sizeof figures) _exit(5);
    _exit(0);
}

struct Figures {
    std::int32_t measured = -2, colours = 0;
    std::string failure;
};

// The program in a child on a private Xvfb of 700 x 300, with monitors
// where given.
Figures run(const std::vector<std::string>& args, const std::vector<std::string>& monitors, Measure measure) {
    XvfbServer server(700, 300, {"-noreset"});
    if (!monitors.empty() && !set_monitors(server.name(), monitors)) return {-2, 0, "no monitors"};
    int fds[2];
    if (pipe(fds) != 0) return {-2, 0, "no pipe"};
    pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        run_child(fds[1], server.name(), args, measure);
    }
    close(fds[1]);
    // One write of a few bytes reaches a pipe whole.
    std::int32_t figures[2] = {-2, 0};
    ssize_t got = read(fds[0], figures, sizeof figures);
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    Figures out{figures[0], figures[1], ""};
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) out.failure = "status " + std::to_string(status);
    if (got != static_cast<ssize_t>(sizeof figures)) out.failure += " no figures";
    return out;
}

}  // namespace

// A picture per monitor shown at once used to answer an exposure with the
// first monitor's picture alone, tiled over the whole root, until the next
// frame.
TEST(Frames, AnExposureShowsTheFrameOnTheWindowAgain) {
    const std::vector<std::string> two = {"400/106x300/79+0+0", "300/80x300/80+400+0"};
    const ExposureCase cases[] = {
        {"one picture, at once", {"-geometry", "300x200+0+0", "-novsync"}, {}},
        {"one picture, presented", {"-geometry", "300x200+0+0", "-vsync"}, {}},
        {"a picture per monitor, at once", {"-root", "-novsync"}, two},
        {"a picture per monitor, presented", {"-root", "-vsync"}, two},
        {"a picture per monitor, at once, on the server", {"-root", "-novsync", "-compose", "server"}, two},
        {"equal monitors, presented", {"-root", "-vsync"}, {"350/93x300/80+0+0", "350/93x300/80+350+0"}},
    };
    for (const ExposureCase& c : cases) {
        SCOPED_TRACE(c.name);
        Figures figures = run(c.args, c.monitors, changed_by_exposure);
        EXPECT_EQ(figures.failure, "");
        EXPECT_GT(figures.colours, 4) << "a frame of many colours before the exposure";
        EXPECT_EQ(figures.measured, 0) << "pixels changed by the exposure";
    }
}

// Two equal monitors show the one picture, each its whole: presented at
// each monitor's place, or gathered into the window's frame.
TEST(Frames, EqualMonitorsShowTheSamePicture) {
    const std::vector<std::string> equal = {"350/93x300/80+0+0", "350/93x300/80+350+0"};
    const std::vector<std::vector<std::string>> runs = {
        {"-root", "-vsync"},
        {"-root", "-vsync", "-compose", "server"},
        {"-root", "-vsync", "-fps"},
        {"-root", "-novsync"},
    };
    for (const std::vector<std::string>& args : runs) {
        SCOPED_TRACE(args.size() > 2 ? args[2] : args[1]);
        Figures figures = run(args, equal, halves_differ);
        EXPECT_EQ(figures.failure, "");
        EXPECT_GT(figures.colours, 4);
        EXPECT_EQ(figures.measured, 0) << "pixels in which the monitors differ";
    }
}
