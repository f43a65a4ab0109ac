// Starting a private Xvfb on a display number it picks itself (-displayfd),
// never a display someone else uses, and setting its monitors. Shared by
// the tests and the benchmark; needs nothing but POSIX and xrandr.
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
void stop_private_xvfb(PrivateXvfb& server);

// Monitors side by side on the server's one output, by the real xrandr
// (WxH/mmxH/mm+X+Y each): the first takes the output, so that no monitor
// stands for the whole screen. The server should run with -noreset, since
// xrandr's client leaves before the program's comes.
bool set_monitors(const std::string& display, const std::vector<std::string>& geometries);
