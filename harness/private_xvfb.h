// Starting a private Xvfb on a display number it picks itself (-displayfd),
// never a display someone else uses, and setting its monitors; ending a
// server of our own within a limit. Shared by the tests and the benchmark;
// needs nothing but POSIX and xrandr.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct PrivateXvfb {
    pid_t pid = -1;
    std::string name;  // ":N", empty when the server did not start
};

// Starts Xvfb with one screen of the given size and depth and any further
// arguments; the server ends with its parent process.
PrivateXvfb start_private_xvfb(int width, int height, int depth, const std::vector<std::string>& extra = {});
// Ends it as stop_child_process does; what had to be done, naming the
// server, or "" when it ended as asked.
[[nodiscard]] std::string stop_private_xvfb(PrivateXvfb& server, double limit_seconds = 10);

// Ends a child of this process that nobody has waited for yet (a server, a
// compositor, a window manager): SIGTERM, up to the limit for it to end,
// then SIGKILL. Only this process reaps its children, so the number is
// still that child's whenever it is signalled. Returns "" when it ended as
// asked; otherwise one line naming `what` and the pid, saying it was
// killed (or could not be waited for at all). What it used (its peak RSS
// among it) goes to `usage` where given.
[[nodiscard]] std::string stop_child_process(pid_t pid, const std::string& what, double limit_seconds = 10,
                                             struct rusage* usage = nullptr);

// Monitors side by side on the server's one output, by the real xrandr
// (WxH/mmxH/mm+X+Y each): the first takes the output, so that no monitor
// stands for the whole screen. The server should run with -noreset, since
// xrandr's client leaves before the program's comes.
bool set_monitors(const std::string& display, const std::vector<std::string>& geometries);
