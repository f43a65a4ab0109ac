// Starting a program in a process of its own, as the tests and the
// benchmark start the real binary (and the benchmark itself): its
// arguments, display, working folder, environment and file descriptors
// said once, in one record. Ending it is stop_child_process's
// (private_xvfb.h).
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct Launch {
    std::string binary{};             // run as given, no PATH search
    std::vector<std::string> args{};  // after argv[0]
    std::string argv0{};              // "": the binary
    // The DISPLAY it gets: nullopt keeps this process's, "" takes it away.
    std::optional<std::string> display{};
    std::string workdir{};            // "": this process's
    std::vector<std::string> env{};   // NAME=VALUE, set after `unset`
    std::vector<std::string> unset{};
    // Descriptors of the new process (second) taken from this one's
    // (first), or from /dev/null where first is `null_fd`. Those not named
    // are inherited, but for this process's close-on-exec ones.
    std::vector<std::pair<int, int>> fds{};
    // Runs in the new process just before the exec (a limit, a filter, a
    // clock read at the last moment).
    std::function<void()> in_child{};
    static constexpr int null_fd = -1;
};

// The new process's number, or -1 if it could not be made. A working
// folder that cannot be entered ends it with status 126, a binary that
// cannot be run with 127.
pid_t launch(const Launch& what);
