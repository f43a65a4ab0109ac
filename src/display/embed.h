// Drawing into a window that someone else made: a screensaver daemon names
// it in XSCREENSAVER_WINDOW (together with -root), or -window-id names it.
// The frames then become that window's background, as in root window mode,
// and the tiling follows the window's size (display/events).
#pragma once

#include <X11/Xlib.h>

#include <string>

#include "display/surface.h"

// Takes the window over as top_window and canvas_window, or ends the program
// with a message when the text names no window.
void open_embed_window(Surface& sf, const std::string& text);
// The window's owner may destroy it at any moment, its program having quit:
// then this program has nothing left to draw in, and ends with a message.
[[noreturn]] void embed_window_gone(Window window);
