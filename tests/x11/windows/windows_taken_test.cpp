// The program's windows taken from it by other clients. A window manager
// that frames the desktop window without a save-set and owns the
// compositing manager's selection takes the window with it when it ends:
// an animated root goes back to the root window as when a compositor
// stops, and goes on; a desktop window asked for by name is simply gone. A
// client that destroys the program's window the moment it is made leaves
// the run the same ending as a window destroyed a moment later. Never the
// X library's error report.
#include <gtest/gtest.h>

#include <X11/Xutil.h>

#include <algorithm>
#include <signal.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>

#include "support/compositing.h"
#include "support/observe.h"
#include "support/rival_clients.h"
#include "support/xvfb.h"
#include "support/xwayland.h"

namespace {

const std::string covered_line =
    "xprismoire: a compositing manager covers the root window; drawing in a desktop window instead\n";
const std::string gone_line = "xprismoire: the compositing manager has gone; drawing on the root window again\n";

bool window_exists(Display* dpy, Window w) {
    XSync(dpy, False);
    XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    XWindowAttributes a;
    Status found = XGetWindowAttributes(dpy, w, &a);
    XSync(dpy, False);
    XSetErrorHandler(previous);
    return found != 0;
}

std::string window_id(Window w) {
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", w);
    return id;
}

const std::vector<std::string> fast = {"-speed", "2000", "-max-fps", "30"};

std::vector<std::string> fast_with(const std::vector<std::string>& more) {
    std::vector<std::string> args = fast;
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// Frames being painted in the program's window, framed by the manager.
Window framed_window_drawn(Display* dpy) {
    Window shell = wait_for_framed_program_window(dpy, 20);
    if (shell == None) return None;
    DamageCounter frames(dpy, first_child(dpy, shell));
    return wait_for_frames(frames, 3) ? shell : None;
}

// Rounds that went wrong, told by what each did first that it should not.
struct Tally {
    int rounds = 0, wrong = 0;
    std::string first;
    void add(const std::string& what) {
        ++rounds;
        if (what.empty()) return;
        if (++wrong == 1) first = what;
    }
};

}  // namespace

// --------------------------------------------- a window manager that dies

namespace {

// The icon pixmap the window's WM_HINTS name, or None.
Pixmap icon_of(Display* dpy, Window window) {
    XWMHints* hints = XGetWMHints(dpy, window);
    Pixmap icon = hints && (hints->flags & IconPixmapHint) ? hints->icon_pixmap : None;
    if (hints) XFree(hints);
    return icon;
}

// One run of an animated root whose desktop window the manager held: what
// went wrong, or "". The manager killed, or ending while it holds the
// server: then the errors about the window that the program's requests
// meet come in the same read as the selection's going, before the program
// has handled it.
std::string outlive_the_manager(const XvfbServer& server, const std::vector<std::string>& clock, bool holding) {
    Display* dpy = server.connection();
    std::optional<FramingWindowManager> manager(server.name());
    if (!manager->ready()) return "the manager did not start";
    ProgramRun program(server.name(), fast_with(clock));
    Window shell = framed_window_drawn(dpy);
    if (shell == None) return "no frames in the framed window: " + program.err_so_far();
    const Pixmap icon = icon_of(dpy, shell);
    if (holding) manager->end_holding_the_server();
    manager.reset();
    if (!wait_until([&] { return !window_exists(dpy, shell); })) return "the window outlived its frame";
    if (!wait_until([&] { return program.err_so_far().find(gone_line) != std::string::npos; }) || !screen_moves(dpy) ||
        !program.running())
        return "not back on the root: " + program.err_so_far();
    Compositor compositor(server.name(), dpy);
    if (!compositor.runs()) return "xcompmgr did not start";
    Window fresh = None;
    bool shown = wait_until([&] {
        fresh = find_program_window(dpy);
        return fresh != None && attributes_of(dpy, fresh).map_state == IsViewable;
    }, 20);
    if (!shown || fresh == shell) return "no fresh desktop window: " + program.err_so_far();
    DamageCounter frames(dpy, first_child(dpy, fresh));
    if (!wait_for_frames(frames, 3)) return "no frames in the fresh window: " + program.err_so_far();
    if (icon_of(dpy, fresh) != icon) return "a second icon made for the fresh window";
    program.signal(SIGINT);
    RunResult run = program.wait();
    if (run.status != 0 || run.err != covered_line + gone_line + covered_line)
        return "ended with " + std::to_string(run.status) + ": " + run.err;
    return "";
}

}  // namespace

// With each frame clock: the frames leave the desktop window for the root
// as the manager's selection goes, whatever then becomes of the window.
// The run goes on on the root, takes a fresh desktop window when a
// compositor comes, and ends as usual.
TEST(WindowsTaken, AnAnimatedRootOutlivesTheWindowManagerThatHeldItsWindow) {
    XvfbServer server(640, 480);
    const std::vector<std::vector<std::string>> clocks = {
        {"-root"}, {"-root", "-compose", "server", "-novsync", "-max-fps", "0"}};
    for (const auto& clock : clocks) {
        for (bool holding : {false, true}) {
            SCOPED_TRACE(clock.size() > 1 ? "back to back" : "Present");
            SCOPED_TRACE(holding ? "ending while it holds the server" : "killed");
            Tally tally;
            for (int round = 0; round < 4; ++round) tally.add(outlive_the_manager(server, clock, holding));
            EXPECT_EQ(tally.wrong, 0) << "of " << tally.rounds << " rounds; the first: " << tally.first;
        }
    }
}

// Left on the root when it ends: the last frame is kept as the wallpaper.
TEST(WindowsTaken, TheRootLeftByTheDeadManagersWindowKeepsItsLastFrame) {
    XvfbServer server(640, 480);
    Display* dpy = server.connection();
    std::optional<FramingWindowManager> manager(server.name());
    ASSERT_TRUE(manager->ready());
    ProgramRun program(server.name(), fast_with({"-root"}));
    ASSERT_NE(framed_window_drawn(dpy), None) << program.err_so_far();
    manager.reset();
    ASSERT_TRUE(wait_until([&] { return program.err_so_far().find(gone_line) != std::string::npos; }))
        << program.err_so_far();
    ASSERT_TRUE(screen_moves(dpy)) << program.err_so_far();
    RunResult run = end_with_sigint(program);
    EXPECT_EQ(run.err, covered_line + gone_line);
    EXPECT_TRUE(has_root_pixmap(dpy)) << "the last frame kept as the wallpaper";
}

// -desktop asked for by name follows no compositor: its window gone with
// the manager's frame is the window gone.
TEST(WindowsTaken, ADesktopAskedForIsGoneWithTheWindowManager) {
    XvfbServer server(640, 480);
    Display* dpy = server.connection();
    Tally tally;
    for (int round = 0; round < 4; ++round) {
        std::optional<FramingWindowManager> manager(server.name());
        ASSERT_TRUE(manager->ready());
        ProgramRun program(server.name(), fast_with({"-desktop"}));
        Window shell = framed_window_drawn(dpy);
        ASSERT_NE(shell, None) << program.err_so_far();
        manager.reset();
        RunResult run = program.wait();
        const bool well = run.status == 1 && run.err == "xprismoire: the window " + window_id(shell) + " is gone\n";
        tally.add(well ? "" : "ended with " + std::to_string(run.status) + ": " + run.err);
    }
    EXPECT_EQ(tally.wrong, 0) << "of " << tally.rounds << " rounds; the first: " << tally.first;
}

// On XWayland weston's window manager frames the desktop window, and
// weston takes its Xwayland along when it ends (-root is refused there, so
// the desktop window is one asked for by name): the run ends with the
// server through the X library's word on the connection lost, as any
// server loss does, or with its window gone, if that is read first; never
// with an error report about a request on the window gone.
TEST(WindowsTaken, ADesktopWindowOnXWaylandEndsWithTheServerWhenWestonStops) {
    if (std::string missing = xwayland_not_installed(); !missing.empty()) GTEST_SKIP() << missing;
    Tally tally;
    for (int round = 0; round < 4; ++round) {
        std::string why;
        PrivateXwayland server = start_private_xwayland(640, 480, why);
        ASSERT_FALSE(server.name.empty()) << why;
        ProgramRun program(server.name, fast_with({"-desktop"}));
        // The test's own connection goes before the server does.
        Display* dpy = XOpenDisplay(server.name.c_str());
        ASSERT_NE(dpy, nullptr);
        Window shell = framed_window_drawn(dpy);
        XCloseDisplay(dpy);
        ASSERT_NE(shell, None) << program.err_so_far();
        kill(server.compositor, SIGTERM);
        RunResult run = program.wait();
        // The X library words it one of two ways, by what the read found.
        const bool lost = run.err.find("X connection to " + server.name + " broken") != std::string::npos ||
                          run.err.find("fatal IO error") != std::string::npos;
        stop_private_xwayland(server);
        const bool gone = run.err == "xprismoire: the window " + window_id(shell) + " is gone\n";
        const bool well = run.status == 1 && run.err.find("X Error of failed request") == std::string::npos &&
                          (lost || gone);
        tally.add(well ? "" : "ended with " + std::to_string(run.status) + ": " + run.err);
    }
    EXPECT_EQ(tally.wrong, 0) << "of " << tally.rounds << " rounds; the first: " << tally.first;
}

// ------------------------------------------- a window destroyed at birth

namespace {

enum class Made { own_window, desktop, root_under_compositor, root_when_compositor_starts };

struct BirthCase {
    const char* name;
    Made made;
    std::vector<std::string> args;
};

void PrintTo(const BirthCase& c, std::ostream* os) { *os << c.name; }

class DestroyedAtBirth : public testing::TestWithParam<BirthCase> {};

// One line naming a window of the program's, after what the run said
// before; whatever window the destroyer took, and no X error report.
bool window_gone_line(const std::string& err, const std::string& said_before) {
    const std::string line = said_before + "xprismoire: the window 0x";
    return err.rfind(line, 0) == 0 && err.find('\n', said_before.size()) == err.size() - 1 &&
           err.find(" is gone\n") != std::string::npos;
}

}  // namespace

// The own window and a desktop window made at start-up; an animated
// root's desktop window made at start-up under a compositor, and made
// while it runs when one starts.
TEST_P(DestroyedAtBirth, EndsAsAWindowGone) {
    const BirthCase& c = GetParam();
    XvfbServer server(640, 480);
    Display* dpy = server.connection();
    const Atom manager = XInternAtom(dpy, "_NET_WM_CM_S0", False);
    std::unique_ptr<Compositor> compositor;
    if (c.made == Made::root_under_compositor) {
        compositor = std::make_unique<Compositor>(server.name(), dpy);
        ASSERT_TRUE(compositor->runs());
    }
    const bool later = c.made == Made::root_when_compositor_starts;
    Tally tally;
    for (int round = 0; round < 8; ++round) {
        std::optional<WindowDestroyer> destroyer;
        const std::vector<XID> before = client_bases(dpy);
        if (!later) destroyer.emplace(server.name());
        ProgramRun program(server.name(), fast_with(c.args));
        if (later) {
            ASSERT_TRUE(screen_moves(dpy)) << "frames on the root";
            destroyer.emplace(server.name(), client_since(dpy, before));
            ASSERT_TRUE(destroyer->ready());
            compositor = std::make_unique<Compositor>(server.name(), dpy);
        }
        ASSERT_TRUE(destroyer->ready());
        RunResult run = program.wait();
        // An animated root says first that it draws in a desktop window.
        const bool root = c.args == std::vector<std::string>{"-root"};
        const bool well = run.status == 1 && window_gone_line(run.err, root ? covered_line : "");
        tally.add(well ? "" : "ended with " + std::to_string(run.status) + ": " + run.err);
        if (later) {
            compositor.reset();
            ASSERT_TRUE(wait_until([&] { return XGetSelectionOwner(dpy, manager) == None; }));
        }
    }
    EXPECT_EQ(tally.wrong, 0) << "of " << tally.rounds << " rounds; the first: " << tally.first;
}

INSTANTIATE_TEST_SUITE_P(WindowsTaken, DestroyedAtBirth,
                         testing::Values(BirthCase{"OwnWindow", Made::own_window, {}},
                                         BirthCase{"Desktop", Made::desktop, {"-desktop"}},
                                         BirthCase{"RootUnderACompositor", Made::root_under_compositor, {"-root"}},
                                         BirthCase{"RootWhenACompositorStarts", Made::root_when_compositor_starts,
                                                   {"-root"}}),
                         [](const auto& run) { return std::string(run.param.name); });
