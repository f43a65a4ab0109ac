// The one way out of a normal run: the composer closed with the last frame
// left on the window, the wallpaper published where the run drew on the
// root or on the desktop window that stands in for it, a moment for the
// last frame to be seen, everything released, status 0.
#pragma once

#include <X11/Xlib.h>

#include "app/program.h"

[[noreturn]] void exit_program(Program& p);

// Every ending is bounded: however busy the server still is with a huge
// frame, the program is gone a little under two seconds after it was asked
// to end, with status 0; an ending that owed the root its wallpaper and had
// not kept it by then says so, with status 1. Made once the frames start;
// armed by the ending signals' handler (it only sets a timer, safe in a
// handler) and by exit_program, which is what asking for the end means.
void prepare_ending_deadline();
void start_ending_deadline();

// Where the frames go is settled, at start-up and whenever they move to
// another window: that window is watched for its going, and the ending
// knows whether it owes the root its wallpaper.
void prepare_ending(const Program& p);
// The window drawn in destroyed by another client. Once the end was asked
// for, as a screensaver daemon's unblank sends SIGTERM and destroys its
// window in the same moment, this is that end: status 0, nothing said.
// Otherwise one line and status 1. What is left is the server's to release
// when the connection goes.
[[noreturn]] void end_for_window_gone(Window window);
