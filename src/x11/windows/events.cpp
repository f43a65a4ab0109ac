#include "x11/windows/events.h"

#include "x11/windows/connection.h"
#include "x11/windows/window_watch.h"

static EventRouting& routing_of(XtPointer client_data) { return *static_cast<EventRouting*>(client_data); }

static void on_key(Widget, XtPointer client_data, XEvent* event, Boolean*) {
    if (event->type != KeyPress) return;
    EventRouting& r = routing_of(client_data);
    // Index 0: the key's plain symbol, so Shift, Lock and the rest do not
    // matter.
    r.actions.key(r.actions.program, XLookupKeysym(&event->xkey, 0));
}

static void on_expose(Widget, XtPointer client_data, XEvent* event, Boolean*) {
    if (event->type != Expose) return;
    EventRouting& r = routing_of(client_data);
    r.actions.exposed(r.actions.program);
}

// Map, unmap and visibility events of the window drawn in: true when the
// event was one of them.
static bool note_visibility(EventRouting& routing, const XEvent& event) {
    Surface& sf = *routing.surface;
    switch (event.type) {
        case MapNotify:
            sf.windows.mapped = true;
            break;
        case UnmapNotify:
            sf.windows.mapped = false;
            break;
        case VisibilityNotify:
            sf.windows.fully_obscured = event.xvisibility.state == VisibilityFullyObscured;
            break;
        default:
            return false;
    }
    if (routing.actions.visibility) routing.actions.visibility(routing.actions.program);
    return true;
}

static void on_visibility(Widget, XtPointer client_data, XEvent* event, Boolean*) {
    note_visibility(routing_of(client_data), *event);
}

// Whether a later configure event of the window is already queued: then
// this one's size is passed on the way, and only the last is planned for
// (a storm of resizes is caught up at once, not one plan at a time). What
// has come is read first; nothing leaves the queue.
struct LaterConfigure {
    Window window;
    bool queued;
};

static Bool note_later_configure(Display*, XEvent* event, XPointer data) {
    auto* later = reinterpret_cast<LaterConfigure*>(data);
    if (event->type == ConfigureNotify && event->xconfigure.window == later->window) later->queued = true;
    return False;
}

static bool later_configure_queued(Display* display, Window window) {
    if (XEventsQueued(display, QueuedAfterReading) == 0) return false;
    LaterConfigure later{window, false};
    XEvent unused;
    XCheckIfEvent(display, &unused, note_later_configure, reinterpret_cast<XPointer>(&later));
    return later.queued;
}

// The program's own window: a configure event of the shell resizes the
// label's window to it.
static void on_structure(Widget, XtPointer client_data, XEvent* event, Boolean*) {
    EventRouting& r = routing_of(client_data);
    Surface& sf = *r.surface;
    if (note_visibility(r, *event)) return;
    if (event->type == DestroyNotify) {
        note_window_destroyed(event->xdestroywindow.window);
    } else if (event->type == ConfigureNotify) {
        if (later_configure_queued(sf.connection.display, event->xconfigure.window)) return;
        read_shell_size(sf);
        XResizeWindow(sf.connection.display, sf.windows.canvas_window, sf.windows.width, sf.windows.height);
        r.actions.resized(r.actions.program);
    } else if (event->type == ClientMessage) {
        const XClientMessageEvent& message = event->xclient;
        if (message.message_type == sf.connection.wm_protocols_atom &&
            static_cast<Atom>(message.data.l[0]) == sf.connection.wm_delete_window_atom)
            r.actions.close(r.actions.program);
    }
}

// The label's window inside the shell, which shows the frames, may be
// destroyed alone: the shell's own events do not say so.
static void on_inner_structure(Widget, XtPointer, XEvent* event, Boolean*) {
    if (event->type == DestroyNotify) note_window_destroyed(event->xdestroywindow.window);
}

// Someone else's window: it may go, and it changes size as its owner likes.
static void on_embed_structure(Widget, XtPointer client_data, XEvent* event, Boolean*) {
    EventRouting& r = routing_of(client_data);
    Surface& sf = *r.surface;
    if (event->type == DestroyNotify) note_window_destroyed(event->xdestroywindow.window);
    if (event->xany.window == sf.windows.embed_window && note_visibility(r, *event)) return;
    if (event->type != ConfigureNotify || event->xconfigure.window != sf.windows.embed_window) return;
    const XConfigureEvent& configure = event->xconfigure;
    if (configure.width == sf.windows.width && configure.height == sf.windows.height) return;
    if (later_configure_queued(sf.connection.display, sf.windows.embed_window)) return;
    sf.windows.width = configure.width;
    sf.windows.height = configure.height;
    r.actions.resized(r.actions.program);
}

// What the program's own window answers: keys, the window manager's
// messages and its size, exposures and whether it is seen. The desktop
// window that stands in for the root reads no keys, as the root does not,
// so that one command does the same with a compositing manager and without.
static void own_window_handlers(EventRouting& routing, bool add) {
    Surface& sf = *routing.surface;
    XtPointer data = &routing;
    auto handler = add ? XtAddEventHandler : XtRemoveEventHandler;
    bool keys = !sf.windows.root_stand_in;
    if (keys) handler(sf.windows.shell_widget, KeyPressMask, False, on_key, data);
    handler(sf.windows.shell_widget, StructureNotifyMask, True, on_structure, data);
    // The label's window covers the shell's, so key presses over the window
    // and its exposures are reported to the label; it gets the same handlers.
    handler(sf.windows.label_widget, ExposureMask, False, on_expose, data);
    if (keys) handler(sf.windows.label_widget, KeyPressMask, False, on_key, data);
    // Whether anyone can see the frames: the label's window, which shows them.
    handler(sf.windows.label_widget, VisibilityChangeMask, False, on_visibility, data);
    handler(sf.windows.label_widget, StructureNotifyMask, False, on_inner_structure, data);
}

void add_event_handlers(EventRouting& routing) {
    Surface& sf = *routing.surface;
    XtPointer data = &routing;
    XtAddEventHandler(sf.windows.shell_widget, ExposureMask, False, on_expose, data);
    if (sf.windows.embed_window != None)
        XtAddEventHandler(sf.windows.label_widget, StructureNotifyMask | VisibilityChangeMask, False,
                          on_embed_structure, data);
    if (sf.windows.own_window) own_window_handlers(routing, true);
}

void add_own_window_handlers(EventRouting& routing) { own_window_handlers(routing, true); }

void remove_own_window_handlers(EventRouting& routing) { own_window_handlers(routing, false); }
