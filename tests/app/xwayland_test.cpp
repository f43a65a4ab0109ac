// On XWayland under weston's headless backend, as most Linux desktops now
// run X programs: the default's frames come at the server's refresh through
// Present, one at each refresh; -root, whose root window the Wayland desktop
// never shows, is refused before any window is made, while a window handed
// over, a window of its own and the desktop window are drawn in. weston puts
// every window it manages in a frame, the desktop window too. Skipped where
// weston or Xwayland is not installed (scripts/install-deps.sh --test
// installs both).
#include <gtest/gtest.h>

#include <X11/extensions/Xrandr.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <optional>

#include "support/observe.h"
#include "support/xvfb.h"
#include "support/xwayland.h"
#include "harness/process_figures.h"

#define SKIP_WITHOUT_XWAYLAND()                                                                        \
    do {                                                                                               \
        if (std::string missing = xwayland_not_installed(); !missing.empty()) GTEST_SKIP() << missing; \
    } while (false)

namespace {

const std::string refused_line =
    "xprismoire: this X server is XWayland, whose root window a Wayland desktop never shows; -root cannot make a "
    "wallpaper here (without -root the kaleidoscope runs in a window)\n";

// The refresh of the screen's first active monitor, from its mode in RandR:
// the server's own figure, read apart from the program.
double refresh_hz(Display* dpy) {
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(dpy, DefaultRootWindow(dpy));
    double hz = 0;
    for (int c = 0; resources && c < resources->ncrtc && hz == 0; ++c) {
        XRRCrtcInfo* crtc = XRRGetCrtcInfo(dpy, resources, resources->crtcs[c]);
        for (int m = 0; crtc && crtc->mode != None && m < resources->nmode; ++m) {
            const XRRModeInfo& mode = resources->modes[m];
            if (mode.id == crtc->mode && mode.hTotal && mode.vTotal)
                hz = double(mode.dotClock) / (double(mode.hTotal) * mode.vTotal);
        }
        if (crtc) XRRFreeCrtcInfo(crtc);
    }
    if (resources) XRRFreeScreenResources(resources);
    return hz;
}

// The pid held in a display's lock file, or -1 where there is none.
pid_t lock_holder(const std::string& display) {
    std::ifstream lock("/tmp/.X" + display.substr(1) + "-lock");
    pid_t pid = -1;
    return lock >> pid ? pid : -1;
}

// A socket file that no server listens on any more: one left behind. A
// live one is another server's, which took the display number since.
bool left_behind(const std::string& socket_path) {
    if (!exists(socket_path)) return false;
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    socket_path.copy(address.sun_path, sizeof address.sun_path - 1);
    bool refused = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 && errno == ECONNREFUSED;
    close(fd);
    return refused;
}

// Ended: reaped, or a zombie nobody has waited for yet.
bool gone(pid_t pid) {
    const std::optional<ProcessStat> stat = read_process_stat(pid);
    return !stat || stat->state == 'Z';
}

// The frames shown since the completion `from`, the ones skipped, the
// server's seconds from the completion before to the last frame shown, and
// the longest run of frames each shown at the refresh after the one before.
struct ShownFrames {
    long frames = 0, skipped = 0, longest_run = 0;
    double server_seconds = 0;
};

ShownFrames shown_since(const std::vector<PresentCompletions::Completion>& seen, size_t from) {
    ShownFrames shown;
    PresentCompletions::Completion last = seen[from - 1];
    const unsigned long long from_ust = last.ust;
    long run = 0;
    for (size_t k = from; k < seen.size(); ++k) {
        if (!seen[k].shown) {
            ++shown.skipped;
            continue;
        }
        ++shown.frames;
        run = seen[k].msc == last.msc + 1 ? run + 1 : 0;
        shown.longest_run = std::max(shown.longest_run, run);
        last = seen[k];
    }
    shown.server_seconds = double(last.ust - from_ust) * 1e-6;
    return shown;
}

}  // namespace

// weston's folder is its own while it runs, and nothing of it is left after:
// weston and Xwayland ended, the folder, the display's lock and its socket
// gone (the number may be another server's by then, with a lock and a
// socket of its own). weston removes its display itself when asked to end;
// killed, it leaves them to be removed after it. The harness itself, with
// no connection of the test's to lose with the server.
TEST(XWayland, TheServerLeavesNothingBehind) {
    SKIP_WITHOUT_XWAYLAND();
    for (bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "weston killed" : "weston asked to end");
        std::string why;
        PrivateXwayland server = start_private_xwayland(640, 480, why);
        ASSERT_FALSE(server.name.empty()) << why;
        const std::string name = server.name, runtime_dir = server.runtime_dir;
        const std::string socket_path = "/tmp/.X11-unix/X" + name.substr(1);
        const pid_t weston = server.compositor, xwayland = server.pid;
        struct stat folder {};
        EXPECT_EQ(stat(runtime_dir.c_str(), &folder), 0);
        EXPECT_EQ(folder.st_mode & 0777, 0700u) << "XDG_RUNTIME_DIR is weston's alone";
        EXPECT_EQ(lock_holder(name), weston) << "weston holds " << name;
        EXPECT_TRUE(exists(socket_path));
        EXPECT_GT(xwayland, 0);
        if (killed) kill(weston, SIGKILL);
        stop_private_xwayland(server);
        EXPECT_TRUE(gone(weston));
        EXPECT_TRUE(gone(xwayland));
        EXPECT_FALSE(exists(runtime_dir));
        EXPECT_NE(lock_holder(name), weston) << "the lock of " << name << " is left";
        EXPECT_FALSE(left_behind(socket_path)) << "the socket of " << name << " is left";
    }
}

// The default, and the server composer at the refresh: frames shown one at
// each refresh, never more than the server refreshes. Counted from outside
// as Present's completions on the window, waited for until a run of them
// has come at consecutive refreshes and two seconds' worth have come: a
// loaded machine may make some late, never more frequent.
TEST(XWayland, FramesComeAtTheServersRefresh) {
    SKIP_WITHOUT_XWAYLAND();
    XWaylandServer server(1280, 720);
    Display* dpy = server.connection();
    const double hz = refresh_hz(dpy);
    ASSERT_GT(hz, 20) << "RandR names the refresh";
    const long run_wanted = 30;  // half a second of refreshes, one frame each
    const struct {
        const char* what;
        std::vector<std::string> args;
    } cases[] = {{"the default", {}}, {"the server composer", {"-compose", "server"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramRun program(server.name(), c.args);
        Window shell = wait_for_framed_program_window(dpy, 30);
        ASSERT_NE(shell, None) << program.err_so_far();
        Window canvas = first_child(dpy, shell);
        ASSERT_NE(canvas, None);
        PresentCompletions completions(dpy, canvas);
        ASSERT_TRUE(wait_for_completions(completions, 10, 30)) << "frames begin";
        const size_t first = size_t(completions.count());
        const auto start = std::chrono::steady_clock::now();
        ShownFrames shown;
        EXPECT_TRUE(wait_until(
            [&] {
                completions.count();
                shown = shown_since(completions.seen(), first);
                return shown.longest_run >= run_wanted && shown.frames >= long(2 * hz);
            },
            60))
            << "a frame at each refresh, " << run_wanted << " refreshes in a row; the longest run " << shown.longest_run
            << " of " << shown.frames << " frames";
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ASSERT_GT(shown.frames, 0);
        const double frames = double(shown.frames);
        EXPECT_LE(shown.skipped, shown.frames / 10) << "presented frames are shown";
        EXPECT_LE(frames / shown.server_seconds, 1.05 * hz) << "no more than the refresh, by the server's clock";
        EXPECT_LE(frames / wall, 1.1 * hz) << "no more than the refresh, by the test's clock";

        RunResult run = end_with_sigint(program, 20);
        EXPECT_EQ(run.err, "");
        ASSERT_TRUE(wait_until([&] { return find_framed_program_window(dpy) == None; }, 10));
    }
}

namespace {

// The windows made or mapped on the root since the last call, each once,
// read from the root's SubstructureNotify events (select_root_children
// asks for them); what else is queued stays queued.
void select_root_children(Display* dpy) {
    XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureNotifyMask);
    XSync(dpy, False);
}

std::vector<Window> root_children_made(Display* dpy) {
    XSync(dpy, False);
    std::vector<Window> made;
    XEvent e;
    auto take = [&](Window w) {
        if (std::find(made.begin(), made.end(), w) == made.end()) made.push_back(w);
    };
    while (XCheckTypedWindowEvent(dpy, DefaultRootWindow(dpy), CreateNotify, &e)) take(e.xcreatewindow.window);
    while (XCheckTypedWindowEvent(dpy, DefaultRootWindow(dpy), MapNotify, &e)) take(e.xmap.window);
    return made;
}

// A window of the test's own, mapped: weston frames it, and it is shown once
// the frame is.
Window shown_window_of_the_test(Display* dpy) {
    Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 320, 240, 0, 0, 0);
    XMapWindow(dpy, w);
    XSync(dpy, False);
    wait_until([&] { return attributes_of(dpy, w).map_state == IsViewable; }, 30);
    return w;
}

}  // namespace

// Frames meant for the root window would never be seen on a Wayland desktop:
// animated, they would go to an ordinary window that weston frames over the
// others; with -quit, to a root nobody sees, ending as if it had worked. Both
// say so in one line and end with status 1, before any window is made.
TEST(XWayland, TheRootIsRefusedBeforeAnyWindowIsMade) {
    SKIP_WITHOUT_XWAYLAND();
    XWaylandServer server(1280, 720);
    Display* dpy = server.connection();
    select_root_children(dpy);
    for (const std::vector<std::string>& args : {std::vector<std::string>{"-root"}, {"-root", "-quit"}}) {
        SCOPED_TRACE(args.size() == 1 ? "-root" : "-root -quit");
        root_children_made(dpy);
        RunResult run = run_program(server.name(), args, 30);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, refused_line);
        std::vector<Window> made = root_children_made(dpy);
        EXPECT_TRUE(made.empty()) << made.size() << " windows made or mapped on the root, the first " << std::hex
                                  << (made.empty() ? 0 : made[0]);
        EXPECT_EQ(find_framed_program_window(dpy), None);
    }
}

// A window handed over is drawn in wherever it is shown, on XWayland too:
// one of the test's own, named with -window-id, or with -root in
// XSCREENSAVER_WINDOW as the screensaver daemon hands its window over.
TEST(XWayland, AWindowHandedOverIsDrawnIn) {
    SKIP_WITHOUT_XWAYLAND();
    XWaylandServer server(1280, 720);
    Display* dpy = server.connection();
    Window target = shown_window_of_the_test(dpy);
    ASSERT_EQ(attributes_of(dpy, target).map_state, IsViewable) << "weston shows the test's window";
    const std::string id = std::to_string(target);
    const struct {
        const char* what;
        std::vector<std::string> args, env;
    } cases[] = {{"-window-id", {"-window-id", id}, {}},
                 {"the daemon's window", {"-root"}, {"XSCREENSAVER_WINDOW=" + id}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DamageCounter frames(dpy, target);
        ProgramRun program(server.name(), c.args, "", c.env);
        EXPECT_TRUE(wait_for_frames(frames, 10, 30)) << program.err_so_far();
        RunResult run = end_with_sigint(program, 20);
        EXPECT_EQ(run.err, "");
    }
}

// A window of its own, plain or the desktop window, is what the refusal
// points to: weston frames it, and the frames come.
TEST(XWayland, AWindowOfItsOwnIsDrawnIn) {
    SKIP_WITHOUT_XWAYLAND();
    XWaylandServer server(1280, 720);
    Display* dpy = server.connection();
    const struct {
        const char* what;
        std::vector<std::string> args;
        std::vector<std::string> types;
    } cases[] = {{"a plain window", {}, {}}, {"the desktop window", {"-desktop"}, {"_NET_WM_WINDOW_TYPE_DESKTOP"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramRun program(server.name(), c.args);
        Window shell = wait_for_framed_program_window(dpy, 30);
        ASSERT_NE(shell, None) << program.err_so_far();
        EXPECT_EQ(atoms_of(dpy, shell, "_NET_WM_WINDOW_TYPE"), c.types);
        Window canvas = first_child(dpy, shell);
        ASSERT_NE(canvas, None);
        DamageCounter frames(dpy, canvas);
        EXPECT_TRUE(wait_for_frames(frames, 10, 30));
        RunResult run = end_with_sigint(program, 20);
        EXPECT_EQ(run.err, "");
        ASSERT_TRUE(wait_until([&] { return find_framed_program_window(dpy) == None; }, 10));
    }
}
