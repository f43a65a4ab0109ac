/*
 * Runs Xvfb as a child process and learns its display number through a pipe. The parent blocks
 * until a newline arrives or the pipe closes, and an empty name then means failure. Monitors are
 * set afterwards, by display name, through a shell command.
 */
#include "harness/private_xvfb.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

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
    // Unless the parent closes its copy of the write end, the read below would never meet end of
    // file when the child dies before writing.
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) {
        stop_private_xvfb(server);
        return server;
    }
    server.name = ":" + number;
    return server;
}

// A pid of -1, from a failed fork or an earlier stop, must not reach kill, which would take it as
// every process it may signal.
void stop_private_xvfb(PrivateXvfb& server) {
    if (server.pid > 0) {
        kill(server.pid, SIGTERM);
        waitpid(server.pid, nullptr, 0);
    }
    server.pid = -1;
    server.name.clear();
}

bool set_monitors(const std::string& display, const std::vector<std::string>& geometries) {
    for (std::size_t k = 0; k < geometries.size(); ++k) {
        std::string command = "DISPLAY=" + display + " xrandr --setmonitor M" + std::to_string(k) + " " +
                              geometries[k] + (k == 0 ? " screen" : " none") + " >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) return false;
    }
    return true;
}
