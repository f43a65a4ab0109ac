// The frame loop: frame_step, the front end's idle step, composes one frame
// per call and hands it to the front end to show; what brings the loop
// back for the next one (the front end's word that frames may be due, the
// timer of the cap, the refresh and -wait); and the note that an ending
// signal leaves for the main thread. Each takes the program's record.
#pragma once

#include "app/program.h"

// What the front end tells the loop: frames wanted, keys, the close
// request, the timer.
LoopHooks loop_hooks(Program& p);
// Registers the frame step, the ending signals' handler, the pipe through
// which the handler wakes the front end's loop, and the frames' timer.
void start_frames(Program& p);
// Makes sure frames come: the frame step is registered again unless it is,
// or a timer or the front end's word will register it.
void request_frames(Program& p);
// The idle step; its data is the Program. True once it is off the loop
// until something brings it back.
bool frame_step(void* program);
