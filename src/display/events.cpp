#include "display/events.h"

#include "display/composer.h"
#include "display/embed.h"
#include "display/frame.h"

static EventActions actions;

void on_key(Widget, XtPointer, XEvent* event, Boolean*) {
    if (event->type != KeyPress) return;
    // Index 0: the key's plain symbol, so Shift, Lock and the rest do not
    // matter.
    actions.key(XLookupKeysym(&event->xkey, 0));
}

void on_expose(Widget, XtPointer, XEvent* event, Boolean*) {
    if (event->type != Expose || tiling.stages_number < 0) return;
    active_composer().show(surface, tiling);
}

bool note_visibility(Surface& sf, const XEvent& event) {
    switch (event.type) {
    case MapNotify:
        sf.mapped = true;
        break;
    case UnmapNotify:
        sf.mapped = false;
        break;
    case VisibilityNotify:
        sf.fully_obscured = event.xvisibility.state == VisibilityFullyObscured;
        break;
    default:
        return false;
    }
    if (actions.visibility) actions.visibility();
    return true;
}

void on_visibility(Widget, XtPointer, XEvent* event, Boolean*) { note_visibility(surface, *event); }

void on_structure(Widget, XtPointer, XEvent* event, Boolean*) {
    if (note_visibility(surface, *event)) return;
    if (event->type == ConfigureNotify) {
        on_resize();
    } else if (event->type == ClientMessage) {
        const XClientMessageEvent& message = event->xclient;
        if (message.message_type == surface.wm_protocols_atom &&
            static_cast<Atom>(message.data.l[0]) == surface.wm_delete_window_atom)
            actions.close();
    }
}

void on_resize() {
    read_shell_size(surface);
    XResizeWindow(surface.display, surface.canvas_window, surface.width, surface.height);
    rebuild_tiling(tiling, surface, settings.size);
    active_composer().rebuild(surface, tiling);
}

void add_event_handlers(Surface& sf, EventActions wanted) {
    actions = wanted;
    XtAddEventHandler(sf.shell_widget, ExposureMask, False, on_expose, nullptr);
    if (sf.embed_window != None)
        XtAddEventHandler(sf.label_widget, StructureNotifyMask | VisibilityChangeMask, False, on_embed_configure,
                          nullptr);
    if (!sf.own_window) return;
    XtAddEventHandler(sf.shell_widget, KeyPressMask, False, on_key, nullptr);
    XtAddEventHandler(sf.shell_widget, StructureNotifyMask, True, on_structure, nullptr);
    // The label's window covers the shell's, so key presses over the window
    // and its exposures are reported to the label; it gets the same handlers.
    XtAddEventHandler(sf.label_widget, ExposureMask, False, on_expose, nullptr);
    XtAddEventHandler(sf.label_widget, KeyPressMask, False, on_key, nullptr);
    // Whether anyone can see the frames: the label's window, which shows them.
    XtAddEventHandler(sf.label_widget, VisibilityChangeMask, False, on_visibility, nullptr);
}
