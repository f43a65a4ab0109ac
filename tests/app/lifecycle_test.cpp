// The program run for real on a private Xvfb: start-up, the one-frame run,
// SIGINT, the help text and refused values.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "base/settings.h"
#include "harness/private_xvfb.h"
#include "support/xvfb.h"

TEST(Help, PrintedExactlyWithoutAnyDisplay) {
    // The program prints the help text as it stands (its every byte is
    // pinned with the option table's tests), wherever -help comes.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-help"}, {"-h"}, {"nonsense", "-lines", "3", "-help", "-size", "0"}}) {
        RunResult run = run_program("", args);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "") << "nothing reported, no display opened";
        EXPECT_EQ(run.out, help_text);
    }
}

TEST(Refusal, UnusableValuesGetOneLineAndStatusTwo) {
    struct Case {
        std::vector<std::string> args;
        std::string line;
    };
    const std::vector<Case> cases = {
        {{"-size", "0"}, "xprismoire: -size 0: the value must be from 1 to 12443\n"},
        {{"-size", "20000"}, "xprismoire: -size 20000: the value must be from 1 to 12443\n"},
        {{"-size", "abc"}, "xprismoire: -size abc: the value must be from 1 to 12443\n"},
        {{"-size"}, "xprismoire: -size with no value: the value must be from 1 to 12443\n"},
        {{"-line-thickness", "0"}, "xprismoire: -line-thickness 0: the value must be from 1 to 65536\n"},
        {{"-circle-size", "x"}, "xprismoire: -circle-size x: the value must be from 1 to 65536\n"},
        {{"-lines", "-3"}, "xprismoire: -lines -3: the value must be from 0 to 10000\n"},
        {{"-lines", "1e3"}, "xprismoire: -lines 1e3: the value must be from 0 to 10000\n"},
        {{"-circles", "99999"}, "xprismoire: -circles 99999: the value must be from 0 to 10000\n"},
        {{"-wait", "-1"}, "xprismoire: -wait -1: the value must be at least 0\n"},
    };
    // The values are checked once the resources are read too, so with a
    // display; nothing is drawn and no window appears.
    XvfbServer server(320, 240);
    for (const Case& c : cases) {
        RunResult run = run_program(server.name(), c.args);
        EXPECT_EQ(run.status, 2) << c.line;
        EXPECT_EQ(run.err, c.line);
    }
}

class OnServer : public testing::Test {
protected:
    XvfbServer server{800, 600};
};

TEST_F(OnServer, QuitEndsAboutOneSecondAfterItsFrame) {
    struct Case {
        std::vector<std::string> args;
        double at_least;
    };
    for (const Case& c : std::vector<Case>{{{"-quit"}, 1.0}, {{"-quit", "-wait", "500000"}, 1.5}}) {
        RunResult run = run_program(server.name(), c.args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_GE(run.seconds, c.at_least);
        EXPECT_LT(run.seconds, c.at_least + 8);
    }
}

TEST_F(OnServer, InterruptShowsOneMoreFrameAndEndsASecondLater) {
    ProgramRun program(server.name(), {});
    ASSERT_NE(wait_for_canvas(server.connection()), None);
    double sent = program.seconds_since_start();
    RunResult run = end_with_sigint(program);
    EXPECT_GE(run.seconds - sent, 1.0);
    EXPECT_LT(run.seconds - sent, 8.0);
}

TEST_F(OnServer, UnknownWordsReportedInOrderWhileRunningOn) {
    ProgramRun program(server.name(), {"first", "-lines", "3", "-ROOT", "5"});
    // Frames running: the interrupt handler is in place.
    ASSERT_NE(wait_for_canvas(server.connection()), None);
    ASSERT_TRUE(wait_until([&] { return program.err_so_far().size() >= 90; }));
    EXPECT_EQ(program.err_so_far(),
              "ERROR : Unknown Parameter : first\n"
              "ERROR : Unknown Parameter : -ROOT\n"
              "ERROR : Unknown Parameter : 5\n");
    EXPECT_TRUE(program.running());
    end_with_sigint(program);
}

namespace {

// A display number that no server has and none will take while the test
// runs: its lock file, which servers look for before they take a number,
// is held here, and there is no socket.
struct HeldDisplayNumber {
    std::string name, lock;
    HeldDisplayNumber() {
        for (int n = 1000; n < 2000 && name.empty(); ++n) {
            char path[64], socket[64], display[16];
            std::snprintf(path, sizeof path, "/tmp/.X%d-lock", n);
            std::snprintf(socket, sizeof socket, "/tmp/.X11-unix/X%d", n);
            std::snprintf(display, sizeof display, ":%d", n);
            if (access(socket, F_OK) == 0) continue;
            int fd = open(path, O_CREAT | O_EXCL | O_WRONLY, 0644);
            if (fd < 0) continue;
            close(fd);
            lock = path;
            name = display;
        }
    }
    ~HeldDisplayNumber() {
        if (!lock.empty()) unlink(lock.c_str());
    }
};

}  // namespace

TEST(NoServer, UnknownWordsAreNotReportedWhenTheDisplayCannotBeOpened) {
    HeldDisplayNumber held;
    ASSERT_FALSE(held.name.empty());
    const std::string name = held.name;
    RunResult run = run_program(name, {"stray"});
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(run.err.find("Unknown Parameter"), std::string::npos);
    EXPECT_NE(run.err.find(name), std::string::npos) << run.err;
}

// A display that does not open is said in one line of the program's,
// naming the display tried (as the toolkit takes it: -display, any
// abbreviation of it, a display resource of -xrm, else DISPLAY) or that
// none was named; status 1.
TEST(NoServer, TheDisplayTriedIsNamedInOneLine) {
    HeldDisplayNumber held;
    ASSERT_FALSE(held.name.empty());
    const std::string line = "xprismoire: cannot open display " + held.name + "\n";
    struct Case {
        std::string display;  // "" for no DISPLAY
        std::vector<std::string> args;
        std::vector<std::string> env;
        std::string err;
    };
    const std::vector<Case> cases = {
        {"", {}, {}, "xprismoire: cannot open a display: DISPLAY is unset; name one with -display or DISPLAY\n"},
        {"", {}, {"DISPLAY="},
         "xprismoire: cannot open a display: DISPLAY is empty; name one with -display or DISPLAY\n"},
        {held.name, {"stray"}, {}, line},
        {"", {"-display", held.name}, {}, line},
        {"", {"-d", held.name, "-size", "0"}, {}, line},
        {"", {"-xrm", "*display: " + held.name}, {}, line},
        {held.name + "\n2", {}, {}, "xprismoire: cannot open display " + held.name + "\\n2\n"},
    };
    for (const Case& c : cases) {
        RunResult run = run_program(c.display, c.args, 20, "", c.env);
        EXPECT_EQ(run.status, 1) << c.err;
        EXPECT_EQ(run.err, c.err);
    }
}

namespace {

// An authority file with one cookie, as xauth writes it: a server started
// with it refuses every client that does not send the cookie.
void write_cookie_file(const std::string& path) {
    auto field = [](const std::string& bytes) {
        return std::string{char(bytes.size() >> 8), char(bytes.size() & 0xff)} + bytes;
    };
    std::string entry = std::string{'\x01', '\x00'} + field("") + field("") + field("MIT-MAGIC-COOKIE-1") +
                        field(std::string(16, '\x5a'));
    write_file(path, entry);
}

}  // namespace

// The server's refusal is written by the X library's connection (XCB)
// itself, straight to standard error; the program's line comes last.
TEST(Refusal, AConnectionTheServerRefusesEndsWithTheProgramsLine) {
    const std::string cookies = temp_dir("refusing-server") + "/cookies";
    write_cookie_file(cookies);
    PrivateXvfb server = start_private_xvfb(320, 240, 24, {"-auth", cookies});
    ASSERT_FALSE(server.name.empty());
    const std::string line = "xprismoire: cannot open display " + server.name + "\n";
    RunResult run = run_program(server.name, {"-quit"}, 20, "", {"XAUTHORITY=/nonexistent"});
    fail_if_killed(stop_private_xvfb(server));
    EXPECT_EQ(run.status, 1);
    ASSERT_GE(run.err.size(), line.size()) << run.err;
    EXPECT_EQ(run.err.substr(run.err.size() - line.size()), line) << run.err;
    EXPECT_NE(run.err.find("Authorization required"), std::string::npos) << "the server's own reason: " << run.err;
    EXPECT_EQ(run.err.find("Error:"), std::string::npos) << "no report of the toolkit's: " << run.err;
}
