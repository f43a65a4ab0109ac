// Test support: the desktop's wallpaper as other programs see it, the
// pixmap the root's _XROOTPMAP_ID and ESETROOT_PMAP_ID name and whether its
// keeper still holds it, and the real program that sets it (hsetroot) run
// on the private server.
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
// The command's process on the private server: the test's child, ended
// with the test should the test end first.
pid_t start_on(const std::string& display, const std::vector<std::string>& command);
// hsetroot's solid colour on the root, published as the wallpaper, as a
// user sets one before and after an animated root; false where it failed.
bool set_solid_wallpaper(const std::string& display, const char* colour);
