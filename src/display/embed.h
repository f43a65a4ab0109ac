// Drawing into a window that someone else made: a screensaver daemon names
// it in XSCREENSAVER_WINDOW (together with -root), or -window-id names it.
// The frames then become that window's background, as in root window mode,
// and the tiling follows the window's size.
#pragma once

#include <X11/Intrinsic.h>

#include "display/surface.h"

// Takes the window over as top_window and canvas_window, or ends the program
// with a message when the text names no window.
void open_embed_window(Surface& sf, const char* text);
void on_embed_configure(Widget widget, XtPointer client_data, XEvent* event, Boolean* continue_dispatch);
