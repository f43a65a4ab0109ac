// Start-up, the frame loop and the one way out: start_up runs the fixed
// order of start-up (shared with the tests and the benchmark), frame_step
// is the toolkit's work procedure, one frame per call; an ending signal is
// only recorded and acted on by the main thread; exit_program ends every
// normal run (app/ending). Each takes the program's record.
#pragma once

#include <X11/Intrinsic.h>

#include "animation/playback.h"
#include "app/program.h"

struct StartUp {
    unsigned seed;                         // of the one pseudo-random sequence
    bool animations;                       // read the animation file
    void (*after_step)(const char* step);  // called after each step, or nullptr
    const Clock* clock = nullptr;          // the time playback reads; nullptr: the system's
};
// The time in whole seconds, as the program seeds its sequence.
unsigned seed_from_clock();

// Everything before the main loop: settings and the command line, the
// display and the resources, the check of every value, the tiling plan and
// the composer, the elements, the animation file, the event handlers and
// the window manager's properties.
void start_up(Program& p, int& argc, char** argv, const StartUp& how);

// Registers the frame step, the SIGINT handler and the pipe through which
// the handler wakes the toolkit's loop.
void start_frames(Program& p);
// Makes sure frames come: the frame step is registered again unless it is,
// or a timeout of the frame-rate cap will register it.
void request_frames(Program& p);
// The work procedure; its client data is the Program.
Boolean frame_step(XtPointer program);
