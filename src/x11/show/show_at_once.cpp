#include <sys/timerfd.h>

#include "x11/show/showing.h"
#include "base/clock.h"
#include "x11/show/readout.h"

bool set_frame_timer(Pacing& pacing, double due) {
    if (pacing.timer_fd < 0) return false;
    itimerspec when{};
    when.it_value = timespec_of(due);
    return timerfd_settime(pacing.timer_fd, TFD_TIMER_ABSTIME, &when, nullptr) == 0;
}

// The one frame of -quit, left as a still or the wallpaper, has no rate to
// show.
bool readout_shown(const Settings& s) { return s.fps && !s.quit; }

void draw_readout_into(const ShowParts& parts, Drawable where) {
    char text[64];
    readout_text(parts.pacing.meter, text, sizeof text);
    for (const PictureArea& area : parts.pictures.layout.areas)
        draw_readout(parts.surface, where, area.x, area.y, text);
}

double ShowAtOnce::frame_due(double now) {
    const Pacing& pacing = parts_.pacing;
    double period = frame_period(pacing.clock, pacing.refresh_hz, parts_.settings.max_fps);
    return pacing.previous_due < 0 ? now : next_start_after(pacing.previous_due, now, period);
}

// The server finishes the last frame before the next is composed: left to
// itself the client queues frames far faster than a large window is drawn,
// and the screen falls behind by as many frames as the connection holds,
// keys and the animation clock with it. A composer that waits for the
// server within its frame (the client composer's read-back of the cell)
// bounds this by itself.
double ShowAtOnce::before_compose(Composer& c, Tiling&) {
    if (c.bounds_run_ahead()) return 0;
    double asked = monotonic_seconds();
    XSync(parts_.surface.connection.display, False);
    return monotonic_seconds() - asked;
}

// The readout goes into the frame, or onto the window after it where the
// frame is no pixmap. A frame that a wait follows is shown now, not when
// the next one comes.
void ShowAtOnce::show(Composer& c, const Tiling& t, double now, double server_wait) {
    const Settings& s = parts_.settings;
    const Surface& sf = parts_.surface;
    Pixmap frame = None;
    if (readout_shown(s)) {
        count_frame(parts_.pacing.meter, now, c.bounds_run_ahead() ? c.server_wait() : server_wait);
        frame = c.frame_pixmap(sf, t);
        if (frame != None) draw_readout_into(parts_, frame);
    }
    c.show_composed(sf, t);
    if (readout_shown(s) && frame == None) {
        draw_readout_into(parts_, sf.windows.canvas_window);
        XFlush(sf.connection.display);
    }
    if (s.max_fps > 0 || s.wait > 0 || s.quit || parts_.pacing.clock == FrameClock::refresh_timer) c.finish(sf, t);
}

void ShowAtOnce::last_frame(Composer& c, const Tiling& t) { c.show_composed(parts_.surface, t); }

void ShowAtOnce::show_again(Composer& c, const Tiling& t) { c.show(parts_.surface, t); }
