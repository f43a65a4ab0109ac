// How a run ends when it is not asked to nicely. When the X server dies or
// the connection is cut, the program ends within a few seconds through the
// X library's own handler, with its message and a failure status, never
// hanging, spinning or dumping core. SIGINT at any moment after start-up
// still gives one last frame and status 0.
#include <gtest/gtest.h>

#include <X11/Xatom.h>

#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/xvfb.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point then) {
    return std::chrono::duration<double>(Clock::now() - then).count();
}

// Does what ends the frames, then waits until they have stopped: none for ten
// times as long as each took just before, which is still well within the
// closing second. False when the frames never ran or never stopped.
bool stop_frames(DamageCounter& frames, const std::function<void()>& action) {
    const long running = 5;
    Clock::time_point began = Clock::now();
    long first = frames.count();
    if (!wait_until([&] { return frames.count() >= first + running; }, 10)) return false;
    const double quiet = std::clamp(10 * seconds_since(began) / running, 0.05, 0.3);
    action();
    long last = frames.count();
    Clock::time_point last_at = Clock::now();
    return wait_until([&] {
        long shown = frames.count();
        if (shown != last) {
            last = shown;
            last_at = Clock::now();
        }
        return seconds_since(last_at) >= quiet;
    }, 10);
}

const char* const short_animations =
    "1\n"
    "2  30 2 1  -50 0 50 0  0 -50 0 50  0 0\n"
    "   30 1 1  -80 -80 80 80  40 40\n";

// ---------------------------------------------------------------- server loss

struct LossCase {
    const char* name;
    const char* wait;  // the -wait setting
    bool server_dies;  // else the server cuts the client's connection
};

void PrintTo(const LossCase& c, std::ostream* os) { *os << c.name; }

class ServerLoss : public testing::TestWithParam<LossCase> {};

TEST_P(ServerLoss, EndsWithinSecondsThroughTheXLibrarysHandler) {
    const LossCase& c = GetParam();
    XvfbServer server(800, 600);
    const std::string name = server.name();
    ProgramRun program(name, {"-wait", c.wait});
    ASSERT_NE(wait_for_canvas(server.connection()), None);
    Window shell = find_program_window(server.connection());
    ASSERT_TRUE(wait_for_frame(server.connection(), first_child(server.connection(), shell)));
    double lost = program.seconds_since_start();
    if (c.server_dies) {
        server.kill_server();
    } else {
        XKillClient(server.connection(), shell);
        XSync(server.connection(), False);
    }
    RunResult run = program.wait(10);
    EXPECT_LT(run.seconds - lost, 5.0) << "ended within a few seconds";
    EXPECT_NE(run.status, 0) << "a lost server is no normal ending";
    EXPECT_NE(run.status, -1) << "it did not hang";
    EXPECT_NE(run.status, 128 + SIGSEGV);
    EXPECT_NE(run.status, 128 + SIGABRT);
    EXPECT_NE(run.status, 128 + SIGBUS);
    // The X library words it one of two ways, by what the read found.
    bool broken = run.err.find("X connection to " + name + " broken") != std::string::npos;
    bool io_error = run.err.find("fatal IO error") != std::string::npos &&
                    run.err.find("on X server \"" + name + "\"") != std::string::npos;
    EXPECT_TRUE(broken || io_error) << "status " << run.status << ": " << run.err;
}

INSTANTIATE_TEST_SUITE_P(Lifecycle, ServerLoss,
                         testing::Values(LossCase{"ServerDiesWhileFramesRun", "0", true},
                                         LossCase{"ServerDiesDuringALongWait", "200000", true},
                                         LossCase{"ConnectionCutWhileFramesRun", "0", false},
                                         LossCase{"ConnectionCutDuringALongWait", "200000", false}),
                         [](const auto& run) { return std::string(run.param.name); });

// ------------------------------------------------------------ SIGINT moments

struct Scene {
    Display* dpy;
    Window shell, canvas;
    ProgramRun& program;
    DamageCounter& frames;
};

struct InterruptCase {
    const char* name;
    std::vector<std::string> args;
    std::function<void(Scene&)> before;  // what goes on when the signal comes
    bool frames_running;  // frames still run: one last frame must follow the signal
    double pause_at_least;  // seconds from the signal to the end
};

void PrintTo(const InterruptCase& c, std::ostream* os) { *os << c.name; }

void nothing(Scene&) {}

const std::vector<InterruptCase> interrupt_cases = {
    {"JustAfterTheFirstFrame", {}, nothing, true, 1.0},
    // Nothing turns or drifts: the picture changes once the animation plays.
    {"WhileAnAnimationPlays", {"-animation-fix", "0", "-speed", "0", "-change", "0"},
     [](Scene& s) {
         Pixels still = grab_window(s.dpy, s.canvas);
         press_key(s.dpy, s.canvas, XK_a);
         EXPECT_TRUE(wait_until([&] { return grab_window(s.dpy, s.canvas).values != still.values; }))
             << "the elements move towards the picture";
     },
     true, 1.0},
    {"DuringAResizeStorm", {},
     [](Scene& s) {
         for (int i = 0; i < 150; ++i)
             XResizeWindow(s.dpy, s.shell, 1 + (i * 97) % 1500, 1 + (i * 61) % 1100);
         XFlush(s.dpy);
     },
     true, 1.0},
    {"WhileTheDumpIsPrinted", {},
     [](Scene& s) { press_key(s.dpy, s.canvas, XK_d); },
     true, 1.0},
    // The first frame, which the test waits for, is followed by the first
    // long wait.
    {"DuringALongWait", {"-wait", "3000000"}, nothing, true, 1.0},
    {"OnTheRootWindow", {"-root"}, nothing, true, 1.0},
    // The first signal's last frame comes before the second is sent, which
    // then cuts the closing pause short.
    {"TwiceInARow", {},
     [](Scene& s) {
         EXPECT_TRUE(stop_frames(s.frames, [&] { s.program.signal(SIGINT); }))
             << "the frames stop after the first signal";
     },
     false, 0.0},
    {"DuringThePauseAfterQ", {},
     [](Scene& s) {
         EXPECT_TRUE(stop_frames(s.frames, [&] { press_key(s.dpy, s.canvas, XK_q); })) << "the frames stop after q";
     },
     false, 0.0},
    // The one frame, which the test waits for, is followed by the -wait
    // pause; the signal cuts it short, and the closing second still follows.
    {"DuringThePauseOfQuit", {"-quit", "-wait", "3000000"}, nothing, false, 1.0},
};

class InterruptMoments : public testing::TestWithParam<InterruptCase> {};

TEST_P(InterruptMoments, EndWithOneLastFrameAndStatusZero) {
    const InterruptCase& c = GetParam();
    XvfbServer server(1024, 768);
    Display* dpy = server.connection();
    std::string dir = temp_dir("interrupt");
    write_file(dir + "/animation.dat", short_animations);
    ProgramRun program(server.name(), c.args, dir);
    const bool root = !c.args.empty() && c.args[0] == "-root";
    Window shell = None, canvas = None;
    if (root) {
        canvas = DefaultRootWindow(dpy);
        ASSERT_TRUE(wait_for_frame(dpy, canvas));
    } else {
        canvas = wait_for_canvas(dpy);
        ASSERT_NE(canvas, None);
        shell = find_program_window(dpy);
    }
    DamageCounter frames(dpy, canvas);
    Scene scene{dpy, shell, canvas, program, frames};
    c.before(scene);

    long before = frames.count();
    double signalled = program.seconds_since_start();
    program.signal(SIGINT);
    // The last frame comes at once, not after what is left of a long wait
    // (nearly 3 s in the long-wait case); the bound leaves room for a slow
    // machine. Where no frame is to come, the end is timed when it comes.
    wait_until([&] { return frames.count() > before || !program.running(); }, 2.0);
    bool last_frame = frames.count() > before;
    RunResult run = program.wait(10);
    if (c.frames_running) {
        EXPECT_TRUE(last_frame) << "one last frame soon after the signal";
    }
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "") << "no X error";
    EXPECT_GE(run.seconds - signalled, c.pause_at_least);
    EXPECT_LT(run.seconds - signalled, 6.0);
}

INSTANTIATE_TEST_SUITE_P(Lifecycle, InterruptMoments, testing::ValuesIn(interrupt_cases),
                         [](const auto& run) { return std::string(run.param.name); });

// ------------------------------------------------------------ other ending signals

bool root_names_a_pixmap(Display* dpy) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(dpy, DefaultRootWindow(dpy), XInternAtom(dpy, "_XROOTPMAP_ID", False), 0, 1, False,
                       XA_PIXMAP, &type, &format, &items, &after, &data);
    if (data) XFree(data);
    return type == XA_PIXMAP && items == 1;
}

// A session manager's or a screensaver daemon's SIGTERM, and a terminal's
// SIGHUP, end the run as SIGINT does: the last frame, status 0, the root's
// wallpaper kept.
TEST(EndingSignals, TermAndHupEndTheRunAsAnInterruptDoes) {
    for (int ending : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(ending);
        XvfbServer server(640, 480);
        Display* dpy = server.connection();
        ProgramRun program(server.name(), {"-root"});
        ASSERT_TRUE(wait_for_frame(dpy, DefaultRootWindow(dpy)));
        program.signal(ending);
        RunResult run = program.wait(10);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_TRUE(root_names_a_pixmap(dpy)) << "the last frame kept as the wallpaper";
    }
}

// A background job's SIGINT is ignored by the shell that starts it, and the
// program leaves it so; SIGTERM still ends it.
TEST(EndingSignals, ASignalIgnoredAtTheStartStaysIgnored) {
    XvfbServer server(640, 480);
    Display* dpy = server.connection();
    // A folder of its own: the words go to the shell as they are.
    ProgramRun program(server.name(), {"-c", std::string("trap '' INT; exec ") + XPRISMOIRE_BINARY + " -root"},
                       temp_dir("ignored"), {}, "/bin/sh");
    ASSERT_TRUE(wait_for_frame(dpy, DefaultRootWindow(dpy)));
    program.signal(SIGINT);
    EXPECT_FALSE(wait_until([&] { return !program.running(); }, 2.5)) << "SIGINT stays ignored";
    program.signal(SIGTERM);
    RunResult run = program.wait(10);
    EXPECT_EQ(run.status, 0) << run.err;
}

}  // namespace

// However busy the server still is with huge frames, an ending asked for
// (a signal, q, the close request) is over a little under two seconds
// after it was asked for, status 0; a second request does not put the end
// off. The bound leaves a loaded machine more than half a second beyond
// the deadline, and a deadline a second later fails it.
TEST(EndingSignals, TheEndIsBoundedWhileTheServerIsBusy) {
    const std::vector<std::string> huge = {"-geometry", "800x600", "-size", "3000", "-lines", "10000",
                                           "-line-thickness", "65535", "-circles", "10000", "-compose", "server"};
    constexpr double deadline = 1.8, bound = deadline + 0.7;
    struct Case {
        const char* what;
        int first, second;  // the second a second after the first; 0: none
    };
    const Case cases[] = {{"SIGINT", SIGINT, 0},
                          {"SIGTERM", SIGTERM, 0},
                          {"SIGTERM twice", SIGTERM, SIGTERM},
                          {"SIGTERM, then SIGINT", SIGTERM, SIGINT}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XvfbServer server(1024, 768);
        Display* dpy = server.connection();
        ProgramRun program(server.name(), huge);
        ASSERT_NE(wait_for_program_window(dpy, 60), None);
        // The frames are under way: the server is busy with them. A pause,
        // not a condition: what is tested is an end asked for while huge
        // frames are still queued in the server, and only time piles them
        // up; a frame shown would tell that one is done, not that more wait.
        wait_until([] { return false; }, 2.0);
        double signalled = program.seconds_since_start();
        program.signal(c.first);
        if (c.second && !wait_until([&] { return !program.running(); }, 1.0)) program.signal(c.second);
        RunResult run = program.wait(30);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_LT(run.seconds - signalled, bound)
            << "ended " << run.seconds - signalled << " s after the first request";
    }
}

// A server that stops answering just as the run is asked to end (stopped
// here for 2.5 s): the deadline ends the run. On the root the last frame
// was owed as the wallpaper and could not be kept: one line says so, status
// 1, and no wallpaper is named. Elsewhere nothing was owed, status 0.
TEST(EndingSignals, TheDeadlineSaysWhenTheWallpaperCouldNotBeKept) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    const std::string not_kept =
        "xprismoire: the X server did not answer in time; the last frame could not be kept as the background\n";
    const std::vector<Case> cases = {
        {{"-root"}, 1, not_kept},
        {{}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "own window" : c.args[0]);
        XvfbServer server(640, 480);
        Display* dpy = server.connection();
        ProgramRun program(server.name(), c.args);
        if (c.args.empty())
            ASSERT_NE(wait_for_canvas(dpy), None);
        else
            ASSERT_TRUE(wait_for_frame(dpy, DefaultRootWindow(dpy)));
        kill(server.pid(), SIGSTOP);
        double signalled = program.seconds_since_start();
        program.signal(SIGTERM);
        wait_until([&] { return !program.running(); }, 2.5);
        kill(server.pid(), SIGCONT);
        RunResult run = program.wait(10);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err, c.err);
        EXPECT_LT(run.seconds - signalled, 2.4) << "within two seconds, the server still stopped";
        EXPECT_FALSE(root_names_a_pixmap(dpy)) << "no wallpaper named";
    }
}
