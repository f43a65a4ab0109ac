// Test support: the built program run as a child process, its output
// captured in files and its status read from outside, and its memory
// figures read from /proc while it runs.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <source_location>
#include <string>
#include <vector>

// The memory figures read from /proc while it runs (process_status_kb).
#include "harness/process_figures.h"

struct RunResult {
    int status = -1;  // exit status, or 128 + signal
    std::string out, err;
    double seconds = 0;
};

// A run of the built program in a process of its own, observed from outside.
class ProgramRun {
public:
    // Starts the built program (or another build of it) with these
    // arguments on the given display ("" for no DISPLAY at all), in the
    // given working directory.
    // `in_child`, where given, runs in the new process just before the
    // program is started (a limit or a filter that the program inherits).
    ProgramRun(const std::string& display, const std::vector<std::string>& args,
            const std::string& workdir = "", const std::vector<std::string>& env = {},
            const std::string& binary = XPRISMOIRE_BINARY, const std::function<void()>& in_child = {});
    ~ProgramRun();
    pid_t pid() const { return pid_; }
    void signal(int sig);
    bool running();
    // Waits for the end; kills the program and fails the status if it takes
    // longer than the limit.
    RunResult wait(double limit_seconds = 20);
    std::string out_so_far() const;
    std::string err_so_far() const;
    double seconds_since_start() const;

private:
    pid_t pid_ = -1;
    std::string out_path_, err_path_;
    std::chrono::steady_clock::time_point started_;
    std::optional<RunResult> result_;
};

// Runs to the end: convenience for short runs.
RunResult run_program(const std::string& display, const std::vector<std::string>& args,
                      double limit_seconds = 20, const std::string& workdir = "",
                      const std::vector<std::string>& env = {});

// The usual end of a run that the test has done with: SIGINT, then the
// wait; a status other than 0 fails the test at the caller's line, with
// what the program said on standard error. The run as it ended.
RunResult end_with_sigint(ProgramRun& program, double limit_seconds = 20,
                          std::source_location where = std::source_location::current());
