// How the window introduces itself to the window manager: name, icon name,
// the delete protocol and the icon. Nothing of this in root window mode.
#pragma once

#include <X11/Xlib.h>

extern Atom wm_protocols_atom;
extern Atom wm_delete_window_atom;
extern Pixmap icon_pixmap;

void set_wm_properties();
Pixmap create_icon_pixmap();
