#include "x11/front/placement.h"

#include <cstdio>

#include "base/placement.h"
#include "x11/front/window_changes.h"
#include "x11/windows/connection.h"
#include "x11/windows/events.h"
#include "x11/windows/window_watch.h"
#include "x11/windows/wm.h"

static bool follows(const XRecord& p) {
    return follows_compositor(p.settings->root, p.settings->quit, p.surface.windows.embed_window != None);
}

static bool wants_desktop(const XRecord& p) {
    return desktop_instead_of_root(p.settings->root, p.settings->quit, p.surface.windows.embed_window != None,
                                   p.compositor.running);
}

static void say_desktop() {
    std::fprintf(stderr,
                 "xprismoire: a compositing manager covers the root window; drawing in a desktop window instead\n");
}

// Between two frames: the surface's windows change, then everything made
// for the old ones follows.
static void to_desktop_window(XRecord& p) {
    say_desktop();
    Surface& sf = p.surface;
    bool made = open_desktop_window(sf);
    add_own_window_handlers(p.events);
    if (made) set_wm_properties(sf);
    follow_window(p);
    show_window(sf);
}

static void to_root_window(XRecord& p) {
    std::fprintf(stderr, "xprismoire: the compositing manager has gone; drawing on the root window again\n");
    // The window may have gone with the compositor, a window manager's
    // frame taking it along: whatever the requests below meet, it is no end.
    leave_window_watched();
    // Its unmapping and anything else still queued for it go unanswered.
    remove_own_window_handlers(p.events);
    leave_desktop_window(p.surface);
    follow_window(p);
}

static void compositor_changed(void* data) {
    XRecord& p = *static_cast<XRecord*>(data);
    bool desktop = wants_desktop(p);
    if (desktop == p.surface.windows.desktop) return;
    if (desktop)
        to_desktop_window(p);
    else
        to_root_window(p);
}

void place_root_frames(XRecord& p) {
    if (!follows(p)) return;
    defer_window_errors(p.surface.connection.app_context);
    p.compositor.changed = compositor_changed;
    p.compositor.data = &p;
    watch_compositor(p.compositor, p.surface);
    if (!wants_desktop(p)) return;
    // Start-up goes on as for -desktop: handlers, properties, the map.
    say_desktop();
    open_desktop_window(p.surface);
}
