// The program run for real on a private Xvfb: start-up, the one-frame run,
// SIGINT, the help text and refused values.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "base/settings.h"
#include "support/private_xvfb.h"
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
        {{"-line-thickness", "0"}, "xprismoire: -line-thickness 0: the value must be from 1 to 65536\n"},
        {{"-circle-size", "x"}, "xprismoire: -circle-size 0: the value must be from 1 to 65536\n"},
        {{"-lines", "-3"}, "xprismoire: -lines -3: the value must be from 0 to 10000\n"},
        {{"-circles", "99999"}, "xprismoire: -circles 99999: the value must be from 0 to 10000\n"},
        {{"-wait", "-1"}, "xprismoire: -wait -1: the value must be at least 0\n"},
    };
    for (const Case& c : cases) {
        // No display at all: the values are refused before one is opened.
        RunResult run = run_program("", c.args);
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
    Program program(server.name(), {});
    ASSERT_NE(wait_for_canvas(server.connection()), None);
    double sent = program.seconds_since_start();
    program.signal(SIGINT);
    RunResult run = program.wait();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_GE(run.seconds - sent, 1.0);
    EXPECT_LT(run.seconds - sent, 8.0);
}

TEST_F(OnServer, UnknownWordsReportedInOrderWhileRunningOn) {
    Program program(server.name(), {"first", "-lines", "3", "-ROOT", "5"});
    // Frames running: the interrupt handler is in place.
    ASSERT_NE(wait_for_canvas(server.connection()), None);
    ASSERT_TRUE(wait_until([&] { return program.err_so_far().size() >= 90; }));
    EXPECT_EQ(program.err_so_far(),
              "ERROR : Unknown Parameter : first\n"
              "ERROR : Unknown Parameter : -ROOT\n"
              "ERROR : Unknown Parameter : 5\n");
    EXPECT_TRUE(program.running());
    program.signal(SIGINT);
    EXPECT_EQ(program.wait().status, 0);
}

TEST(NoServer, UnknownWordsAreNotReportedWhenTheDisplayCannotBeOpened) {
    // A display number that a private server had a moment ago: free now.
    PrivateXvfb gone = start_private_xvfb(64, 64, 24);
    ASSERT_FALSE(gone.name.empty());
    const std::string name = gone.name;
    stop_private_xvfb(gone);
    RunResult run = run_program(name, {"stray"});
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(run.err.find("Unknown Parameter"), std::string::npos);
    EXPECT_NE(run.err.find(name), std::string::npos) << run.err;
}
