// Under a compositing manager (xcompmgr, from Debian, on the private server)
// the root window is covered by the compositor's own picture: -desktop
// draws into a desktop window that the compositor shows, and an animated
// -root does the same by itself, following a compositor that starts or
// stops while it runs. -root -quit stays on the root, whose wallpaper the
// compositor shows.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <optional>

#include "support/compositing.h"
#include "support/observe.h"
#include "support/wallpapers.h"
#include "support/xvfb.h"

namespace {

const std::string covered_line =
    "xprismoire: a compositing manager covers the root window; drawing in a desktop window instead\n";
const std::string gone_line = "xprismoire: the compositing manager has gone; drawing on the root window again\n";

long occurrences(const std::string& text, const std::string& line) {
    long n = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + line.size())) ++n;
    return n;
}

// A desktop window of the screen's size, mapped, whose frames the server
// paints and the compositor shows.
void expect_desktop_window_drawn(Display* dpy, Window shell) {
    XWindowAttributes a = attributes_of(dpy, shell);
    EXPECT_EQ(a.width, 640);
    EXPECT_EQ(a.height, 480);
    EXPECT_EQ(a.map_state, IsViewable);
    EXPECT_EQ(atoms_of(dpy, shell, "_NET_WM_WINDOW_TYPE"), std::vector<std::string>{"_NET_WM_WINDOW_TYPE_DESKTOP"});
    std::vector<std::string> states = atoms_of(dpy, shell, "_NET_WM_STATE");
    for (const char* state : {"_NET_WM_STATE_BELOW", "_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR",
                              "_NET_WM_STATE_SKIP_PAGER"})
        EXPECT_NE(std::find(states.begin(), states.end(), state), states.end()) << state;
    DamageCounter frames(dpy, first_child(dpy, shell));
    EXPECT_TRUE(wait_until([&] { return frames.count() >= 5; })) << "frames are painted in the desktop window";
    EXPECT_TRUE(screen_moves(dpy, 10)) << "the compositor shows the desktop window's frames";
    EXPECT_GT(grab_window(dpy, DefaultRootWindow(dpy)).distinct(), 10u) << "a kaleidoscope, not an empty screen";
}

const std::vector<std::string> fast = {"-speed", "2000", "-max-fps", "30"};

std::vector<std::string> fast_with(const std::vector<std::string>& more) {
    std::vector<std::string> args = fast;
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

}  // namespace

TEST(Compositor, TheDesktopWindowIsSeenWhereTheRootIsNot) {
    XvfbServer server(640, 480);
    Display* dpy = server.connection();
    Compositor compositor(server.name(), dpy);
    ASSERT_TRUE(compositor.runs());
    struct Case {
        std::vector<std::string> args;
        bool said;  // the line that the root is covered
    };
    // An animated root with each frame clock: Present, and the server's
    // requests back to back.
    const std::vector<Case> cases = {
        {{"-desktop"}, false},
        {{"-root"}, true},
        {{"-root", "-compose", "server", "-novsync"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front() + (c.args.size() > 1 ? " " + c.args[1] : ""));
        ProgramRun program(server.name(), fast_with(c.args));
        Window shell = wait_for_program_window(dpy);
        ASSERT_NE(shell, None);
        expect_desktop_window_drawn(dpy, shell);
        RunResult run = end_with_sigint(program);
        EXPECT_EQ(occurrences(run.err, covered_line), c.said ? 1 : 0) << run.err;
    }
}

TEST(Compositor, RootQuitStaysOnTheRootWithItsWallpaper) {
    XvfbServer server(640, 480);
    Display* dpy = server.connection();
    Compositor compositor(server.name(), dpy);
    ASSERT_TRUE(compositor.runs());
    RunResult run = run_program(server.name(), {"-root", "-quit"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(occurrences(run.err, covered_line), 0) << run.err;
    EXPECT_TRUE(root_pixmap(dpy, "_XROOTPMAP_ID").has_value()) << "the wallpaper is published on the root";
    EXPECT_EQ(find_program_window(dpy), None) << "no desktop window";
}

TEST(Compositor, AnAnimatedRootFollowsACompositorThatStartsAndStops) {
    XvfbServer server(640, 480);
    Display* dpy = server.connection();
    ProgramRun program(server.name(), fast_with({"-root"}));
    ASSERT_TRUE(screen_moves(dpy, 10)) << "frames on the root";
    EXPECT_EQ(find_program_window(dpy), None);

    std::optional<Compositor> compositor;
    compositor.emplace(server.name(), dpy);
    ASSERT_TRUE(compositor->runs());
    Window shell = wait_for_program_window(dpy);
    ASSERT_NE(shell, None) << "moved to a desktop window";
    expect_desktop_window_drawn(dpy, shell);
    EXPECT_EQ(occurrences(program.err_so_far(), covered_line), 1) << program.err_so_far();

    compositor.reset();
    EXPECT_TRUE(wait_until([&] { return attributes_of(dpy, shell).map_state == IsUnmapped; }))
        << "the desktop window is withdrawn";
    EXPECT_TRUE(screen_moves(dpy, 10)) << "frames on the root again";
    EXPECT_TRUE(wait_until([&] { return occurrences(program.err_so_far(), gone_line) == 1; }))
        << program.err_so_far();

    // The same window again, answering the close request as it did the
    // first time.
    compositor.emplace(server.name(), dpy);
    ASSERT_TRUE(compositor->runs());
    EXPECT_EQ(wait_for_program_window(dpy), shell);
    expect_desktop_window_drawn(dpy, shell);
    EXPECT_EQ(occurrences(program.err_so_far(), covered_line), 2) << program.err_so_far();
    send_delete_request(dpy, shell);
    RunResult run = program.wait();
    EXPECT_EQ(run.status, 0) << "the close request to the desktop window ends the run";
    // The frames in flight on the window left are not waited for: Present
    // goes on on the new one.
    EXPECT_EQ(occurrences(run.err, "did not show a frame"), 0) << run.err;
}

// The desktop window that stands in for the root is the root to the user,
// who gets the same from the same command with a compositor and without:
// it asks for no focus and reads no keys, wherever the focus is. -desktop,
// a window asked for by name, keeps its keys. The keys are pressed with
// the pointer over the window and the focus on it; the compositor stopped
// after them is the program's next event, and the line it says shows that
// the keys before it went unread.
TEST(Compositor, OnlyADesktopWindowAskedForReadsKeys) {
    XvfbServer server(640, 480);
    Display* dpy = server.connection();
    struct Case {
        std::vector<std::string> args;
        bool reads_keys;
    };
    const Case cases[] = {{{"-desktop"}, true}, {{"-root"}, false}, {{"-root", "-compose", "server", "-novsync"}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front() + (c.args.size() > 1 ? " " + c.args[1] : ""));
        Compositor compositor(server.name(), dpy);
        ASSERT_TRUE(compositor.runs());
        ProgramRun program(server.name(), fast_with(c.args));
        Window shell = wait_for_program_window(dpy);
        ASSERT_NE(shell, None);
        Window canvas = first_child(dpy, shell);
        DamageCounter frames(dpy, canvas);
        ASSERT_TRUE(wait_for_frames(frames, 3));
        XWMHints* hints = XGetWMHints(dpy, shell);
        ASSERT_NE(hints, nullptr);
        EXPECT_TRUE(hints->flags & InputHint);
        EXPECT_EQ(hints->input, c.reads_keys ? True : False) << "the window manager's input hint";
        XFree(hints);
        std::vector<std::string> protocols = atoms_of(dpy, shell, "WM_PROTOCOLS");
        EXPECT_EQ(std::find(protocols.begin(), protocols.end(), "WM_TAKE_FOCUS"), protocols.end());
        XSetInputFocus(dpy, canvas, RevertToPointerRoot, CurrentTime);
        press_key(dpy, canvas, XK_d);
        press_key(dpy, canvas, XK_q);
        if (c.reads_keys) {
            RunResult run = program.wait();
            EXPECT_EQ(run.status, 0) << "q ends the run";
            EXPECT_EQ(run.out.rfind("animations_number = ", 0), 0u) << "d prints the animations: " << run.out;
            continue;
        }
        compositor.stop();
        EXPECT_TRUE(wait_until([&] { return occurrences(program.err_so_far(), gone_line) == 1; }))
            << "q did not end the run: " << program.err_so_far();
        EXPECT_TRUE(program.running());
        EXPECT_EQ(program.out_so_far(), "") << "d printed nothing";
        program.signal(SIGTERM);
        EXPECT_EQ(program.wait().status, 0);
    }
}
