// Under a compositing manager (xcompmgr, from Debian, on the private server)
// the root window is covered by the compositor's own picture; -desktop
// draws into a desktop window that the compositor shows.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>

#include "support/xvfb.h"

namespace {

// The compositor, for as long as the test runs.
class Compositor {
public:
    // Returns right after the fork, before xcompmgr is ready, so the test has to wait for it. The
    // death signal is set before execlp and stays in force after it, so the compositor does not
    // outlive a test that crashes before the destructor runs. If execlp fails, _exit ends the
    // child without running the exit handlers it inherited from the test.
    explicit Compositor(const std::string& display) {
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            setenv("DISPLAY", display.c_str(), 1);
            execlp("xcompmgr", "xcompmgr", static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~Compositor() {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    // A copy would hold the same pid, and its destructor would signal and wait for that process a
    // second time.
    Compositor(const Compositor&) = delete;
    Compositor& operator=(const Compositor&) = delete;

private:
    pid_t pid_ = -1;
};

// The names of the atoms in a property, at most its first 32; empty if the property is missing or
// not of type ATOM. Xlib hands over 32-bit items as an array of longs, which is why the data can
// be read as Atom.
std::vector<std::string> atoms_of(Display* dpy, Window w, const char* property) {
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char* data = nullptr;
    std::vector<std::string> names;
    XGetWindowProperty(dpy, w, XInternAtom(dpy, property, False), 0, 32, False, XA_ATOM, &type, &format, &items,
                       &after, &data);
    for (unsigned long k = 0; data && k < items; ++k) {
        char* name = XGetAtomName(dpy, reinterpret_cast<Atom*>(data)[k]);
        names.push_back(name);
        XFree(name);
    }
    if (data) XFree(data);
    return names;
}

// True as soon as two pictures taken 0.2 seconds apart differ, false if none do within the limit.
// The inner wait_until has a condition that never holds, so it serves as a plain pause.
bool screen_moves(Display* dpy, double limit_seconds) {
    return wait_until([&] {
        Pixels before = grab_window(dpy, DefaultRootWindow(dpy));
        wait_until([] { return false; }, 0.2);
        return grab_window(dpy, DefaultRootWindow(dpy)).values != before.values;
    }, limit_seconds);
}

}  // namespace

TEST(Compositor, TheDesktopWindowIsSeenWhereTheRootIsNot) {
    XvfbServer server(640, 480);
    Display* dpy = server.connection();
    Compositor compositor(server.name());
    Atom manager = XInternAtom(dpy, "_NET_WM_CM_S0", False);
    // A compositing manager owns this selection for screen 0. Without the wait, the root window
    // might be grabbed while nothing covers it yet, and its frames would be seen.
    ASSERT_TRUE(wait_until([&] { return XGetSelectionOwner(dpy, manager) != None; })) << "xcompmgr runs";
    const std::vector<std::string> fast = {"-speed", "2000", "-max-fps", "30"};

    // On the root window the frames shown as its background are never seen.
    std::vector<std::string> args = fast;
    args.insert(args.end(), {"-root", "-compose", "server", "-novsync"});
    {
        ProgramRun root(server.name(), args);
        // Gives the program a second to start drawing; a still screen before that would prove
        // nothing.
        ASSERT_TRUE(wait_until([&] { return root.seconds_since_start() > 1; }));
        EXPECT_FALSE(screen_moves(dpy, 1.5)) << "the compositor's picture hides the root window";
        root.signal(SIGINT);
        EXPECT_EQ(root.wait().status, 0);
    }

    args = fast;
    args.push_back("-desktop");
    ProgramRun desktop(server.name(), args);
    Window shell = wait_for_program_window(dpy);
    ASSERT_NE(shell, None);
    XWindowAttributes a = attributes_of(dpy, shell);
    EXPECT_EQ(a.width, 640);
    EXPECT_EQ(a.height, 480);
    // The type must be this one atom alone, while the states below may come in any order and among
    // others.
    EXPECT_EQ(atoms_of(dpy, shell, "_NET_WM_WINDOW_TYPE"), std::vector<std::string>{"_NET_WM_WINDOW_TYPE_DESKTOP"});
    std::vector<std::string> states = atoms_of(dpy, shell, "_NET_WM_STATE");
    for (const char* state : {"_NET_WM_STATE_BELOW", "_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR",
                              "_NET_WM_STATE_SKIP_PAGER"})
        EXPECT_NE(std::find(states.begin(), states.end(), state), states.end()) << state;
    EXPECT_TRUE(screen_moves(dpy, 10)) << "the compositor shows the desktop window's frames";
    Pixels shown = grab_window(dpy, DefaultRootWindow(dpy));
    // Movement alone could also come from a plain screen changing colour, so the number of
    // distinct colours is checked too.
    EXPECT_GT(shown.distinct(), 10u) << "a kaleidoscope, not an empty screen";
    desktop.signal(SIGINT);
    EXPECT_EQ(desktop.wait().status, 0);
}
