/*
 * Hands finished pixmaps to the server and keeps account of what it has not yet reported back.
 * open_present selects the events on a window and registers on_generic_event, which passes
 * completions and idle notices into the shared Presenting record and then calls `changed`.
 * present_pixmap adds to the busy list what idle later removes. The record has to be opened before
 * frames are presented, and a serial of 0 marks a window without a frame yet.
 */
#include "x11/show/present.h"

#include <X11/extensions/Xpresent.h>
#include <poll.h>

#include <algorithm>

#include "base/clock.h"
#include "base/memory.h"
#include "x11/windows/error_trap.h"
#include "x11/windows/extension_events.h"
#include "x11/windows/window_watch.h"

// The server's moments are microseconds of the monotonic clock on the
// servers known; one on another clock is taken as heard now.
static double ust_seconds(std::uint64_t ust) {
    // At now = 100.0, a ust of 99990000 gives 99.99 and is kept; one of 5000000 gives 5.0, over a
    // second off, so 100.0 is returned.
    double now = monotonic_seconds(), at = static_cast<double>(ust) * 1e-6;
    return at > now - 1 && at < now + 1 ? at : now;
}

static void completed(Presenting& p, const XPresentCompleteNotifyEvent& e) {
    // A frame presented on the window drawn in before is no longer waited
    // for; which frame a completion is of, the frames in flight say.
    if (e.kind != PresentCompleteKindPixmap || e.window != p.window) return;
    p.last_completion = {e.serial_number, e.msc, ust_seconds(e.ust), e.mode != PresentCompleteModeSkip,
                         monotonic_seconds()};
    p.completion_unread = true;
}

static void idle(Presenting& p, const XPresentIdleNotifyEvent& e) {
    auto at = std::find(p.busy.begin(), p.busy.end(), e.pixmap);
    // Takes out one entry only: a pixmap presented twice stays busy until its second idle event.
    // One no longer listed, as after forget_pixmaps, is ignored.
    if (at != p.busy.end()) p.busy.erase(at);
}

static bool on_generic_event(XEvent* event, void* data) {
    Presenting& p = *static_cast<Presenting*>(data);
    XGenericEventCookie* cookie = &event->xcookie;
    if (cookie->extension != p.opcode) return false;
    if (XGetEventData(cookie->display, cookie)) {
        if (cookie->evtype == PresentCompleteNotify)
            completed(p, *static_cast<XPresentCompleteNotifyEvent*>(cookie->data));
        else if (cookie->evtype == PresentIdleNotify)
            idle(p, *static_cast<XPresentIdleNotifyEvent*>(cookie->data));
        XFreeEventData(cookie->display, cookie);
    }
    if (p.changed) p.changed(p.data);
    return true;
}

static void select_events(Presenting& p, Display* display, Window window) {
    p.window = window;
    p.events = XPresentSelectInput(display, window, PresentCompleteNotifyMask | PresentIdleNotifyMask);
}

bool open_present(Presenting& p, Display* display, Window window) {
    int event_base = 0, error_base = 0, major = 1, minor = 0;
    if (!XPresentQueryExtension(display, &p.opcode, &event_base, &error_base)) return false;
    if (!XPresentQueryVersion(display, &major, &minor)) return false;
    select_events(p, display, window);
    p.copy_gc = must(XCreateGC(display, window, 0, nullptr));
    // Otherwise copies made with this context could bring GraphicsExpose or NoExpose events back.
    XSetGraphicsExposures(display, p.copy_gc, False);
    handle_extension_events(display, GenericEvent, on_generic_event, &p);
    p.open = true;
    return true;
}

bool present_pixmap(Presenting& p, Display* display, Pixmap pixmap, std::uint64_t target_msc, double now, int x, int y,
                    XID update) {
    const bool first = p.serial == 0;
    ++p.serial;
    auto present = [&] {
        XPresentPixmap(display, p.window, pixmap, p.serial, None, update, x, y, None, None, None, PresentOptionCopy,
                       target_msc, 0, 0, nullptr, 0);
    };
    // The first frame under a trap: a server that will not present to the
    // window refuses it, and the frames are shown another way.
    if (!first) {
        present();
    } else if (!requests_taken(display, present)) {
        close_present(p, display);
        return false;
    }
    XFlush(display);
    p.presented_at = now;
    // Only the trapped first request has made a round trip; a later one is just flushed, and the
    // server may not have read it yet.
    p.server_has_it = first;
    p.busy.push_back(pixmap);
    return true;
}

bool move_present(Presenting& p, Display* display, Window window) {
    if (!p.open || window == p.window) return false;
    // Comes before select_events, which overwrites the old window and event context needed here.
    XPresentFreeInput(display, p.window, p.events);
    select_events(p, display, window);
    // The first frame on the new window is checked as the first of all was.
    p.serial = 0;
    p.busy.clear();
    return true;
}

void forget_pixmaps(Presenting& p) { p.busy.clear(); }

std::size_t busy_pixmaps(const Presenting& p) {
    // A picture presented for three monitors is listed three times but counts once: {A, B, A}
    // sorts to {A, A, B} and gives 2.
    std::vector<Pixmap> distinct = p.busy;
    std::sort(distinct.begin(), distinct.end());
    return static_cast<std::size_t>(std::unique(distinct.begin(), distinct.end()) - distinct.begin());
}

void close_present(Presenting& p, Display* display) {
    if (!p.open) return;
    if (p.copy_gc != None) XFreeGC(display, p.copy_gc);
    p.copy_gc = None;
    p.open = false;
    p.busy.clear();
    stop_handling(on_generic_event);
}

// Xlib allows no calls of its own inside this predicate, so it reads only fields already in the
// event; on_generic_event fetches the payload afterwards.
static Bool is_present_event(Display*, XEvent* event, XPointer data) {
    const Presenting& p = *reinterpret_cast<const Presenting*>(data);
    return event->type == GenericEvent && event->xcookie.extension == p.opcode;
}

void wait_for_presented(Presenting& p, Display* display, const FrameTargets& frames, double limit) {
    if (!p.open) return;
    XFlush(display);
    double until = monotonic_seconds() + limit;
    while (frames_in_flight(frames) > 0 && monotonic_seconds() < until) {
        XEvent event;
        if (XCheckIfEvent(display, &event, is_present_event, reinterpret_cast<XPointer>(&p))) {
            // `changed` runs in here and has to bring down the count of frames in flight, or the
            // loop lasts until its time limit.
            on_generic_event(&event, &p);
            continue;
        }
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        // Sleeps at most 5 ms, so the limit is checked again even when the connection stays
        // silent.
        poll(&connection, 1, 5);
        XEventsQueued(display, QueuedAfterReading);
    }
}
