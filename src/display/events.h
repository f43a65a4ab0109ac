// What the server and the window manager tell the program between frames:
// the keys q, a, p and d, exposures (the last frame is shown again),
// configure events (the tiling is planned anew) and the close request.
#pragma once

#include <X11/Intrinsic.h>
#include <X11/keysym.h>

// What a key press does, looked up by the key's unshifted symbol.
struct KeyAction {
    KeySym keysym;
    void (*action)();
};
extern const KeyAction key_actions[];
// The action bound to a symbol, or nullptr.
void (*key_action(KeySym keysym))();

void add_event_handlers();
void on_expose(Widget widget, XtPointer client_data, XEvent* event, Boolean* continue_dispatch);
void on_key(Widget widget, XtPointer client_data, XEvent* event, Boolean* continue_dispatch);
void on_structure(Widget widget, XtPointer client_data, XEvent* event, Boolean* continue_dispatch);
void on_resize();
