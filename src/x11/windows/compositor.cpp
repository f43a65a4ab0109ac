#include "x11/windows/compositor.h"

#include <X11/Intrinsic.h>
#include <X11/extensions/Xfixes.h>

#include <string>

static void on_selection_owner(Widget, XtPointer client_data, XEvent* event, Boolean*) {
    CompositorWatch& w = *static_cast<CompositorWatch*>(client_data);
    const auto& e = *reinterpret_cast<XFixesSelectionNotifyEvent*>(event);
    if (e.selection != w.selection) return;
    // A new owner, or the owner's window or connection gone with it.
    bool running = e.subtype == XFixesSetSelectionOwnerNotify && e.owner != None;
    if (running == w.running) return;
    w.running = running;
    if (w.changed) w.changed(w.data);
}

// The toolkit's own dispatcher drops every extension event: this one hands
// them to the widget their window belongs to.
static Boolean dispatch_to_widget(XEvent* event) {
    Widget widget = XtWindowToWidget(event->xany.display, event->xany.window);
    return widget ? XtDispatchEventToWidget(widget, event) : False;
}

void watch_compositor(CompositorWatch& w, const Surface& sf) {
    Display* d = sf.connection.display;
    std::string name = "_NET_WM_CM_S" + std::to_string(sf.connection.screen_number);
    w.selection = XInternAtom(d, name.c_str(), False);
    int event_base = 0, error_base = 0, major = 2, minor = 0;
    if (XFixesQueryExtension(d, &event_base, &error_base) && XFixesQueryVersion(d, &major, &minor) && major >= 1) {
        int type = event_base + XFixesSelectionNotify;
        XtRegisterDrawable(d, sf.connection.root_window, sf.windows.shell_widget);
        XtSetEventDispatcher(d, type, dispatch_to_widget);
        XtInsertEventTypeHandler(sf.windows.shell_widget, type, nullptr, on_selection_owner, &w, XtListTail);
        XFixesSelectSelectionInput(d, sf.connection.root_window, w.selection,
                                   XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                       XFixesSelectionClientCloseNotifyMask);
        w.watching = true;
    }
    // Read once the watch is on, so that no change falls between the two.
    w.running = XGetSelectionOwner(d, w.selection) != None;
}
