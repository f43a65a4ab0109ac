#include "harness/private_xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

using Clock = std::chrono::steady_clock;

// Whether the child has ended within the limit; it is reaped if so, and
// what it used goes to `usage` where given.
bool reaped_within(pid_t pid, double limit_seconds, rusage* usage) {
    const auto end = Clock::now() + std::chrono::duration<double>(limit_seconds);
    for (;;) {
        pid_t done = wait4(pid, nullptr, WNOHANG, usage);
        if (done == pid) return true;
        if (done < 0 && errno != EINTR) return false;
        if (Clock::now() >= end) return false;
        usleep(10000);
    }
}

std::string seconds_text(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", seconds);
    return text;
}

// The display number Xvfb writes once it listens, up to the line's end; ""
// if it ends first or has said nothing within a generous limit (a loaded
// machine starts it slowly, a stuck one never).
std::string display_number_from(int fd) {
    const Clock::time_point end = Clock::now() + std::chrono::seconds(60);
    std::string number;
    for (char c = 0; c != '\n';) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        pollfd readable{fd, POLLIN, 0};
        int ready = poll(&readable, 1, int(std::max<long long>(left, 0)));
        if (ready < 0 && errno == EINTR) continue;
        if (ready != 1 || read(fd, &c, 1) != 1) return "";
        if (c != '\n') number += c;
    }
    return number;
}

}  // namespace

PrivateXvfb start_private_xvfb(int width, int height, int depth, const std::vector<std::string>& extra) {
    PrivateXvfb server;
    int fds[2];
    if (pipe(fds) != 0) return server;
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth);
    server.pid = fork();
    if (server.pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        close(fds[0]);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        std::vector<std::string> args = {"Xvfb", "-displayfd", std::to_string(fds[1]),
                                         "-nolisten", "tcp", "-screen", "0", screen, "-nocursor"};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execvp("Xvfb", argv.data());
        _exit(127);
    }
    close(fds[1]);
    std::string number = display_number_from(fds[0]);
    close(fds[0]);
    if (number.empty()) {
        // The caller tells that it did not start; how it was ended adds nothing.
        static_cast<void>(stop_private_xvfb(server));
        return server;
    }
    server.name = ":" + number;
    return server;
}

std::string stop_private_xvfb(PrivateXvfb& server, double limit_seconds) {
    std::string trouble = stop_child_process(server.pid, "Xvfb " + server.name, limit_seconds);
    server.pid = -1;
    server.name.clear();
    return trouble;
}

std::string stop_child_process(pid_t pid, const std::string& what, double limit_seconds, rusage* usage) {
    if (pid <= 0) return "";
    const std::string named = what + " (pid " + std::to_string(pid) + ")";
    pid_t done = wait4(pid, nullptr, WNOHANG, usage);
    if (done == pid) return "";
    // Reaped elsewhere, its number may be another process's by now.
    if (done < 0) return named + " was no child of this process left to end; not signalled";
    kill(pid, SIGTERM);
    if (reaped_within(pid, limit_seconds, usage)) return "";
    kill(pid, SIGKILL);
    std::string trouble =
        named + " did not end within " + seconds_text(limit_seconds) + " s of SIGTERM; killed with SIGKILL";
    // Ended by now but for a process stuck in the kernel, which is left as it is.
    const double after_kill = 5;
    if (!reaped_within(pid, after_kill, usage))
        trouble += ", and it had not ended " + seconds_text(after_kill) + " s after that either";
    return trouble;
}

bool set_monitors(const std::string& display, const std::vector<std::string>& geometries) {
    for (std::size_t k = 0; k < geometries.size(); ++k) {
        std::string command = "DISPLAY=" + display + " xrandr --setmonitor M" + std::to_string(k) + " " +
                              geometries[k] + (k == 0 ? " screen" : " none") + " >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) return false;
    }
    return true;
}
