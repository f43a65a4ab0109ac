// XWayland under weston's headless backend, the desktop's X server as most
// Linux desktops now run it: weston is started with one output of the size
// asked for, its X window manager and an X display of its own choosing, on
// which it starts Xwayland when the first client connects. weston's runtime
// folder is made for it and removed after, and the display's socket and lock
// file go with weston. Shared by the tests and the benchmark.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct PrivateXwayland {
    pid_t pid = -1;           // Xwayland
    std::string name;         // ":N", empty when the server did not start
    pid_t compositor = -1;    // weston
    std::string runtime_dir;  // weston's XDG_RUNTIME_DIR, made for it (mode 0700) and removed after
};

// The commands of weston and Xwayland that are not on the PATH; empty when
// both are installed.
std::vector<std::string> xwayland_missing();

// weston with one output of the given size, its Xwayland started by the
// first connection to it and weston's window manager up; what went wrong
// goes to `why` (name empty, nothing left running). weston ends with its
// parent process.
PrivateXwayland start_private_xwayland(int width, int height, std::string& why);
// weston, its Xwayland and every other process of its ended and waited for;
// the display's socket and lock file and weston's folder removed. weston
// has the limit to end after SIGTERM, what it started 3 s more, and
// whatever is still running then is killed with SIGKILL. Returns a line
// for each that had to be killed, naming it and its pid; "" when all ended
// as asked.
std::string stop_private_xwayland(PrivateXwayland& server, double limit_seconds = 10);
