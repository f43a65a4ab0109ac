// What keeps the X front end's record up with the window drawn in: an
// exposure, a resize or monitors changed, another window drawn in, and
// the window's going.
#pragma once

#include "x11/front/record.h"

// Where the frames go is settled, at start-up and whenever they move to
// another window: that window is watched for its going, and the ending
// knows whether it owes the root its wallpaper.
void prepare_ending(XRecord& x);
// After an exposure: the newest frame on the window again.
void show_again(XRecord& x);
// After a resize, or monitors changed: the pictures, the plans, the
// composers' buffers and the refresh anew.
void plan_again(XRecord& x);
// After the window drawn in has changed (an animated root that moved to a
// desktop window or back): the frames follow it there, the plan, the
// composer's buffers and the refresh anew, and frames wanted.
void follow_window(XRecord& x);
// The window drawn in destroyed by another client. Once the end was asked
// for, as a screensaver daemon's unblank sends SIGTERM and destroys its
// window in the same moment, this is that end: status 0, nothing said.
// Otherwise one line and status 1. What is left is the server's to release
// when the connection goes.
[[noreturn]] void end_for_window_gone(Window window);
