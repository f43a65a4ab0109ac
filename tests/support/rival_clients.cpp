// gtest before the X headers: X defines None, which gtest uses as a name.
#include <gtest/gtest.h>

#include "support/rival_clients.h"

#include <X11/extensions/XRes.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "support/xvfb.h"

namespace {

// A window may go before the client has done with it: no error matters.
int ignore_error(Display*, XErrorEvent*) { return 0; }
// The server gone: the process ends at once, running nothing of the test's.
int leave_at_once(Display*) { _exit(0); }

void say_ready(Display* dpy, int ready_fd) {
    XSync(dpy, False);
    char byte = 1;
    ssize_t ignored = write(ready_fd, &byte, 1);
    (void)ignored;
}

// Each window put in a frame of the manager's own, both mapped, and never
// added to the save-set; its configure requests granted as asked.
void frame_windows(Display* dpy, int ready_fd, XID) {
    Window root = DefaultRootWindow(dpy);
    XSelectInput(dpy, root, SubstructureRedirectMask);
    Window owner = XCreateSimpleWindow(dpy, root, -1, -1, 1, 1, 0, 0, 0);
    XSetSelectionOwner(dpy, XInternAtom(dpy, "_NET_WM_CM_S0", False), owner, CurrentTime);
    say_ready(dpy, ready_fd);
    for (XEvent event;;) {
        XNextEvent(dpy, &event);
        if (event.type == MapRequest) {
            Window window = event.xmaprequest.window;
            XWindowAttributes a;
            if (!XGetWindowAttributes(dpy, window, &a)) continue;
            Window frame = XCreateSimpleWindow(dpy, root, a.x, a.y, a.width, a.height, 0, 0, 0);
            XReparentWindow(dpy, window, frame, 0, 0);
            XMapWindow(dpy, window);
            XMapWindow(dpy, frame);
        } else if (event.type == ConfigureRequest) {
            const XConfigureRequestEvent& asked = event.xconfigurerequest;
            XWindowChanges changes{asked.x, asked.y, asked.width, asked.height, asked.border_width, None, Above};
            XConfigureWindow(dpy, asked.window, static_cast<unsigned>(asked.value_mask & ~(CWSibling | CWStackMode)),
                             &changes);
        }
        XFlush(dpy);
    }
}

struct Clients {
    std::vector<XResClient> known;
    bool owns(XID base, Window window) const {
        for (const XResClient& c : known)
            if (c.resource_base == base) return (window & ~c.resource_mask) == base;
        return false;
    }
    bool any_owns(Window window) const {
        for (const XResClient& c : known)
            if ((window & ~c.resource_mask) == c.resource_base) return true;
        return false;
    }
};

Clients clients_now(Display* dpy) {
    int number = 0;
    XResClient* list = nullptr;
    XResQueryClients(dpy, &number, &list);
    Clients clients{std::vector<XResClient>(list, list + number)};
    XFree(list);
    return clients;
}

// Every new child of the root that is the target's, destroyed as soon as
// its creation is heard of.
void destroy_windows(Display* dpy, int ready_fd, XID target) {
    Window root = DefaultRootWindow(dpy);
    XSelectInput(dpy, root, SubstructureNotifyMask);
    const Clients before = clients_now(dpy);
    say_ready(dpy, ready_fd);
    for (XEvent event;;) {
        XNextEvent(dpy, &event);
        if (event.type != CreateNotify || event.xcreatewindow.parent != root) continue;
        Window window = event.xcreatewindow.window;
        if (target != None ? before.owns(target, window) : !before.any_owns(window)) {
            XDestroyWindow(dpy, window);
            XFlush(dpy);
        }
    }
}

}  // namespace

void RivalClient::start(const std::string& display, void (*work)(Display*, int, XID), XID target) {
    int ready[2];
    if (pipe(ready) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        close(ready[0]);
        XSetErrorHandler(ignore_error);
        XSetIOErrorHandler(leave_at_once);
        if (Display* dpy = XOpenDisplay(display.c_str())) work(dpy, ready[1], target);
        _exit(1);
    }
    close(ready[1]);
    pollfd said{ready[0], POLLIN, 0};
    char byte = 0;
    ready_ = pid_ > 0 && poll(&said, 1, 20000) == 1 && read(ready[0], &byte, 1) == 1;
    close(ready[0]);
}

void RivalClient::stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    ready_ = false;
}

FramingWindowManager::FramingWindowManager(const std::string& display) { start(display, frame_windows, None); }

WindowDestroyer::WindowDestroyer(const std::string& display, XID target) { start(display, destroy_windows, target); }

XID client_since(Display* dpy, const std::vector<XID>& before) {
    XID found = None;
    for (XID base : client_bases(dpy))
        if (std::find(before.begin(), before.end(), base) == before.end()) found = base;
    return found;
}
