// The test support's own stop of a server it started: SIGTERM, a limit,
// then SIGKILL, and a server that had to be killed named in the failure,
// so that a server deaf to SIGTERM can neither hang the suite nor pass
// unsaid. Seen with a stand-in that blocks SIGTERM from before it starts.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>

#include "support/xvfb.h"
#include "support/xwayland.h"

namespace {

// `sleep` in a process of the test's own, ended by SIGTERM as a server is,
// or deaf to it: blocked in the child from before it starts, so that no
// SIGTERM can come first. Held by a pidfd, to tell once it is reaped that
// it has ended.
struct StandIn {
    pid_t pid = -1;
    int pidfd = -1;

    explicit StandIn(bool deaf_to_term) {
        sigset_t term, before;
        sigemptyset(&term);
        sigaddset(&term, SIGTERM);
        if (deaf_to_term) sigprocmask(SIG_BLOCK, &term, &before);
        pid = fork();
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            execlp("sleep", "sleep", "300", static_cast<char*>(nullptr));
            _exit(127);
        }
        if (deaf_to_term) sigprocmask(SIG_SETMASK, &before, nullptr);
        if (pid > 0) pidfd = int(syscall(SYS_pidfd_open, pid, 0));
    }
    ~StandIn() {
        if (pidfd >= 0) close(pidfd);
    }
    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;

    bool ended() const {
        pollfd readable{pidfd, POLLIN, 0};
        return poll(&readable, 1, 0) == 1;
    }
    std::string killed_after_one_second(const std::string& what) const {
        return what + " (pid " + std::to_string(pid) + ") did not end within 1 s of SIGTERM; killed with SIGKILL";
    }
};

double seconds_to(const std::function<void()>& stop) {
    const auto start = std::chrono::steady_clock::now();
    stop();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One way the support ends a server of its own, with the name it gives it;
// what it says comes back as text.
struct Stopper {
    const char* what;
    std::function<std::string(pid_t, double)> stop;
};

const Stopper stoppers[] = {
    {"Xvfb :7", [](pid_t pid, double limit) {
         PrivateXvfb server{pid, ":7"};
         return stop_private_xvfb(server, limit);
     }},
    {"weston", [](pid_t pid, double limit) {
         PrivateXwayland server;
         server.compositor = pid;
         return stop_private_xwayland(server, limit);
     }},
};

}  // namespace

TEST(ServerStop, OneDeafToTermIsKilledOnceTheLimitHasPassedAndNamed) {
    for (const Stopper& s : stoppers) {
        SCOPED_TRACE(s.what);
        StandIn server(true);
        ASSERT_GE(server.pidfd, 0);
        std::string said;
        const double took = seconds_to([&] { said = s.stop(server.pid, 1); });
        EXPECT_EQ(said, server.killed_after_one_second(s.what));
        EXPECT_GE(took, 1) << "SIGTERM given its time first";
        EXPECT_LT(took, 1 + 20) << "the stop is bounded";
        EXPECT_TRUE(server.ended()) << "gone on return";
    }
}

// A helper of a test's own (a compositor) fails the test itself, as the
// servers of XvfbServer and XWaylandServer do.
TEST(ServerStop, AHelperThatHadToBeKilledFailsTheTest) {
    StandIn helper(true);
    ASSERT_GE(helper.pidfd, 0);
    const std::string said = helper.killed_after_one_second("xcompmgr");
    const double took =
        seconds_to([&] { EXPECT_NONFATAL_FAILURE(stop_helper(helper.pid, "xcompmgr", 1), said); });
    EXPECT_LT(took, 1 + 20) << "the stop is bounded";
    EXPECT_TRUE(helper.ended());
}

TEST(ServerStop, OneThatEndsOnTermIsWaitedForAndNotReported) {
    constexpr double limit = 20;
    for (const Stopper& s : stoppers) {
        SCOPED_TRACE(s.what);
        StandIn server(false);
        ASSERT_GE(server.pidfd, 0);
        std::string said = "not stopped";
        EXPECT_LT(seconds_to([&] { said = s.stop(server.pid, limit); }), limit) << "ended by SIGTERM, not the limit";
        EXPECT_EQ(said, "");
        EXPECT_TRUE(server.ended());
    }
    // Nor a failure of the test's own.
    StandIn helper(false);
    stop_helper(helper.pid, "xcompmgr", limit);
    EXPECT_TRUE(helper.ended());
}

// weston killed leaves its display's lock and socket, which its stop
// removes; a lock made since is another server's, though it holds the same
// pid (numbers wrap within minutes on a busy machine), and stays with its
// socket.
TEST(ServerStop, WestonsDisplayTakenSinceItWasKilledStays) {
    if (std::string missing = xwayland_not_installed(); !missing.empty()) GTEST_SKIP() << missing;
    std::string why;
    PrivateXwayland server = start_private_xwayland(640, 480, why);
    ASSERT_FALSE(server.name.empty()) << why;
    const std::string number = server.name.substr(1);
    const std::string lock = "/tmp/.X" + number + "-lock", socket = "/tmp/.X11-unix/X" + number;
    const std::string held = read_file(lock);
    ASSERT_FALSE(held.empty());
    const int xwayland = int(syscall(SYS_pidfd_open, server.pid, 0));
    ASSERT_GE(xwayland, 0);
    kill(server.compositor, SIGKILL);
    // Xwayland goes with weston's connection.
    EXPECT_TRUE(wait_until([&] { pollfd ended{xwayland, POLLIN, 0}; return poll(&ended, 1, 0) == 1; }, 20));
    close(xwayland);
    // As another server takes over a stale lock: a file of its own.
    unlink(lock.c_str());
    write_file(lock, held);
    write_file(socket, "");
    EXPECT_EQ(stop_private_xwayland(server), "");
    EXPECT_EQ(read_file(lock), held) << "the newer lock is left";
    EXPECT_TRUE(exists(socket)) << "and its display's socket";
    unlink(lock.c_str());
    unlink(socket.c_str());
}
