// The one monotonic clock that the frames' moments, the waits for the
// server and the composers' measures are read from, in seconds, and the
// same moments as the timers and sleeps of the system take them.
#pragma once

#include <ctime>

double monotonic_seconds();
// A moment in seconds of that clock (not negative), as a timespec.
timespec timespec_of(double seconds);
