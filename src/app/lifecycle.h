// Start-up: start_up runs the fixed order of start-up (shared with the
// tests and the benchmark); the frame loop that follows is app/frames, and
// exit_program ends every normal run (app/ending). Each takes the
// program's record.
#pragma once

#include <X11/Intrinsic.h>

#include "animation/playback.h"
#include "app/frames.h"
#include "app/program.h"

struct StartUp {
    unsigned seed;                         // of the one pseudo-random sequence where -seed gives none
    bool animations;                       // read the animation file
    // Called after each step with the display (nullptr before it is
    // open), or nullptr.
    void (*after_step)(const char* step, Display* display);
    const Clock* clock = nullptr;          // the time playback reads; nullptr: the system's
};
// The time in whole seconds, as the program seeds its sequence without -seed.
unsigned seed_from_clock();

// Everything before the main loop: settings and the command line, the
// display and the resources, the check of every value, then the program's
// record made with them, the tiling plan and the composer, the elements,
// the animation file, the event handlers and the window manager's
// properties. The record is never destroyed.
Program& start_up(int& argc, char** argv, const StartUp& how);
