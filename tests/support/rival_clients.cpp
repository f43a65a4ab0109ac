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

// A window put in a frame of the manager's own, both mapped, and never
// added to the save-set.
void frame_window(Display* dpy, Window window) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy, window, &a)) return;
    Window frame = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), a.x, a.y, a.width, a.height, 0, 0, 0);
    XReparentWindow(dpy, window, frame, 0, 0);
    XMapWindow(dpy, window);
    XMapWindow(dpy, frame);
}

// Ends its connection, where told so holding the server a moment first:
// the program's requests wait meanwhile, and are answered only after the
// server has taken the manager's selection and frames away.
[[noreturn]] void end_as_told(Display* dpy, char how) {
    if (how == 'g') {
        XGrabServer(dpy);
        XSync(dpy, False);
        usleep(300000);
    }
    _exit(0);
}

// Each window it is asked to map framed, its configure requests granted as
// asked, until it is told to end.
void frame_windows(Display* dpy, int ready_fd, int told_fd, XID) {
    Window root = DefaultRootWindow(dpy);
    XSelectInput(dpy, root, SubstructureRedirectMask);
    Window owner = XCreateSimpleWindow(dpy, root, -1, -1, 1, 1, 0, 0, 0);
    XSetSelectionOwner(dpy, XInternAtom(dpy, "_NET_WM_CM_S0", False), owner, CurrentTime);
    say_ready(dpy, ready_fd);
    for (;;) {
        pollfd ready[2] = {{ConnectionNumber(dpy), POLLIN, 0}, {told_fd, POLLIN, 0}};
        if (XPending(dpy) == 0 && poll(ready, 2, -1) > 0 && ready[1].revents) {
            char how = 0;
            end_as_told(dpy, read(told_fd, &how, 1) == 1 ? how : 0);
        }
        while (XPending(dpy) > 0) {
            XEvent event;
            XNextEvent(dpy, &event);
            if (event.type == MapRequest) frame_window(dpy, event.xmaprequest.window);
            if (event.type != ConfigureRequest) continue;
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
void destroy_windows(Display* dpy, int ready_fd, int, XID target) {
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

void RivalClient::start(const std::string& display, void (*work)(Display*, int, int, XID), XID target) {
    int ready[2], told[2];
    if (pipe(ready) != 0) return;
    if (pipe(told) != 0) {
        close(ready[0]);
        close(ready[1]);
        return;
    }
    pid_ = fork();
    if (pid_ == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        close(ready[0]);
        close(told[1]);
        XSetErrorHandler(ignore_error);
        XSetIOErrorHandler(leave_at_once);
        if (Display* dpy = XOpenDisplay(display.c_str())) work(dpy, ready[1], told[0], target);
        _exit(1);
    }
    close(ready[1]);
    close(told[0]);
    told_fd_ = told[1];
    pollfd said{ready[0], POLLIN, 0};
    char byte = 0;
    ready_ = pid_ > 0 && poll(&said, 1, 20000) == 1 && read(ready[0], &byte, 1) == 1;
    close(ready[0]);
}

void RivalClient::stop() {
    if (told_fd_ >= 0) close(told_fd_);
    told_fd_ = -1;
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    ready_ = false;
}

void RivalClient::tell(char what) {
    if (told_fd_ < 0 || pid_ <= 0) return;
    ssize_t ignored = write(told_fd_, &what, 1);
    (void)ignored;
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    ready_ = false;
}

FramingWindowManager::FramingWindowManager(const std::string& display) { start(display, frame_windows, None); }

void FramingWindowManager::end_holding_the_server() { tell('g'); }

WindowDestroyer::WindowDestroyer(const std::string& display, XID target) { start(display, destroy_windows, target); }

XID client_since(Display* dpy, const std::vector<XID>& before) {
    XID found = None;
    for (XID base : client_bases(dpy))
        if (std::find(before.begin(), before.end(), base) == before.end()) found = base;
    return found;
}
