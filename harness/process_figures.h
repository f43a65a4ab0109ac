// What /proc says of a process while it runs: its name, state, parent and
// CPU time from /proc/PID/stat, and its memory figures from
// /proc/PID/status. Shared by the tests, the benchmark and the XWayland
// harness, which all watch processes of their own from outside.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

struct ProcessStat {
    std::string name;  // the command name, which may hold spaces and parentheses
    char state = 0;    // 'R', 'S', ... 'Z' for one that has ended and is not yet reaped
    pid_t parent = 0;
    unsigned long long utime = 0, stime = 0;  // clock ticks, of all its threads
};

// The fields of /proc/PID/stat; none once the process is gone (or reaped
// while it was being read).
std::optional<ProcessStat> read_process_stat(pid_t pid);
// utime + stime in clock ticks, or -1 once the process is gone.
long long process_cpu_ticks(pid_t pid);
// The same in seconds (clock-tick resolution), or -1.
double process_cpu_seconds(pid_t pid);
// A figure of /proc/PID/status in kB ("VmRSS", "VmHWM", "VmPeak"), or -1
// once the process is gone or where it has no such line.
long process_status_kb(pid_t pid, const char* field);
