// An animated root and the compositing manager, which covers the root
// window with its own picture: while one runs the frames go to a desktop
// window instead, as with -desktop, and a compositor that starts or stops
// during the run moves them there or back to the root, in place. It
// takes the X front end's record.
#pragma once

#include "x11/front/record.h"

// After the windows are opened, before the plan: where the run follows
// the compositor, the watch on it, and the desktop window while one runs.
void place_root_frames(XRecord& p);
