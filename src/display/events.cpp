#include "display/events.h"

#include "animation/playback.h"
#include "animation/store.h"
#include "app/lifecycle.h"
#include "app/settings.h"
#include "display/display.h"
#include "display/embed.h"
#include "display/wm.h"
#include "geometry/tiling.h"

const KeyAction key_actions[] = {
    {XK_q, exit_program},
    {XK_a, start_animation},
    {XK_p, next_picture},
    {XK_d, dump_animations},
    {NoSymbol, nullptr},
};

void (*key_action(KeySym keysym))() {
    for (const KeyAction* entry = key_actions; entry->action; ++entry)
        if (entry->keysym == keysym) return entry->action;
    return nullptr;
}

void on_key(Widget, XtPointer, XEvent* event, Boolean*) {
    if (event->type != KeyPress) return;
    // Index 0: the key's plain symbol, so Shift, Lock and the rest do not
    // matter.
    KeySym keysym = XLookupKeysym(&event->xkey, 0);
    if (auto action = key_action(keysym)) action();
}

void on_expose(Widget, XtPointer, XEvent* event, Boolean*) {
    if (event->type != Expose || stages_number < 0) return;
    XSetWindowBackgroundPixmap(display, canvas_window, levels[stages_number].pixmap);
    XClearWindow(display, canvas_window);
}

void on_structure(Widget, XtPointer, XEvent* event, Boolean*) {
    if (event->type == ConfigureNotify) {
        on_resize();
    } else if (event->type == ClientMessage) {
        const XClientMessageEvent& message = event->xclient;
        if (message.message_type == wm_protocols_atom &&
            static_cast<Atom>(message.data.l[0]) == wm_delete_window_atom)
            exit_program();
    }
}

void on_resize() {
    read_shell_size();
    XResizeWindow(display, canvas_window, settings.width, settings.height);
    rebuild_tiling();
}

void add_event_handlers() {
    XtAddEventHandler(shell_widget, ExposureMask, False, on_expose, nullptr);
    if (embed_window != None)
        XtAddEventHandler(label_widget, StructureNotifyMask, False, on_embed_configure, nullptr);
    if (settings.root != 0) return;
    XtAddEventHandler(shell_widget, KeyPressMask, False, on_key, nullptr);
    XtAddEventHandler(shell_widget, StructureNotifyMask, True, on_structure, nullptr);
    // The label's window covers the shell's, so key presses over the window
    // and its exposures are reported to the label; it gets the same handlers.
    XtAddEventHandler(label_widget, ExposureMask, False, on_expose, nullptr);
    XtAddEventHandler(label_widget, KeyPressMask, False, on_key, nullptr);
}
