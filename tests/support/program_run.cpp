// gtest first, as everywhere in the suite.
#include <gtest/gtest.h>

#include "support/program_run.h"
#include "support/files.h"
#include "support/wait.h"
#include "harness/launch.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace {

// A program ended by SIGKILL, signal 9, gives 137, as a shell would report it.
int decode_status(int raw) {
    if (WIFEXITED(raw)) return WEXITSTATUS(raw);
    if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
    return -1;
}

}  // namespace

ProgramRun::ProgramRun(const std::string& display, const std::vector<std::string>& args,
                 const std::string& workdir, const std::vector<std::string>& env, const std::string& binary,
                 const std::function<void()>& in_child) {
    out_path_ = scratch_path("out");
    err_path_ = scratch_path("err");
    started_ = std::chrono::steady_clock::now();
    // The files are close-on-exec, so the program gets them only as its descriptors 1 and 2,
    // through the launch's list.
    const int out = open(out_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int err = open(err_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // XSCREENSAVER_WINDOW is taken out so that a value in the tests' own environment does not
    // reach the program. Standard input is /dev/null.
    Launch what{.binary = binary, .display = display, .workdir = workdir, .env = env,
                .unset = {"XSCREENSAVER_WINDOW"}, .fds = {{Launch::null_fd, 0}, {out, 1}, {err, 2}},
                .in_child = in_child};
    // A run that names no animation file and has no folder of its own
    // gets an empty one, so that a file installed on this machine never
    // changes what a test sees. A later -animation-file still wins.
    bool names_file = std::find(args.begin(), args.end(), "-animation-file") != args.end();
    if (!names_file && workdir.empty())
        what.args = {"-animation-file", XPRISMOIRE_SOURCE_DIR "/tests/support/no-animations.dat"};
    what.args.insert(what.args.end(), args.begin(), args.end());
    pid_ = launch(what);
    // The child has its own copies by now; the test reads the output back by path.
    close(out);
    close(err);
}

// A run that nobody waited for is killed and reaped here, so no process or zombie outlives the
// object. With a result stored the child is already reaped, and its pid must not be used.
ProgramRun::~ProgramRun() {
    if (!result_ && pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    unlink(out_path_.c_str());
    unlink(err_path_.c_str());
}

void ProgramRun::signal(int sig) {
    // Once waited for, its number may be another process's: another suite's
    // server, on a machine whose numbers wrap within minutes.
    if (!result_ && pid_ > 0) kill(pid_, sig);
}

// Besides answering, this reaps the program when it has ended and stores the result, which can be
// had from waitpid only once. Later calls answer from the stored result.
bool ProgramRun::running() {
    if (result_) return false;
    int raw;
    pid_t done = waitpid(pid_, &raw, WNOHANG);
    // waitpid gives 0 while the child still runs.
    if (done != pid_) return true;
    // The output is read only after the end, so it holds all that the program itself wrote.
    result_ = RunResult{decode_status(raw), read_file(out_path_), read_file(err_path_),
                        seconds_since_start()};
    return false;
}

// Polls running(), which fills result_ at the end; a second call returns the same result at once.
// Past the limit the program is killed and the status is -1, not 137, so that an overrun differs
// from a program killed by someone else.
RunResult ProgramRun::wait(double limit_seconds) {
    if (!wait_until([this] { return !running(); }, limit_seconds)) {
        kill(pid_, SIGKILL);
        int raw;
        waitpid(pid_, &raw, 0);
        result_ = RunResult{-1, read_file(out_path_), read_file(err_path_), seconds_since_start()};
        ADD_FAILURE() << "the program did not end within " << limit_seconds << " s";
    }
    return *result_;
}

// Read while the program may still run, this lacks whatever it holds in its own buffers.
std::string ProgramRun::out_so_far() const { return read_file(out_path_); }
std::string ProgramRun::err_so_far() const { return read_file(err_path_); }

double ProgramRun::seconds_since_start() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
}

RunResult run_program(const std::string& display, const std::vector<std::string>& args,
                      double limit_seconds, const std::string& workdir,
                      const std::vector<std::string>& env) {
    ProgramRun program(display, args, workdir, env);
    // The result is a copy, so it stays good after the run's destructor has removed the output
    // files.
    return program.wait(limit_seconds);
}

// A program that had already ended by itself gets no harm from the signal, and its own status is
// judged. One that overruns fails the test twice: in wait(), and here for its status of -1.
RunResult end_with_sigint(ProgramRun& program, double limit_seconds, std::source_location where) {
    program.signal(SIGINT);
    RunResult run = program.wait(limit_seconds);
    if (run.status != 0)
        ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()))
            << "ended with status " << run.status << " after SIGINT, not 0: " << run.err;
    return run;
}
