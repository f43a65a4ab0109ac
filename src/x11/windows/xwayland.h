// Asking the X server whether it is XWayland (base/xwayland reads the
// signs: its XWAYLAND extension, the names of its RandR outputs), and a
// wallpaper refused there before any window is made.
#pragma once

#include <X11/Xlib.h>

#include "base/settings.h"
#include "x11/windows/surface.h"

bool server_is_xwayland(Display* d, Window root);

// Once the toolkit is open: a run whose frames would go to the real root
// window of an XWayland says in one line that no wallpaper can be made
// there and ends with status 1, rather than drawing in an ordinary window
// that the Wayland desktop puts over the user's windows, or, with -quit,
// leaving a frame nobody sees and ending as if it had worked.
void refuse_root_on_xwayland(const Surface& sf, const Settings& s);
