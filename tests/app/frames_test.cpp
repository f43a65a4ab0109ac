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
#include "app/planning.h"

namespace {

constexpr unsigned seed = 20261219;

struct ExposureCase {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> monitors;  // none: the screen is one monitor
};

// The pixels of the window drawn in that differ once the exposure is
// answered, or a negative status.
[[noreturn]] void run_child(int fd, const std::string& display_name, const ExposureCase& c) {
    setenv("DISPLAY", display_name.c_str(), 1);
    CommandLine line(c.args);
    Program& p = start_up(line.argc, line.argv(), {seed, false, nullptr});
    while (!p.surface.windows.mapped) XtAppProcessEvent(p.surface.connection.app_context, XtIMXEvent);
    // A few frames, the last one on the window whatever the composer held
    // back.
    for (int k = 0; k < 3; ++k) {
        frame_step(&p);
        frame_composer(p).finish(p.surface, p.tiling);
        wait_until_shown(p);
    }
    const Windows& w = p.surface.windows;
    Display* d = p.surface.connection.display;
    XSync(d, False);
    Pixels before = grab(d, w.canvas_window, w.width, w.height);
    show_again(p);
    XSync(d, False);
    Pixels after = grab(d, w.canvas_window, w.width, w.height);
    std::int32_t differing = before.values.size() == after.values.size() ? 0 : -1;
    for (std::size_t i = 0; differing >= 0 && i < before.values.size(); ++i)
        differing += before.values[i] != after.values[i];
    std::int32_t figures[2] = {differing, static_cast<std::int32_t>(before.distinct())};
    if (write(fd, figures, sizeof figures) != sizeof figures) _exit(5);
    _exit(0);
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
    };
    for (const ExposureCase& c : cases) {
        SCOPED_TRACE(c.name);
        XvfbServer server(700, 300, {"-noreset"});
        if (!c.monitors.empty()) {
            ASSERT_TRUE(set_monitors(server.name(), c.monitors));
        }
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            run_child(fds[1], server.name(), c);
        }
        close(fds[1]);
        std::int32_t figures[2] = {-2, 0};
        // One write of a few bytes reaches a pipe whole.
        ssize_t got = read(fds[0], figures, sizeof figures);
        close(fds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        ASSERT_EQ(got, static_cast<ssize_t>(sizeof figures));
        EXPECT_GT(figures[1], 4) << "a frame of many colours before the exposure";
        EXPECT_EQ(figures[0], 0) << "pixels changed by the exposure";
    }
}
