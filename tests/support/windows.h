// Test support: the program's windows found from outside, by class among
// the root's children, and what the server says of them; the close request
// a window manager sends them.
#pragma once

#include <X11/Xlib.h>

// The program's top-level window, found by WM_CLASS class "XPrismoire"
// among the root's children, or among the parent's where one is given.
Window find_program_window(Display* dpy, Window parent = None);
Window wait_for_program_window(Display* dpy, double limit_seconds = 10);
// The only child of the shell's window: the label whose background shows the frames.
Window first_child(Display* dpy, Window w);
XWindowAttributes attributes_of(Display* dpy, Window w);
// The window manager's close request, as a window manager sends it.
void send_delete_request(Display* dpy, Window shell);
