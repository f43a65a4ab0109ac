// The frame loop: frame_step, the toolkit's work procedure, composes one
// frame per call and hands it to the way of showing chosen (x11/show/showing);
// what brings the loop back for the next one (the way of showing's events,
// the timer of the cap, the refresh and -wait); the note that an ending
// signal leaves for the main thread; and the frame shown again after an
// exposure. Each takes the program's record.
#pragma once

#include <X11/Intrinsic.h>

#include "app/program.h"

// Chooses what paces the frames and how they reach the window: Present on
// the window drawn in where -vsync asks for it and the server has it, else
// the timer at the window's monitor's refresh; -novsync, frames back to
// back.
void choose_frame_clock(Program& p);
// Registers the frame step, the ending signals' handler, the pipe through
// which the handler wakes the toolkit's loop, and the frames' timer.
void start_frames(Program& p);
// Makes sure frames come: the frame step is registered again unless it is,
// or a timer or Present's event will register it.
void request_frames(Program& p);
// The work procedure; its client data is the Program.
Boolean frame_step(XtPointer program);
// The tests' and the benchmark's way to see a frame through: until the
// frame presented last is shown (nothing without Present).
void wait_until_shown(Program& p);
// After an exposure: the newest frame on the window again.
void show_again(Program& p);
// After a resize, or monitors changed: the pictures, the plans, the
// composers' buffers and the refresh anew.
void plan_again(Program& p);
// After the window drawn in has changed (an animated root that moved to a
// desktop window or back): the frames follow it there, the plan, the
// composer's buffers and the refresh anew, and frames requested.
void follow_window(Program& p);
