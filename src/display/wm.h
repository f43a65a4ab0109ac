// How the window introduces itself to the window manager: name, icon name,
// the delete protocol and the icon. Nothing of this unless the window is the
// program's own.
#pragma once

#include <X11/Xlib.h>

#include "display/surface.h"

void set_wm_properties(Surface& sf);
Pixmap create_icon_pixmap(const Surface& sf);
