// The window drawn in, someone else's or the program's own, may be destroyed
// by another client at any moment: a screensaver daemon done with the window
// it handed over, a user's `xdotool windowclose`, a window manager that
// ends without a save-set and takes its frames with it, a client that
// destroys the program's window the moment it is made. Then nothing is left
// to draw in. Its DestroyNotify, handed in by the event handlers, or an
// error about it that comes before that event is read (a request that named
// the window after it went), is passed on once to the program, which ends;
// any other error is reported as the X library always does. The program's
// own window is watched from its making, before its id is known. The root
// window never goes, and is not watched. A desktop window the frames have
// left for the root may go as it likes: its going is only noted, so that
// the next desktop window is a fresh one.
#pragma once

#include <X11/Intrinsic.h>
#include <X11/Xlib.h>

#include "x11/windows/surface.h"

// What the program does when the window is gone, with the window's id (the
// one it was given, or its own top-level window's); it does not return.
using WindowGone = void (*)(Window window);

// Before any window is made: what the program does when the one watched
// goes.
void watch_windows_with(WindowGone gone);
// Around the making of the program's own window: from the first until the
// second, an error about a window whose id is not known yet is held, and
// is the window's going if it names the window made; the window made is
// watched from then on, before the frames go there.
void begin_own_window();
void watch_own_window(Window top, Window inner);
// An animated root that follows the compositor: a window manager that is
// the compositor too and takes the desktop window along when it ends has
// the compositor's going read first, but an error about the window may be
// read while that event still waits in the queue. Such an error then waits
// until the events read before it have been handled, and is the window's
// going only if the frames are still there.
void defer_window_errors(XtAppContext app);
// From now on the window the surface draws in is the one watched; called
// again whenever the frames move to another window.
void watch_window_drawn_in(const Surface& sf, WindowGone gone);
// The frames leave the program's desktop window for the root: that window
// is no longer watched, and its going is no end.
void leave_window_watched();
// Whether the desktop window left (its top-level window `top`) has gone
// since; asked of the server where nothing has said so yet.
bool left_window_gone(Display* display, Window top);
// A DestroyNotify that the event handlers read.
void note_window_destroyed(Window window);
// A trap of its own around a few requests (the first frame presented, a
// segment attached) hands each error it catches here first: one about the
// window drawn in is its going, as it would be without the trap. True when
// the error was about that window: where its going waits, the trap's
// caller goes on as if nothing was refused.
bool pass_on_window_error(const XErrorEvent& error);
