// The harness's launcher and its reader of /proc, which the tests and the
// benchmark start and watch their processes with: what the new process is
// given (display, folder, environment, descriptors), the statuses that say
// it could not start, and what /proc says of it while it runs and once it
// has ended.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "harness/launch.h"
#include "harness/private_xvfb.h"
#include "harness/process_figures.h"
#include "support/wait.h"

namespace {

// The launch's standard output and its exit status (128 + signal).
struct Ran {
    std::string out;
    int status = -1;
};

Ran run(Launch what) {
    int fds[2];
    EXPECT_EQ(pipe2(fds, O_CLOEXEC), 0);
    what.fds.push_back({fds[1], 1});
    pid_t pid = launch(what);
    close(fds[1]);
    Ran ran;
    char buffer[256];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) ran.out.append(buffer, std::size_t(n));
    close(fds[0]);
    int raw = 0;
    EXPECT_EQ(waitpid(pid, &raw, 0), pid);
    ran.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return ran;
}

// A shell that says what it was given.
Launch shell(const std::string& script) { return {.binary = "/bin/sh", .args = {"-c", script}}; }

}  // namespace

TEST(Launch, TheNewProcessGetsWhatTheRecordSays) {
    setenv("XPRISMOIRE_LAUNCH_INHERITED", "kept", 1);
    setenv("DISPLAY", ":inherited", 1);
    struct Case {
        const char* name;
        Launch what;
        std::string out;
        int status;
    };
    auto with = [](Launch what, auto change) {
        change(what);
        return what;
    };
    const std::vector<Case> cases = {
        {"display given", with(shell("echo \"$DISPLAY\""), [](Launch& l) { l.display = ":7"; }), ":7\n", 0},
        {"display taken away", with(shell("echo \"${DISPLAY-none}\""), [](Launch& l) { l.display = ""; }),
         "none\n", 0},
        {"display inherited", shell("echo \"$DISPLAY\""), ":inherited\n", 0},
        {"working folder", with(shell("pwd"), [](Launch& l) { l.workdir = "/"; }), "/\n", 0},
        {"environment set and taken away",
         with(shell("echo \"$XPRISMOIRE_LAUNCH_SET ${XPRISMOIRE_LAUNCH_INHERITED-gone}\""),
              [](Launch& l) {
                  l.env = {"XPRISMOIRE_LAUNCH_SET=set"};
                  l.unset = {"XPRISMOIRE_LAUNCH_INHERITED"};
              }),
         "set gone\n", 0},
        {"environment inherited", shell("echo \"$XPRISMOIRE_LAUNCH_INHERITED\""), "kept\n", 0},
        {"argv[0] of its own", with(shell("echo \"$0\""), [](Launch& l) { l.argv0 = "named"; }), "named\n", 0},
        {"standard input from /dev/null",
         with(shell("cat; echo end"), [](Launch& l) { l.fds = {{Launch::null_fd, 0}}; }), "end\n", 0},
        {"the last moment before the exec",
         with(shell("echo \"$XPRISMOIRE_LAUNCH_LAST\""),
              [](Launch& l) { l.in_child = [] { setenv("XPRISMOIRE_LAUNCH_LAST", "last", 1); }; }),
         "last\n", 0},
        {"a folder that cannot be entered", with(shell("pwd"), [](Launch& l) { l.workdir = "/nonexistent"; }), "",
         126},
        {"a binary that cannot be run", {.binary = "/nonexistent/xprismoire"}, "", 127},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ran ran = run(c.what);
        EXPECT_EQ(ran.out, c.out);
        EXPECT_EQ(ran.status, c.status);
    }
}

// A descriptor handed over at its own number survives the exec although
// this process made it close-on-exec, as the benchmark's result pipe is.
TEST(Launch, ADescriptorInItsPlaceIsKept) {
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    int target = fcntl(fds[1], F_DUPFD_CLOEXEC, 9);
    close(fds[1]);
    const std::string script = "echo here >&" + std::to_string(target);
    pid_t pid = launch({.binary = "/bin/sh", .args = {"-c", script}, .fds = {{target, target}}});
    close(target);
    char buffer[16] = {};
    ssize_t n = read(fds[0], buffer, sizeof buffer - 1);
    close(fds[0]);
    EXPECT_EQ(std::string(buffer, n > 0 ? std::size_t(n) : 0), "here\n");
    int raw = 0;
    waitpid(pid, &raw, 0);
}

// A process with a name that holds parentheses and spaces, busy until it
// is ended: its fields, its CPU growing, its end seen as a zombie, then
// nothing once reaped; and the peak RSS of its end.
TEST(ProcessFigures, WhatProcSaysOfAProcessUntilItIsGone) {
    pid_t child = fork();
    if (child == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        prctl(PR_SET_NAME, "a) (b c");
        volatile unsigned long spins = 0;
        for (;;) spins = spins + 1;
    }
    ASSERT_GT(child, 0);
    ASSERT_TRUE(wait_until([&] {
        auto stat = read_process_stat(child);
        return stat && stat->name == "a) (b c";
    }));
    std::optional<ProcessStat> stat = read_process_stat(child);
    ASSERT_TRUE(stat);
    EXPECT_EQ(stat->parent, getpid());
    EXPECT_NE(stat->state, 'Z');
    const long long ticks = process_cpu_ticks(child);
    EXPECT_GE(ticks, 0);
    EXPECT_TRUE(wait_until([&] { return process_cpu_ticks(child) > ticks + 2; }, 60)) << "a busy process's CPU grows";
    EXPECT_GE(process_cpu_seconds(child), 0.02);
    EXPECT_GT(process_status_kb(child, "VmRSS"), 0);
    EXPECT_EQ(process_status_kb(child, "NoSuchFigure"), -1);

    kill(child, SIGKILL);
    EXPECT_TRUE(wait_until([&] {
        auto ended = read_process_stat(child);
        return ended && ended->state == 'Z';
    })) << "ended and not yet reaped: a zombie";
    rusage usage{};
    EXPECT_EQ(stop_child_process(child, "the busy child", 10, &usage), "");
    EXPECT_GT(usage.ru_maxrss, 0) << "what it used comes with its end";
    EXPECT_FALSE(read_process_stat(child));
    EXPECT_EQ(process_cpu_ticks(child), -1);
    EXPECT_EQ(process_cpu_seconds(child), -1);
    EXPECT_EQ(process_status_kb(child, "VmRSS"), -1);
}
