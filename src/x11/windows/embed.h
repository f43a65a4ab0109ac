// Drawing into a window that someone else made: a screensaver daemon names
// it in XSCREENSAVER_WINDOW (together with -root), or -window-id names it.
// The frames then become that window's background, as in root window mode,
// and the tiling follows the window's size (x11/windows/events).
#pragma once

#include <X11/Xlib.h>

#include <string>

#include "x11/windows/surface.h"

// Takes the window over as top_window and canvas_window, or ends the program
// with a message when the text names no window. Its owner may destroy it at
// any moment (x11/windows/window_watch).
void open_embed_window(Surface& sf, const std::string& text);
