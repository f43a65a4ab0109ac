// What the server and the window manager tell the program between frames:
// key presses, exposures, configure events of the window drawn in (its new
// size), map, unmap and visibility changes, the close request, and the
// window's destruction, which goes to x11/windows/window_watch. The handlers
// keep the Surface up to date and hand the rest to the program's actions;
// they decide nothing themselves.
#pragma once

#include <X11/Intrinsic.h>

#include "x11/windows/surface.h"

// What the program does on a key, by its unshifted symbol; on the window
// manager's close request; when the window drawn in is mapped, unmapped,
// covered or uncovered; when it is exposed; and when its size has changed
// (the Surface holds the new one). `program` is handed to each.
struct EventActions {
    void* program = nullptr;
    void (*key)(void* program, KeySym keysym) = nullptr;
    void (*close)(void* program) = nullptr;
    void (*visibility)(void* program) = nullptr;
    void (*exposed)(void* program) = nullptr;
    void (*resized)(void* program) = nullptr;
};

// The handlers' client data: the surface they keep up to date and what
// they call. It must live as long as the handlers.
struct EventRouting {
    Surface* surface = nullptr;
    EventActions actions;
};

void add_event_handlers(EventRouting& routing);
// An animated root that moves to a desktop window and back: the handlers
// of the program's own window, added and removed with it (no keys in the
// desktop window that stands in for the root).
void add_own_window_handlers(EventRouting& routing);
void remove_own_window_handlers(EventRouting& routing);
