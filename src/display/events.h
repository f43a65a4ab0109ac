// What the server and the window manager tell the program between frames:
// key presses (handed to the program's key table), exposures (the last frame
// is shown again), configure events (the tiling is planned anew) and the
// close request.
#pragma once

#include <X11/Intrinsic.h>

#include "display/levels.h"
#include "display/surface.h"

// What the program does on a key, by its unshifted symbol, on the window
// manager's close request, and when the window drawn in is mapped, unmapped,
// covered or uncovered.
struct EventActions {
    void (*key)(KeySym keysym);
    void (*close)();
    void (*visibility)();
};

void add_event_handlers(Surface& sf, EventActions actions);
void on_expose(Widget widget, XtPointer client_data, XEvent* event, Boolean* continue_dispatch);
void on_key(Widget widget, XtPointer client_data, XEvent* event, Boolean* continue_dispatch);
void on_structure(Widget widget, XtPointer client_data, XEvent* event, Boolean* continue_dispatch);
void on_resize();
// Map, unmap and visibility events of the window drawn in: true when the
// event was one of them.
bool note_visibility(Surface& sf, const XEvent& event);
void on_visibility(Widget widget, XtPointer client_data, XEvent* event, Boolean* continue_dispatch);
