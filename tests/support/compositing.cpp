// gtest before the X headers: X defines None, which gtest uses as a name.
#include <gtest/gtest.h>

#include "support/compositing.h"

#include <X11/Xatom.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "support/wallpapers.h"
#include "support/xvfb.h"

Compositor::Compositor(const std::string& display, Display* dpy, const std::vector<std::string>& command)
    : dpy_(dpy), name_(command.empty() ? "" : command.front()), pid_(start_on(display, command)) {}

bool Compositor::runs() {
    Atom manager = XInternAtom(dpy_, "_NET_WM_CM_S0", False);
    return wait_until([&] { return XGetSelectionOwner(dpy_, manager) != None; });
}

void Compositor::stop() {
    if (pid_ <= 0) return;
    stop_helper(pid_, name_);
    pid_ = -1;
}

bool screen_moves(Display* dpy, double limit_seconds) {
    return wait_until([&] {
        Pixels before = grab_window(dpy, DefaultRootWindow(dpy));
        // A pause between the two looks, not a condition: only two looks
        // apart tell that the screen moves, and a fifth of a second spans
        // more than a frame; the outer wait repeats them within the limit.
        wait_until([] { return false; }, 0.2);
        return grab_window(dpy, DefaultRootWindow(dpy)).values != before.values;
    }, limit_seconds);
}

bool has_root_pixmap(Display* dpy) { return root_pixmap(dpy, "_XROOTPMAP_ID").has_value(); }
