// The processes the benchmark starts: its own case and start-up processes,
// the real binary, and another build's of either, all through the
// harness's one launcher.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <sstream>

#include "bench.h"
#include "harness/launch.h"

std::string self_path() {
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "xprismoire-bench";
    path[n] = 0;
    return path;
}

namespace {

// Everything the child writes on the pipe, until it closes it.
std::string read_all(int fd) {
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, std::size_t(n));
    return text;
}

Results figures_of(const std::string& text) {
    Results results;
    std::istringstream lines(text);
    std::string key;
    double value;
    while (lines >> key >> value) results[key] = value;
    return results;
}

}  // namespace

Results run_bench_mode(const std::vector<std::string>& args, const Server& on, const std::string& binary) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return {};
    Launch what{.binary = binary.empty() ? self_path() : binary, .args = args, .argv0 = "xprismoire-bench",
                .display = on.name, .fds = {{fds[1], 3}}};
    // The exec is timed from the last moment before it, by the same clock.
    what.in_child = [] { setenv("BENCH_EXEC_TIME", std::to_string(wall_seconds()).c_str(), 1); };
    pid_t pid = launch(what);
    close(fds[1]);
    Results results = figures_of(read_all(fds[0]));
    close(fds[0]);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        results.erase("done");
    return results;
}

pid_t spawn_program(const std::vector<std::string>& args, const std::string& display, const std::string& binary) {
    // Where an installed program finds its animation file; the default run
    // reads it at start-up.
    return launch({.binary = binary.empty() ? std::string(XPRISMOIRE_BINARY) : binary, .args = args,
                   .display = display, .workdir = XPRISMOIRE_SOURCE_DIR "/data",
                   .fds = {{Launch::null_fd, 0}, {Launch::null_fd, 1}}});
}

bool still_running(pid_t pid) {
    siginfo_t info{};
    return waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

// One that does not end within a limit of SIGTERM is killed, and that fails.
long end_program(pid_t pid, const Fail& fail) {
    rusage usage{};
    if (std::string trouble = stop_child_process(pid, "the program", 10, &usage); !trouble.empty()) fail(trouble);
    return usage.ru_maxrss;
}

std::optional<bool> program_knows_option(const std::string& program, const std::string& word,
                                         const std::string& display) {
    char err_path[] = "/tmp/xprismoire-bench-asks-XXXXXX";
    int err = mkostemp(err_path, O_CLOEXEC);
    if (err < 0) return std::nullopt;
    unlink(err_path);
    pid_t pid = launch({.binary = program, .args = {word, "-quit", "-geometry", "64x64"}, .display = display,
                        .workdir = XPRISMOIRE_SOURCE_DIR "/data",
                        .fds = {{Launch::null_fd, 0}, {Launch::null_fd, 1}, {err, 2}}});
    // It has read its command line long before it has drawn once; one that
    // has not ended by a generous limit is ended.
    int status = 0;
    pid_t done = 0;
    const double start = wall_seconds();
    while (pid > 0 && (done = waitpid(pid, &status, WNOHANG)) == 0 && wall_seconds() - start < 20) usleep(10000);
    if (pid > 0 && done == 0) static_cast<void>(stop_child_process(pid, "the other build's program", 10));
    lseek(err, 0, SEEK_SET);
    const std::string said = read_all(err);
    close(err);
    const bool could_run = pid > 0 && !(done == pid && WIFEXITED(status) && WEXITSTATUS(status) >= 126);
    if (!could_run) return std::nullopt;
    return said.find("Unknown Parameter : " + word) == std::string::npos;
}
