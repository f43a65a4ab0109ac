#include "x11/show/show_at_once.h"

#include "base/clock.h"

double ShowAtOnce::frame_due(double now, double previous_due) {
    const Pacing& pacing = context_.pacing;
    double period = frame_period(clock(), pacing.refresh_hz, context_.settings.max_fps);
    return previous_due < 0 ? now : next_start_after(previous_due, now, period);
}

// The server finishes the last frame before the next is composed: left to
// itself the client queues frames far faster than a large window is drawn,
// and the screen falls behind by as many frames as the connection holds,
// keys and the animation clock with it. A composer that waits for the
// server within its frame (the client composer's read-back of the cell)
// bounds this by itself.
void ShowAtOnce::before_compose(Composer& c, Tiling&) {
    server_wait_ = 0;
    if (c.bounds_run_ahead()) return;
    double asked = monotonic_seconds();
    XSync(context_.surface.connection.display, False);
    server_wait_ = monotonic_seconds() - asked;
}

// The readout goes into the frame, or onto the window after it where the
// frame is no pixmap. A frame that a wait follows is shown now, not when
// the next one comes.
void ShowAtOnce::show(Composer& c, const Tiling& t, double started) {
    const Settings& s = context_.settings;
    const Surface& sf = context_.surface;
    Pixmap frame = None;
    if (readout_shown(s)) {
        count_frame(context_.pacing.meter, started, c.bounds_run_ahead() ? c.server_wait() : server_wait_);
        frame = c.frame_pixmap(sf, t);
        if (frame != None) draw_readout_into(context_, frame);
    }
    c.show_composed(sf, t);
    if (readout_shown(s) && frame == None) {
        draw_readout_into(context_, sf.windows.canvas_window);
        XFlush(sf.connection.display);
    }
    if (s.max_fps > 0 || s.wait > 0 || s.quit || clock() == FrameClock::refresh_timer) c.finish(sf, t);
}

void ShowAtOnce::last_frame(Composer& c, const Tiling& t) { c.show_composed(context_.surface, t); }

void ShowAtOnce::show_again(Composer& c, const Tiling& t) { c.show(context_.surface, t); }
