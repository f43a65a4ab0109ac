// Test support: real key presses through the XTest extension, as a user's
// keyboard sends them.
#pragma once

#include <X11/Xlib.h>

// With the pointer over the window, so that the key goes where a user's would.
void press_key(Display* dpy, Window over, KeySym keysym, bool shift = false);
