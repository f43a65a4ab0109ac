// Frames shown at the display's refresh through the server's Present
// extension: a finished frame's pixmap is handed over for a vertical blank
// and copied to the window there, never half-drawn and never more often
// than the display refreshes. The record keeps the extension's event
// context on the window, the frames in flight (presented, not yet shown),
// the last completion's refresh and moment, and the pixmaps the server has
// not finished with. Its events reach it through x11/windows/extension_events
// and call `changed` after each, so the program can start the next frame.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <vector>

struct Presenting {
    bool open = false;
    int opcode = 0;             // the extension's major opcode: whose generic events are its
    XID events = None;          // the event context selected on the window
    Window window = None;
    GC copy_gc = None;          // an exposure repaired from the frame shown
    std::uint32_t serial = 0;   // of the frame presented last
    int in_flight = 0;          // presented, their completions not yet here
    std::vector<std::uint32_t> awaited;  // the serials of those
    std::uint32_t completed_serial = 0;  // the highest completed
    std::uint32_t heard_serial = 0;      // of the completion heard last
    bool heard = false;                  // a completion heard since the frames looked
    double presented_at = 0;    // when it was handed over, monotonic seconds
    bool server_has_it = false;  // a round trip since has shown the server took the request
    std::uint64_t completed_msc = 0;  // the refresh of the last completion, shown or skipped
    double completed_ust = 0;         // when that refresh began, monotonic seconds
    bool last_shown = false;    // the last completion showed the frame (not skipped)
    std::vector<Pixmap> busy;   // presented and not yet idle, once for each time presented
    int pieces = 1;             // presents a frame takes: one, or one per monitor showing the same picture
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
// Frames in flight: a frame presented in several pieces counts once.
int frames_in_flight(const Presenting& p);
// The pixmaps presented and not yet idle, each once.
std::size_t busy_pixmaps(const Presenting& p);
// The frames go to another window from now on (an animated root that moves
// to a desktop window and back): the events are those of the new window,
// and the frame in flight and the pixmaps presented on the old one are no
// longer waited for.
void move_present(Presenting& p, Display* display, Window window);
// After a rebuild the pixmaps presented are gone; their idle events are
// no longer waited for.
void forget_pixmaps(Presenting& p);
void close_present(Presenting& p, Display* display);
// At the end: until every frame presented is shown, for at most `limit`
// seconds, reading Present's events alone, so that none is shown after the
// last frame is left on the window.
void wait_for_presented(Presenting& p, Display* display, double limit);
