// The test framework before the X headers, whose macros it would meet.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/child_frames.h"

#include "app/lifecycle.h"
#include "support/command_line.h"
#include "x11/front/x_front.h"

namespace {

[[noreturn]] void run_child(int fd, const std::string& display_name, const std::vector<std::string>& args,
                            unsigned seed, int frames, RequestFigure figure) {
    setenv("DISPLAY", display_name.c_str(), 1);
    CommandLine line(args);
    XFront& x = *new XFront;
    Program& p = start_up(x, line.argc, line.argv(), {seed, false, nullptr});
    while (!x.surface.windows.mapped) XtAppProcessEvent(x.surface.connection.app_context, XtIMXEvent);
    static RequestStream stream;
    // Watching starts only once the window is mapped, so the requests start-up made are not in the
    // figure.
    watch_requests(x.surface.connection.display, &stream);
    for (int k = 0; k < frames; ++k) {
        frame_step(&p);
        x.wait_until_shown();
    }
    XFlush(x.surface.connection.display);
    std::int32_t made = figure(stream, x.surface.connection.display);
    if (write(fd, &made, sizeof made) != sizeof made) _exit(5);
    // _exit runs no exit handlers and flushes no stdio buffers, so output the parent had buffered
    // at the fork is not printed a second time.
    _exit(0);
}

}  // namespace

std::optional<std::int32_t> figure_of_frames(const std::string& display_name, const std::vector<std::string>& args,
                                             unsigned seed, int frames, RequestFigure figure) {
    int fds[2];
    if (pipe(fds) != 0) {
        ADD_FAILURE() << "no pipe";
        return std::nullopt;
    }
    pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        run_child(fds[1], display_name, args, seed, frames, figure);
    }
    // The parent's copy of the write end must go before the read: while it stays open, a child
    // that dies without writing gives no end of file, and read would block instead of returning 0.
    close(fds[1]);
    std::int32_t made = -1;
    ssize_t got = read(fds[0], &made, sizeof made);
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    // A child that ended before its write leaves got at 0, so the -1 in made is not taken for a
    // figure.
    if (got != static_cast<ssize_t>(sizeof made)) return std::nullopt;
    return made;
}
