// The one way out of a normal run: the composer closed with the last frame
// left on the window, the wallpaper published after -root -quit, a moment
// for the last frame to be seen, everything released, status 0.
#pragma once

#include "app/program.h"

[[noreturn]] void exit_program(Program& p);

// Every ending is bounded: however busy the server still is with a huge
// frame, the program is gone a little under two seconds after it was asked
// to end, with status 0. Made once the frames start; armed by the ending
// signals' handler (it only sets a timer, safe in a handler) and by
// exit_program.
void prepare_ending_deadline();
void start_ending_deadline();
