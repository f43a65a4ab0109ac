// How the window introduces itself to the window manager: name, icon name,
// the delete protocol and the icon. Nothing of this unless the window is the
// program's own.
#pragma once

#include <X11/Xlib.h>

#include "x11/windows/surface.h"

// Name (the -title when one is given, else XPrismoire), icon name, the
// delete protocol, the hints with the icon, the extended names and the
// process id, and for a desktop window (-desktop, or -root under a
// compositing manager) its type and states; all before the window is first
// mapped.
void set_wm_properties(Surface& sf);
// Maps the program's own window, which start-up keeps unmapped until its
// properties are set.
void show_window(const Surface& sf);
Pixmap create_icon_pixmap(const Surface& sf);
