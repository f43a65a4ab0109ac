// Frames shown at the display's refresh through the server's Present
// extension: a finished frame's pixmap is handed over for a vertical blank
// and copied to the window there, never half-drawn and never more often
// than the display refreshes. The record keeps the extension's event
// context on the window, the last completion heard, and the pixmaps the
// server has not finished with; the frames in flight are the pacing's
// (FrameTargets), which the completions are matched against. Its events
// reach it through x11/windows/extension_events and call `changed` after
// each, so the program can start the next frame.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <vector>

#include "base/refresh_targets.h"

struct Presenting {
    bool open = false;
    int opcode = 0;             // the extension's major opcode: whose generic events are its
    XID events = None;          // the event context selected on the window
    Window window = None;
    GC copy_gc = None;          // an exposure repaired from the frame shown
    std::uint32_t serial = 0;   // of the piece presented last
    Completion last_completion;  // the completion heard last, on this window
    bool completion_unread = false;  // one has come since the pacing last learnt from it
    double presented_at = 0;    // when it was handed over, monotonic seconds
    bool server_has_it = false;  // a round trip since has shown the server took the request
    std::vector<Pixmap> busy;   // presented and not yet idle, once for each time presented
    void (*changed)(void* data) = nullptr;  // after each of its events
    void* data = nullptr;
};

// The extension on this window; false where the server has none (then the
// record stays closed).
bool open_present(Presenting& p, Display* display, Window window);
// Hands the pixmap over for the refresh target_msc (0: the next one),
// copied, so that it is idle once shown. The first frame is checked with a
// round trip: false when the server refused it, and Present is closed.
bool present_pixmap(Presenting& p, Display* display, Pixmap pixmap, std::uint64_t target_msc, double now, int x = 0,
                    int y = 0, XID update = None);
// The pixmaps presented and not yet idle, each once.
std::size_t busy_pixmaps(const Presenting& p);
// The frames go to another window from now on (an animated root that moves
// to a desktop window and back): the events are those of the new window,
// and the pixmaps presented on the old one are no longer waited for. True
// where the window is another, whose frames in flight are then forgotten.
bool move_present(Presenting& p, Display* display, Window window);
// After a rebuild the pixmaps presented are gone; their idle events are
// no longer waited for.
void forget_pixmaps(Presenting& p);
void close_present(Presenting& p, Display* display);
// At the end: until no frame is in flight, for at most `limit` seconds,
// reading Present's events alone (whose `changed` tells the frames in
// flight), so that none is shown after the last frame is left on the
// window.
void wait_for_presented(Presenting& p, Display* display, const FrameTargets& frames, double limit);
