// Where Present paces the frames, its completions are the pacing: a frame's
// requests go out without waiting for a reply, so that on a slow network a
// round trip a frame does not cap the rate. The program's own start-up and
// frame step run in a child on a private Xvfb, every request they send
// recorded, and the round trips (the GetInputFocus of XSync) counted.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/command_line.h"
#include "support/request_stream.h"
#include "support/xvfb.h"

#include <X11/Xlib.h>

#include "app/lifecycle.h"
#include "x11/front/x_front.h"

namespace {

constexpr unsigned seed = 20261219;
constexpr int frames = 120;
constexpr unsigned char get_input_focus = 43;

[[noreturn]] void run_child(int fd, const std::string& display_name, const std::vector<std::string>& args) {
    setenv("DISPLAY", display_name.c_str(), 1);
    CommandLine line(args);
    XFront& x = *new XFront;
    Program& p = start_up(x, line.argc, line.argv(), {seed, false, nullptr});
    while (!x.surface.windows.mapped) XtAppProcessEvent(x.surface.connection.app_context, XtIMXEvent);
    static RequestStream stream;
    watch_requests(x.surface.connection.display, &stream);
    for (int k = 0; k < frames; ++k) {
        frame_step(&p);
        x.wait_until_shown();
    }
    XFlush(x.surface.connection.display);
    std::int32_t round_trips = 0;
    for (RequestSpan span : split_requests(stream.bytes))
        round_trips += stream.bytes[static_cast<std::size_t>(span.offset)] == get_input_focus;
    if (write(fd, &round_trips, sizeof round_trips) != sizeof round_trips) _exit(5);
    _exit(0);
}

}  // namespace

// The readout's milliseconds are measured once a second; the first frame
// is checked with two.
TEST(RoundTrips, PresentedFramesWaitForNoReply) {
    const std::vector<std::vector<std::string>> runs = {
        {"-compose", "ring"},
        {"-compose", "ring", "-fps"},
        {"-compose", "server", "-fps", "-max-fps", "30"},
        {"-compose", "client", "-fps"},
    };
    for (const std::vector<std::string>& args : runs) {
        std::string name;
        for (const std::string& a : args) name += a + " ";
        SCOPED_TRACE(name);
        XvfbServer server(640, 480);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            std::vector<std::string> with = args;
            with.insert(with.end(), {"-geometry", "320x240+0+0"});
            run_child(fds[1], server.name(), with);
        }
        close(fds[1]);
        std::int32_t round_trips = -1;
        ssize_t got = read(fds[0], &round_trips, sizeof round_trips);
        close(fds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        ASSERT_EQ(got, static_cast<ssize_t>(sizeof round_trips));
        EXPECT_LE(round_trips, 8) << "round trips in " << frames << " frames";
    }
}
