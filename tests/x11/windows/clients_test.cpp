// Working beside other clients: a window manager that reads the properties
// at the map request, a daemon that writes its options with two hyphens, a
// window that its owner destroys, and the lines the program says on its own.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <map>
#include <optional>

#include "support/rival_clients.h"
#include "support/shell.h"
#include "support/xvfb.h"

namespace {

std::string text_property(Display* dpy, Window w, const char* name, const char* type = "STRING") {
    Atom atom = XInternAtom(dpy, name, False);
    Atom wanted = XInternAtom(dpy, type, False);
    Atom actual;
    int format;
    unsigned long items, after;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(dpy, w, atom, 0, 1024, False, wanted, &actual, &format, &items, &after, &data) ==
            Success &&
        data && actual == wanted && format == 8)
        text.assign(reinterpret_cast<char*>(data), items);
    if (data) XFree(data);
    return text;
}

std::optional<long> cardinal_property(Display* dpy, Window w, const char* name) {
    Atom actual;
    int format;
    unsigned long items, after;
    unsigned char* data = nullptr;
    std::optional<long> value;
    if (XGetWindowProperty(dpy, w, XInternAtom(dpy, name, False), 0, 1, False, XA_CARDINAL, &actual, &format,
                           &items, &after, &data) == Success &&
        data && actual == XA_CARDINAL && items == 1)
        value = *reinterpret_cast<long*>(data);
    if (data) XFree(data);
    return value;
}

// What a window manager sees of a window when its map request arrives.
struct AtMapRequest {
    std::string name, icon_name, net_name, machine;
    std::optional<long> pid;
    std::vector<std::string> protocols;
    bool hints = false, input = false, icon = false;
    int initial_state = -1;
};

// Takes the window manager's part on the root window: map requests come
// here instead of being carried out. The first one's window is read, then
// mapped as a window manager would.
AtMapRequest read_at_map_request(Display* wm, double limit_seconds = 20) {
    AtMapRequest seen;
    XEvent event;
    bool got = wait_until([&] {
        while (XPending(wm)) {
            XNextEvent(wm, &event);
            if (event.type == MapRequest) return true;
        }
        return false;
    }, limit_seconds);
    if (!got) return seen;
    Window w = event.xmaprequest.window;
    seen.name = text_property(wm, w, "WM_NAME");
    seen.icon_name = text_property(wm, w, "WM_ICON_NAME");
    seen.net_name = text_property(wm, w, "_NET_WM_NAME", "UTF8_STRING");
    seen.machine = text_property(wm, w, "WM_CLIENT_MACHINE");
    seen.pid = cardinal_property(wm, w, "_NET_WM_PID");
    Atom* atoms = nullptr;
    int count = 0;
    if (XGetWMProtocols(wm, w, &atoms, &count)) {
        for (int i = 0; i < count; ++i) {
            char* atom_name = XGetAtomName(wm, atoms[i]);
            seen.protocols.push_back(atom_name);
            XFree(atom_name);
        }
        XFree(atoms);
    }
    if (XWMHints* hints = XGetWMHints(wm, w)) {
        seen.hints = true;
        seen.input = (hints->flags & InputHint) && hints->input;
        seen.icon = (hints->flags & IconPixmapHint) && hints->icon_pixmap != None;
        if (hints->flags & StateHint) seen.initial_state = hints->initial_state;
        XFree(hints);
    }
    XMapWindow(wm, w);
    XFlush(wm);
    return seen;
}

Display* open_window_manager(const XvfbServer& server) {
    Display* wm = XOpenDisplay(server.name().c_str());
    XSelectInput(wm, DefaultRootWindow(wm), SubstructureRedirectMask | SubstructureNotifyMask);
    XSync(wm, False);
    return wm;
}

}  // namespace

TEST(WindowManager, FindsEveryPropertyAtTheMapRequest) {
    struct Case {
        std::vector<std::string> args;
        std::string name;
        int initial_state;
        std::string net_name = "";  // where it is not the name
        std::vector<std::string> env = {};
    };
    const std::vector<Case> cases = {
        {{}, "XPrismoire", NormalState},
        {{"-iconic"}, "XPrismoire", IconicState},
        {{"-title", "Kaleidoscope one"}, "Kaleidoscope one", NormalState},
        {{"-xrm", "*title: From a resource"}, "From a resource", NormalState},
        // A Latin-1 title in a UTF-8 locale: the byte that is no UTF-8 is
        // replaced in the UTF-8 name.
        {{"-title", "K\xe4se"}, "K\xe4se", NormalState, "K\xef\xbf\xbdse", {"LC_ALL=C.UTF-8"}},
    };
    char host[256] = "";
    gethostname(host, sizeof host - 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XvfbServer server(640, 480);
        Display* wm = open_window_manager(server);
        ProgramRun program(server.name(), c.args, "", c.env);
        AtMapRequest seen = read_at_map_request(wm);
        EXPECT_EQ(seen.name, c.name);
        EXPECT_EQ(seen.icon_name, c.name);
        EXPECT_EQ(seen.net_name, c.net_name.empty() ? c.name : c.net_name);
        EXPECT_EQ(seen.protocols, std::vector<std::string>{"WM_DELETE_WINDOW"});
        EXPECT_TRUE(seen.hints);
        EXPECT_TRUE(seen.input) << "the input hint, for keyboard focus";
        EXPECT_TRUE(seen.icon);
        EXPECT_EQ(seen.initial_state, c.initial_state);
        EXPECT_EQ(seen.pid, std::optional<long>(program.pid()));
        EXPECT_EQ(seen.machine, host);
        end_with_sigint(program);
        XCloseDisplay(wm);
    }
}

TEST(DoubleHyphens, EveryOptionWordTakesTwoHyphensToo) {
    // --help and --version need no display; the rest run one frame.
    RunResult help = run_program("", {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("-animation-file [filename]"), std::string::npos);
    EXPECT_EQ(help.err, "");

    XvfbServer server(320, 240);
    Display* dpy = server.connection();
    RunResult root = run_program(server.name(), {"--root", "--quit", "--size", "40", "--lines", "0",
                                                 "--circles", "0", "-bg", "#204080"});
    EXPECT_EQ(root.status, 0);
    EXPECT_EQ(root.err, "") << "nothing unknown";
    Pixels frame = grab_window(dpy, DefaultRootWindow(dpy));
    EXPECT_EQ(frame.count(named_pixel(dpy, "#204080")), frame.values.size()) << "the root took the frame";

    Window target = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 120, 90, 0, 0, 0);
    XMapWindow(dpy, target);
    XSync(dpy, False);
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", target);
    RunResult embedded = run_program(server.name(), {"--window-id", id, "--quit"});
    EXPECT_EQ(embedded.status, 0);
    EXPECT_EQ(embedded.err, "");
}

TEST(Version, PrintedWithoutADisplay) {
    for (const char* word : {"-version", "--version"}) {
        RunResult run = run_program("", {word, "-root"});
        EXPECT_EQ(run.status, 0) << word;
        EXPECT_EQ(run.out, std::string("xprismoire ") + XPRISMOIRE_VERSION + "\n") << word;
        EXPECT_EQ(run.err, "") << word;
    }
}

// ------------------------------------------------------------ a window gone

// The window drawn in destroyed by another client: the program's own
// top-level window closed by a user's xdotool, or the window inside it that
// shows the frames destroyed alone, or the window a screensaver daemon
// handed over (by -window-id, or by XSCREENSAVER_WINDOW under -root)
// destroyed by the daemon, here the test's own connection. Alone, that is
// the end of the run with one line and status 1; after an ending signal, as
// a daemon's unblank sends it in the same moment, it is the end asked for,
// status 0 and no line. Either way the run is over at once, nothing of it
// left on the server, and never with the X library's error report.
namespace {

enum class Given { own_window, own_inner_window, window_id, daemon_variable };

struct GoneCase {
    const char* name;
    Given given;
    bool signalled_first;  // SIGTERM, then the window destroyed at once
    // The top-level window unmapped first, as a window manager iconifies
    // it: no frame drawn then, none names the window after it went.
    bool iconified_first = false;
};

void PrintTo(const GoneCase& c, std::ostream* os) { *os << c.name; }

class WindowGone : public testing::TestWithParam<GoneCase> {};

bool client_left(Display* dpy, XID client) {
    std::vector<XID> now = client_bases(dpy);
    return std::find(now.begin(), now.end(), client) == now.end();
}

}  // namespace

TEST_P(WindowGone, EndsAtOnceWithNothingLeftOnTheServer) {
    const GoneCase& c = GetParam();
    XvfbServer server(640, 480);
    Display* dpy = server.connection();
    // Every time: the order of what the program reads first may differ.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const std::vector<XID> before = client_bases(dpy);
        Window target = None;
        char id[32];
        std::vector<std::string> args, env;
        if (c.given != Given::own_window) {
            target = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 300, 200, 0, 0, 0);
            XMapWindow(dpy, target);
            XSync(dpy, False);
            std::snprintf(id, sizeof id, "0x%lx", target);
            if (c.given == Given::window_id) args = {"-window-id", id};
            if (c.given == Given::daemon_variable) {
                args = {"-root"};
                env = {std::string("XSCREENSAVER_WINDOW=") + id};
            }
        }
        ProgramRun program(server.name(), args, "", env);
        bool own = c.given == Given::own_window || c.given == Given::own_inner_window;
        if (own) {
            Window inner = wait_for_canvas(dpy);
            ASSERT_NE(inner, None);
            // The run's end names the top-level window, whichever went.
            std::snprintf(id, sizeof id, "0x%lx", find_program_window(dpy));
            target = c.given == Given::own_inner_window ? inner : find_program_window(dpy);
        } else {
            ASSERT_TRUE(wait_for_frame(dpy, target));
        }
        const XID client = client_since(dpy, before);
        ASSERT_NE(client, None);
        std::map<std::string, long> held = client_resources(dpy, client);
        ASSERT_GT(held["PIXMAP"], 0) << "the frames' pixmaps, which must not outlive the run";
        ASSERT_GT(held["GC"], 0);

        double destroyed = program.seconds_since_start();
        if (c.signalled_first) program.signal(SIGTERM);
        if (c.iconified_first) XUnmapWindow(dpy, find_program_window(dpy));
        if (c.given == Given::own_window) {
            ShellResult closed =
                shell("DISPLAY=" + server.name() + " xdotool windowclose " + std::to_string(target) + " 2>&1");
            ASSERT_EQ(closed.status, 0) << closed.out;
        } else {
            XDestroyWindow(dpy, target);
            XSync(dpy, False);
        }
        // The client goes from the server once the process has ended and
        // the server has seen its connection close.
        bool left = wait_until([&] { return !program.running() && client_left(dpy, client); }, 10);
        held = client_resources(dpy, client);
        EXPECT_TRUE(left) << "still held on the server: " << held["PIXMAP"] << " pixmaps, " << held["GC"] << " GCs";
        RunResult run = program.wait(1);
        if (c.signalled_first) {
            EXPECT_EQ(run.status, 0) << "the end asked for";
            EXPECT_EQ(run.err, "");
        } else {
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.err, std::string("xprismoire: the window ") + id + " is gone\n") << "no X error report";
        }
        // Within about a second of the window gone; an ending asked for
        // first is over within the two seconds every ending takes at most.
        const double bound = c.signalled_first ? 2.0 : 1.5;
        EXPECT_LT(run.seconds - destroyed, bound) << "ended " << run.seconds - destroyed << " s after";
    }
}

INSTANTIATE_TEST_SUITE_P(Clients, WindowGone,
                         testing::Values(GoneCase{"OwnWindowClosed", Given::own_window, false},
                                         GoneCase{"OwnWindowClosedAfterASignal", Given::own_window, true},
                                         GoneCase{"OwnInnerWindowDestroyed", Given::own_inner_window, false},
                                         GoneCase{"OwnInnerWindowDestroyedWhileIconified", Given::own_inner_window,
                                                  false, true},
                                         GoneCase{"WindowIdDestroyed", Given::window_id, false},
                                         GoneCase{"WindowIdAtUnblank", Given::window_id, true},
                                         GoneCase{"DaemonWindowDestroyed", Given::daemon_variable, false},
                                         GoneCase{"DaemonWindowAtUnblank", Given::daemon_variable, true}),
                         [](const auto& run) { return std::string(run.param.name); });

TEST(AnimationFile, NoneFoundIsSaidOnceAndTheRunGoesOn) {
    XvfbServer server(640, 480);
    std::string dir = temp_dir("no-animation-file");
    ProgramRun program(server.name(), {"-animation-file", "missing.dat"}, dir);
    Window canvas = wait_for_canvas(server.connection());
    ASSERT_NE(canvas, None);
    press_key(server.connection(), canvas, XK_d);
    ASSERT_TRUE(wait_until([&] { return program.out_so_far().find("animations_number = 0") != std::string::npos; }));
    RunResult run = end_with_sigint(program);
    EXPECT_EQ(run.out, "animations_number = 0\n\n") << "the dump as before";
    const std::string line = "xprismoire: no animation file found (tried: missing.dat, ";
    ASSERT_EQ(run.err.rfind(line, 0), 0u) << run.err;
    EXPECT_EQ(run.err.find(line, 1), std::string::npos) << "once";
    EXPECT_NE(run.err.find("/missing.dat)\n"), std::string::npos) << run.err;
}

TEST(Resources, TheDatabaseGivesDefaultsTheCommandLineOverrides) {
    XvfbServer server(320, 240);
    Display* dpy = server.connection();
    // What xrdb leaves on the root window from ~/.Xresources.
    const std::string database =
        "XPrismoire*root: true\nXPrismoire*quit: on\nXPrismoire*lines: 0\nXPrismoire*circles: 0\n"
        "XPrismoire*background: #204080\n";
    XChangeProperty(dpy, DefaultRootWindow(dpy), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(database.data()), static_cast<int>(database.size()));
    XSync(dpy, False);
    const unsigned long blue = named_pixel(dpy, "#204080");

    RunResult run = run_program(server.name(), {});
    EXPECT_EQ(run.status, 0) << "-root -quit from the resources: " << run.err;
    Pixels empty = grab_window(dpy, DefaultRootWindow(dpy));
    EXPECT_EQ(empty.count(blue), empty.values.size()) << "no lines, no circles";

    run = run_program(server.name(), {"-lines", "40"});
    EXPECT_EQ(run.status, 0);
    Pixels drawn = grab_window(dpy, DefaultRootWindow(dpy));
    EXPECT_LT(drawn.count(blue), drawn.values.size()) << "the command line's lines";

    // A resource's value is checked as the command line's is: none slips
    // through to run with a value nobody asked for.
    const struct {
        const char* resource;
        const char* line;
    } refused[] = {
        {"*size: 0", "xprismoire: resource size 0: the value must be from 1 to 12443\n"},
        {"*compose: bogus", "xprismoire: resource compose bogus: the value must be server, client, ring or auto\n"},
        {"*maxFps: fast", "xprismoire: resource maxFps fast: the value must be from 0 to 1000\n"},
    };
    for (const auto& r : refused) {
        run = run_program(server.name(), {"-xrm", r.resource});
        EXPECT_EQ(run.status, 2) << r.resource;
        EXPECT_EQ(run.err, r.line);
    }
    run = run_program(server.name(), {"-xrm", "*size: 0", "-size", "40"});
    EXPECT_EQ(run.status, 0) << run.err;
}
