// The window drawn in, someone else's or the program's own, may be destroyed
// by another client at any moment: a screensaver daemon done with the window
// it handed over, a user's `xdotool windowclose`. Then nothing is left to
// draw in. Its DestroyNotify, handed in by the event handlers, or an error
// about it that comes before that event is read (a request that named the
// window after it went), is passed on once to the program, which ends; any
// other error is reported as the X library always does. The root window
// never goes, and is not watched.
#pragma once

#include <X11/Xlib.h>

#include "display/surface.h"

// What the program does when the window is gone, with the window's id (the
// one it was given, or its own top-level window's); it does not return.
using WindowGone = void (*)(Window window);

// From now on the window the surface draws in is the one watched; called
// again whenever the frames move to another window.
void watch_window_drawn_in(const Surface& sf, WindowGone gone);
// A DestroyNotify that the event handlers read.
void note_window_destroyed(Window window);
// A trap of its own around a few requests (the first frame presented, a
// segment attached) hands each error it catches here first: one about the
// window drawn in is its going, as it would be without the trap.
void pass_on_window_error(const XErrorEvent& error);
