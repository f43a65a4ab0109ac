#include "display/events.h"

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
    show_last_level(surface, tiling);
}

void on_structure(Widget, XtPointer, XEvent* event, Boolean*) {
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
}

void add_event_handlers(Surface& sf, EventActions wanted) {
    actions = wanted;
    XtAddEventHandler(sf.shell_widget, ExposureMask, False, on_expose, nullptr);
    if (sf.embed_window != None)
        XtAddEventHandler(sf.label_widget, StructureNotifyMask, False, on_embed_configure, nullptr);
    if (!sf.own_window) return;
    XtAddEventHandler(sf.shell_widget, KeyPressMask, False, on_key, nullptr);
    XtAddEventHandler(sf.shell_widget, StructureNotifyMask, True, on_structure, nullptr);
    // The label's window covers the shell's, so key presses over the window
    // and its exposures are reported to the label; it gets the same handlers.
    XtAddEventHandler(sf.label_widget, ExposureMask, False, on_expose, nullptr);
    XtAddEventHandler(sf.label_widget, KeyPressMask, False, on_key, nullptr);
}
