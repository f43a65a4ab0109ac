// The client composer draws the cell itself: a client frame sends what
// showing it needs and nothing of the cell, neither the elements' drawing
// nor a read-back of it. The program's start-up and frame step run in a
// child on a private Xvfb, every request of the frames recorded.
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

constexpr int frames = 60;
constexpr unsigned char poly_segment = 66, poly_fill_arc = 71, shm_get_image = 4;

// The frames' requests that draw or read back a cell.
[[noreturn]] void run_child(int fd, const std::string& display_name, const std::vector<std::string>& args) {
    setenv("DISPLAY", display_name.c_str(), 1);
    CommandLine line(args);
    XFront& x = *new XFront;
    Program& p = start_up(x, line.argc, line.argv(), {20260101, false, nullptr});
    while (!x.surface.windows.mapped) XtAppProcessEvent(x.surface.connection.app_context, XtIMXEvent);
    Display* d = x.surface.connection.display;
    int shm = 0, event = 0, error = 0;
    XQueryExtension(d, "MIT-SHM", &shm, &event, &error);
    static RequestStream stream;
    watch_requests(d, &stream);
    for (int k = 0; k < frames; ++k) {
        frame_step(&p);
        x.wait_until_shown();
    }
    XFlush(d);
    std::int32_t cell_requests = 0;
    for (RequestSpan span : split_requests(stream.bytes)) {
        const unsigned char* r = &stream.bytes[static_cast<std::size_t>(span.offset)];
        cell_requests += r[0] == poly_segment || r[0] == poly_fill_arc || (r[0] == shm && r[1] == shm_get_image);
    }
    if (write(fd, &cell_requests, sizeof cell_requests) != sizeof cell_requests) _exit(5);
    _exit(0);
}

}  // namespace

TEST(ClientCell, FramesSendNoDrawingOfTheCellAndNoReadBack) {
    for (std::vector<std::string> args : {std::vector<std::string>{"-compose", "client", "-novsync"},
                                          std::vector<std::string>{"-compose", "client", "-fps"}}) {
        SCOPED_TRACE(args.back());
        XvfbServer server(640, 480);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            args.insert(args.end(), {"-geometry", "320x240+0+0", "-line-thickness", "9"});
            run_child(fds[1], server.name(), args);
        }
        close(fds[1]);
        std::int32_t cell_requests = -1;
        ssize_t got = read(fds[0], &cell_requests, sizeof cell_requests);
        close(fds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        ASSERT_EQ(got, static_cast<ssize_t>(sizeof cell_requests));
        EXPECT_EQ(cell_requests, 0) << "requests for the cell in " << frames << " frames";
    }
}
