// The clocks and the benchmark's private servers.
#include <time.h>

#include "bench.h"

// The two parts of the time become one number: 2 s and 500000000 ns give 2.5.
static double seconds_of(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Counted from an arbitrary start, so only differences between two readings mean anything.
double wall_seconds() { return seconds_of(CLOCK_MONOTONIC); }
double own_cpu_seconds() { return seconds_of(CLOCK_PROCESS_CPUTIME_ID); }

Server start_server(int width, int height, const std::vector<std::string>& extra) {
    return start_private_xvfb(width, height, 24, extra);
}

void stop_server(Server& server, const Fail& fail) {
    // The stop also resets the record, so a second call finds no pid and reports nothing.
    if (std::string trouble = stop_private_xvfb(server); !trouble.empty()) fail(trouble);
}
