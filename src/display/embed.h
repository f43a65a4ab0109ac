// Drawing into a window that someone else made: a screensaver daemon names
// it in XSCREENSAVER_WINDOW (together with -root), or -window-id names it.
// The frames then become that window's background, as in root window mode,
// and the tiling follows the window's size.
#pragma once

#include <X11/Intrinsic.h>
#include <X11/Xlib.h>

#include "app/settings.h"

extern Window embed_window;  // None unless drawing into such a window

// A window id as daemons write it: decimal or 0x hexadecimal, the whole text.
bool parse_window_id(const char* text, Window* out);
// The text naming the window to draw in, or nullptr: -window-id first, then
// the daemon's variable, which counts only with -root.
const char* embed_request(const Settings& s, const char* environment_value);

// Takes the window over as top_window and canvas_window, or ends the program
// with a message when the text names no window.
void open_embed_window(const char* text);
void on_embed_configure(Widget widget, XtPointer client_data, XEvent* event, Boolean* continue_dispatch);
