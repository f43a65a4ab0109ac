/*
 * Finds the program's window by its class among a parent's direct children, waits until it is
 * viewable, and sends it the window manager's close request. Each lookup asks the server afresh.
 */
#include "support/windows.h"
#include "harness/client_message.h"
#include "support/wait.h"

#include <X11/Xutil.h>

#include <cstring>

Window find_program_window(Display* dpy, Window parent) {
    Window root_return, parent_return, *children = nullptr;
    unsigned int n = 0;
    XQueryTree(dpy, parent == None ? DefaultRootWindow(dpy) : parent, &root_return, &parent_return, &children, &n);
    Window found = None;
    for (unsigned int i = 0; i < n && found == None; ++i) {
        XClassHint hint{};
        if (XGetClassHint(dpy, children[i], &hint)) {
            if (hint.res_class && std::strcmp(hint.res_class, "XPrismoire") == 0) found = children[i];
            // Both strings are the caller's to free, whether or not the class matched.
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
    }
    if (children) XFree(children);
    return found;
}

// At the limit this returns the last lookup's result, which may be a window not yet viewable.
Window wait_for_program_window(Display* dpy, double limit_seconds) {
    Window w = None;
    wait_until([&] {
        w = find_program_window(dpy);
        if (w == None) return false;
        XWindowAttributes a = attributes_of(dpy, w);
        return a.map_state == IsViewable;
    }, limit_seconds);
    return w;
}

Window first_child(Display* dpy, Window w) {
    Window root_return, parent, *children = nullptr;
    unsigned int n = 0;
    XQueryTree(dpy, w, &root_return, &parent, &children, &n);
    // The server lists children from bottom to top, so this is the lowest in the stack.
    Window child = n > 0 ? children[0] : None;
    if (children) XFree(children);
    return child;
}

XWindowAttributes attributes_of(Display* dpy, Window w) {
    // Zeroed so that a failed query reads as IsUnmapped, which keeps the wait above polling.
    XWindowAttributes a{};
    XGetWindowAttributes(dpy, w, &a);
    return a;
}

void send_delete_request(Display* dpy, Window shell) {
    send_client_message(dpy, shell, shell, NoEventMask, "WM_PROTOCOLS",
                        {static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False)), CurrentTime});
}
