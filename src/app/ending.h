// The one way out of a normal run: the composer closed with the last frame
// left on the window, the wallpaper published after -root -quit, a moment
// for the last frame to be seen, everything released, status 0.
#pragma once

#include "app/program.h"

[[noreturn]] void exit_program(Program& p);
