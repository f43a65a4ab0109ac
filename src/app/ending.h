// The one way out of a normal run: the front end's frames closed with the
// last frame left on the window (and kept as the wallpaper where the run
// leaves one) and seen for a moment, everything released, status 0.
// Bounded in time by base/deadline.
#pragma once

#include "app/program.h"

[[noreturn]] void exit_program(Program& p);
