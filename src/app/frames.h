// The frame loop: frame_step, the toolkit's work procedure, composes one
// frame per call and shows it, through Present at a refresh or on the
// window at once; what brings the loop back for the next one (Present's
// events, the timer of the cap, the refresh and -wait); the note that
// SIGINT leaves for the main thread; and the frame shown again after an
// exposure. Each takes the program's record.
#pragma once

#include <X11/Intrinsic.h>

#include "app/program.h"

// Chooses what paces the frames: Present on the window drawn in where
// -vsync asks for it and the server has it, else the timer at the window's
// monitor's refresh; -novsync, frames back to back.
void choose_frame_clock(Program& p);
// Registers the frame step, the SIGINT handler, the pipe through which
// the handler wakes the toolkit's loop, and the frames' timer.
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
// Where the pictures go for the window as it is: one per monitor on the
// root and the desktop window where there are several, else one.
void plan_pictures(Program& p);
// What the composers are made for: frames paced by a cap, a pause or the
// refresh of a window small enough to be composed on one thread.
ComposerSetup composer_setup(const Program& p);
// The tilings and composers of the pictures beyond the first, once the
// first's composer is chosen.
void make_pictures(Program& p);
// After a resize, or monitors changed: the pictures, the plans, the
// composers' buffers and the refresh anew.
void plan_again(Program& p);
// After the window drawn in has changed (an animated root that moved to a
// desktop window or back): Present on the new window, the plan, the
// composer's buffers and the refresh anew, and frames requested.
void follow_window(Program& p);
