// The screen's compositing manager: whether one runs (the selection
// _NET_WM_CM_S<screen> has an owner) and the watch on that selection
// through XFixes. Its owner's changes are events on the root window, which
// the toolkit hands to no widget of its own accord: the root is registered
// as a drawable of the shell, a dispatcher hands XFixes' selection events
// to the widget of their window, and the shell's handler for them keeps
// `running` and calls `changed`. The record must live as long as the watch.
#pragma once

#include <X11/Xlib.h>

#include "x11/windows/surface.h"

struct CompositorWatch {
    Atom selection = None;   // _NET_WM_CM_S<screen>
    bool watching = false;   // XFixes reports the selection's owners
    bool running = false;    // a compositing manager owns it, as last seen
    void (*changed)(void* data) = nullptr;  // after each change of its owner
    void* data = nullptr;
};

// Reads whether a compositing manager runs now and, where the server has
// XFixes, watches for one that starts or stops from then on.
void watch_compositor(CompositorWatch& w, const Surface& sf);
