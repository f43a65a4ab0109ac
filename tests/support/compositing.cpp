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

#include "support/xvfb.h"

Compositor::Compositor(const std::string& display, Display* dpy) : dpy_(dpy) {
    pid_ = fork();
    if (pid_ == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        setenv("DISPLAY", display.c_str(), 1);
        execlp("xcompmgr", "xcompmgr", static_cast<char*>(nullptr));
        _exit(127);
    }
}

bool Compositor::runs() {
    Atom manager = XInternAtom(dpy_, "_NET_WM_CM_S0", False);
    return wait_until([&] { return XGetSelectionOwner(dpy_, manager) != None; });
}

void Compositor::stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

bool screen_moves(Display* dpy, double limit_seconds) {
    return wait_until([&] {
        Pixels before = grab_window(dpy, DefaultRootWindow(dpy));
        wait_until([] { return false; }, 0.2);
        return grab_window(dpy, DefaultRootWindow(dpy)).values != before.values;
    }, limit_seconds);
}

bool has_root_pixmap(Display* dpy) {
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char* data = nullptr;
    XGetWindowProperty(dpy, DefaultRootWindow(dpy), XInternAtom(dpy, "_XROOTPMAP_ID", False), 0, 1, False, XA_PIXMAP,
                       &type, &format, &items, &after, &data);
    bool found = data && type == XA_PIXMAP && items == 1;
    if (data) XFree(data);
    return found;
}
