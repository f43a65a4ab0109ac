// xprismoire-bench: measures the program's own frame step on a private Xvfb
// and sets it against what the server can do with the same requests.
//
// The driver (main.cpp) starts the server and runs every case in a fresh
// process of this same binary (case.cpp), so that the program's module-level
// state and its toolkit connection start anew for each case; the case
// process reports its figures back as "key value" lines on a pipe.
#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "harness/private_xvfb.h"

// Clocks, in seconds.
double wall_seconds();     // CLOCK_MONOTONIC
double own_cpu_seconds();  // CPU time of this process
// utime + stime of any process, from /proc/PID/stat (clock-tick resolution).
double process_cpu_seconds(pid_t pid);

// A private Xvfb on a display number of its own choosing (-displayfd), no TCP.
using Server = PrivateXvfb;
Server start_server(int width, int height);
void stop_server(Server& server);

// The figures of one case process.
using Results = std::map<std::string, double>;

struct BenchCase {
    std::string name;
    int width, height;
    std::vector<std::string> options;  // the program's own options
    int frames;                        // measured frames of the full run
    bool exposures;                    // also compare the copies' graphics exposures on and off
};

// Bytes sent on a connection, counted from now on (bytes.cpp).
extern long bench_bytes_sent;
struct _XDisplay;
void count_bytes_sent(_XDisplay* dpy);

// Case process entry: argv after "--run-case".
int run_case_process(int argc, char** argv);
// Start-up steps process entry: argv after "--startup-steps" (program options).
int run_startup_process(int argc, char** argv);

// The real binary on the benchmark's server (main.cpp): started with these
// options, ended with SIGTERM; end_program returns its peak RSS in kB.
pid_t spawn_program(const std::vector<std::string>& args);
long end_program(pid_t pid);

// The frame pacing of the real binary, seen from outside (pacing.cpp): prints
// its tables, saves the -fps readout's corner in picture_dir (not in a smoke
// run) and reports what did not work through fail.
void run_pacing(_XDisplay* dpy, pid_t server_pid, bool smoke, const std::string& picture_dir,
                const std::function<void(const std::string&)>& fail);
