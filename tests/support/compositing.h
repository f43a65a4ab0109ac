// Test support: a compositing manager on the test's private server
// (xcompmgr or picom, from Debian), and what the tests read of the screen
// it shows:
// whether the root's picture moves, and whether a wallpaper is published.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <string>
#include <vector>

// A compositing manager, xcompmgr unless another command is given, until
// it is stopped or the test ends; it owns the manager's selection once it
// runs.
class Compositor {
public:
    Compositor(const std::string& display, Display* dpy, const std::vector<std::string>& command = {"xcompmgr"});
    ~Compositor() { stop(); }
    Compositor(const Compositor&) = delete;
    Compositor& operator=(const Compositor&) = delete;

    // Waits until it owns the selection.
    bool runs();
    void stop();

private:
    Display* dpy_;
    std::string name_;  // the command's program, named if it has to be killed
    pid_t pid_ = -1;
};

// Whether the root window's picture changes within the limit: frames
// shown there, or by the compositor.
bool screen_moves(Display* dpy, double limit_seconds = 10);
// Whether the root names a wallpaper pixmap (_XROOTPMAP_ID).
bool has_root_pixmap(Display* dpy);
