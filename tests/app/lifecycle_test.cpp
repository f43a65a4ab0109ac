// The program run for real on a private Xvfb: start-up, the one-frame run,
// SIGINT, the help text and refused values.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "support/private_xvfb.h"
#include "support/xvfb.h"

namespace {

const char* const expected_summary =
    "You can use all of the standard X-Toolkit options.\n"
    "(x) is default value.\n"
    "-display [displayname]\n"
    "                This option specifies the name of the X server to use.\n"
    "-geometry [geometry]\n"
    "                This option specifies the placement of the window\n"
    "                on the screen.\n"
    "-background [color], -bg [color]\n"
    "                This option specifies the background color.\n"
    "-h, -help       Output this message.\n"
    "-root           Draw a prismoire on the root window.\n"
    "-noroot         Open a new window and draw a prismoire on it. (Default)\n"
    "-quit           Draw a prismoire once and quit.\n"
    "-noquit         Draw a prismoire and repeat it. (Default)\n"
    "-lines [x]      This option specifies the number of lines to draw.\n"
    "                (Default value is 50)\n"
    "-circles [x]    This option specifies the number of circles to draw.\n"
    "                (Default value is 20)\n"
    "-line-thickness [x]\n"
    "                This option specifies the maximum thickness of lines.\n"
    "                (Default value is 5)\n"
    "-circle-size [x]\n"
    "                This option specifies the maximum size of circles.\n"
    "                (Default value is 10)\n"
    "-size [x]       This option specifies the size of the center of\n"
    "                a prismoire. (80)\n"
    "-speed [x]      This option specifies the speed of the rotation. (128)\n"
    "-change [x]     This option specifies the speed of the change. (1000)\n"
    "-wait [x]       This option specifies the wait. (0)\n"
    "-animation-file [filename]\n"
    "                This option specifies the filename for the animation.\n"
    "                (animation.dat)\n";

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

}  // namespace

TEST(Help, PrintedExactlyWithoutAnyDisplay) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-help"}, {"-h"}, {"nonsense", "-lines", "3", "-help", "-size", "0"}}) {
        RunResult run = run_program("", args);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "") << "nothing reported, no display opened";
        std::vector<std::string> lines = lines_of(run.out);
        ASSERT_GE(lines.size(), 12u);
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 5),
                  (std::vector<std::string>{"", "XPrismoire-2.0.1", "", "XPrismoire - a kaleidoscope for X", ""}));
        EXPECT_FALSE(lines[5].empty());
        EXPECT_FALSE(lines[6].empty());
        EXPECT_EQ(lines[7], "");
        size_t summary = run.out.find(expected_summary);
        ASSERT_NE(summary, std::string::npos);
        std::string after = run.out.substr(summary + std::string(expected_summary).size());
        // An empty line, the notice, an empty line: the text ends with two line breaks.
        ASSERT_GE(after.size(), 3u);
        EXPECT_EQ(after.front(), '\n');
        EXPECT_EQ(after.substr(after.size() - 2), "\n\n");
        EXPECT_NE(after.substr(1, after.size() - 3).find_first_not_of('\n'), std::string::npos);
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
