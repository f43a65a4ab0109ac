// Start-up: start_up runs the fixed order of start-up on the front end
// given (shared with the tests and the benchmark); the frame loop that
// follows is app/frames, and exit_program ends every normal run
// (app/ending). Each takes the program's record.
#pragma once

#include "animation/playback.h"
#include "app/frames.h"
#include "app/program.h"

struct StartUp {
    unsigned seed;    // of the one pseudo-random sequence where -seed gives none
    bool animations;  // read the animation file
    // Called after each step with its name and `step_data`, or nullptr.
    void (*after_step)(const char* step, void* data);
    const Clock* clock = nullptr;  // the time playback reads; nullptr: the system's
    void* step_data = nullptr;
};
// The time in whole seconds, as the program seeds its sequence without -seed.
unsigned seed_from_clock();

// The program's options taken out of the command line (-help and
// -version acted on at once), before a front end is picked.
GivenOptions read_command_line(int& argc, char** argv, const StartUp& how);
// Whether the command line asks for the picture file, which needs no
// display.
bool picture_asked(const GivenOptions& given);

// Everything before the loop: the command line, the front end's display
// and its own settings, the check of every value, then the program's
// record made with them, the front end's windows, plan and way of showing,
// the elements, the animation file, and the window shown. The record is
// never destroyed.
Program& start_up(FrontEnd& front, int& argc, char** argv, const StartUp& how);
// The same, the command line read already.
Program& start_up(FrontEnd& front, GivenOptions& given, int& argc, char** argv, const StartUp& how);
// Once started: the frames, then the front end's loop, for good.
[[noreturn]] void run_frames(Program& p);
