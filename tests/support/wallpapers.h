// Test support: the desktop's wallpaper as other programs see it, the
// pixmap the root's _XROOTPMAP_ID and ESETROOT_PMAP_ID name and whether its
// keeper still holds it, and the real programs that set it or show it
// (hsetroot, a compositing manager) run on the private server.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

// The pixmap a property of the root window names, if any.
std::optional<Pixmap> root_pixmap(Display* dpy, const char* name);
// Whether the pixmap is still on the server (its keeper not yet released).
bool pixmap_exists(Display* dpy, Pixmap pixmap);
// Clients other than this connection that hold pixmaps: after the runs
// have ended, only kept ones.
int kept_clients_with_pixmaps(Display* dpy);

// Whether a program of that name is on PATH.
bool installed(const char* program);
// hsetroot's solid colour on the root, published as the wallpaper, as a
// user sets one before and after an animated root; false where it failed.
bool set_solid_wallpaper(const std::string& display, const char* colour);

// A compositing manager, xcompmgr unless another command is given, until
// it is stopped or the test ends; it owns the manager's selection once it
// runs.
class Compositor {
public:
    Compositor(const std::string& display, Display* dpy, const std::vector<std::string>& command = {"xcompmgr"});
    ~Compositor() { stop(); }
    Compositor(const Compositor&) = delete;
    Compositor& operator=(const Compositor&) = delete;

    bool runs();
    void stop();

private:
    Display* dpy_;
    std::string name_;  // the command's program, named if it has to be killed
    pid_t pid_ = -1;
};
