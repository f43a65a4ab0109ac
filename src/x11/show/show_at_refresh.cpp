#include <algorithm>
#include <cstdio>

#include "base/clock.h"
#include "x11/show/readout.h"
#include "x11/show/show_at_refresh.h"

// How long a presented frame may go unshown before Present counts as
// failed: many refreshes at any real rate.
constexpr double present_patience = 2.0;

ShowAtRefresh::ShowAtRefresh(const ShowContext& context)
    : FrameShow(FrameClock::present), context_(context), presenting_(context.presenting) {
    presenting_.changed = on_present_event;
    presenting_.data = this;
    // The monitor's mode is the guess until the clock has said.
    set_least_step(context_.pacing.targets, period(), context_.settings.max_fps);
    // A background of the window's own would be painted first at each
    // exposure.
    const Surface& sf = context_.surface;
    if (sf.windows.own_window) XSetWindowBackgroundPixmap(sf.connection.display, sf.windows.canvas_window, None);
}

ShowAtRefresh::~ShowAtRefresh() { presenting_.changed = nullptr; }

// Present's events: a frame shown, or a pixmap idle again; the next frame
// may now be due.
void ShowAtRefresh::on_present_event(void* self) {
    auto& show = *static_cast<ShowAtRefresh*>(self);
    show.count_shown();
    show.context_.hooks.frames_wanted(show.context_.hooks.loop);
}

std::optional<FrameClock> ShowAtRefresh::fallback() const {
    if (!failed_) return std::nullopt;
    return FrameClock::refresh_timer;
}

double ShowAtRefresh::period() const {
    return refresh_period(context_.pacing.present_clock, context_.pacing.refresh_hz);
}

// A completion in: the clock and the step learn from it, and a frame shown
// is the one the readout counts.
void ShowAtRefresh::count_shown() {
    Pacing& pacing = context_.pacing;
    if (!presenting_.completion_unread) return;
    presenting_.completion_unread = false;
    pacing.shown_at = monotonic_seconds();
    if (learn_from_completion(pacing.present_clock, pacing.targets, pacing.meter, presenting_.last_completion,
                              pacing.refresh_hz, context_.settings.max_fps) &&
        count_frame(pacing.meter, pacing.shown_at, pacing.server_wait))
        pacing.measure_server = true;
}

// The frames go on, shown at once, on the timer at the refresh rate.
void ShowAtRefresh::fall_back(const char* why) {
    Pacing& pacing = context_.pacing;
    close_present(presenting_, context_.surface.connection.display);
    forget_frames_in_flight(pacing.targets);
    failed_ = true;
    std::fprintf(stderr, "xprismoire: %s; frames follow the program's timer at %.0f a second\n", why,
                 pacing.refresh_hz / pacing.refreshes);
}

// A frame waits for the last one to be shown and for every pixmap
// presented to be idle: Present's events bring the loop back. One that
// never comes is a Present that failed.
bool ShowAtRefresh::allows_frame(double now) {
    // With two in flight, the pixmap drawn into is idle: the other one.
    const Pacing& pacing = context_.pacing;
    if (frame_may_begin(pacing.targets, pacing.present_clock, busy_pixmaps(presenting_))) return true;
    if (now - presenting_.presented_at < present_patience) return false;
    // A server still busy with a huge frame has not even seen the request:
    // the patience counts from the moment it has.
    if (!presenting_.server_has_it) {
        XSync(context_.surface.connection.display, False);
        presenting_.server_has_it = true;
        presenting_.presented_at = monotonic_seconds();
        context_.hooks.wake_at(context_.hooks.loop, presenting_.presented_at + present_patience);
        return false;
    }
    fall_back("the server did not show a frame presented two seconds ago");
    return true;
}

// Where frames queue ahead, the next is begun as soon as this one is on
// its way, not once the server has said it was shown.
bool ShowAtRefresh::waits_for_display() const {
    const Pacing& pacing = context_.pacing;
    return waits_for_word(pacing.targets, pacing.present_clock, busy_pixmaps(presenting_));
}

double ShowAtRefresh::frame_due(double now, double) {
    const Pacing& pacing = context_.pacing;
    return compose_due(pacing.targets, pacing.present_clock, period(), pacing.frame_work, now);
}

void ShowAtRefresh::before_compose(Composer& c, Tiling& t) {
    keep_busy_pixmaps(t, context_.pictures, context_.surface, presenting_.busy);
    c.keep_clear_of(presenting_.busy);
}

// The frame, the readout in it, handed over for its refresh. The readout's
// milliseconds are those of a round trip once the frame's requests are
// sent, the server's work on them, taken once a second: the completions
// pace the frames, and a round trip every frame would cap them at one over
// its time on a slow network.
void ShowAtRefresh::show(Composer& c, const Tiling& t, double started) {
    const Surface& sf = context_.surface;
    Pacing& pacing = context_.pacing;
    std::vector<FramePiece> pieces = frame_pieces(c, *context_.composer, context_.pictures, sf, t);
    if (readout_shown(context_.settings)) draw_readout_in(pieces);
    if (readout_shown(context_.settings) && pacing.measure_server) {
        double sent = monotonic_seconds();
        XSync(sf.connection.display, False);
        pacing.server_wait = monotonic_seconds() - sent;
        pacing.measure_server = false;
    }
    double now = monotonic_seconds();
    pacing.frame_work = work_after_frame(pacing.frame_work, now - started);
    PresentedFrame frame = presented_frame(presenting_.serial, pieces.size());
    frame.work = pacing.frame_work;
    std::uint64_t target = next_target(pacing.targets, frame, pacing.present_clock, period(), now);
    // Handed over now: the first frame waits for the server to answer.
    for (const FramePiece& piece : pieces) {
        if (present_pixmap(presenting_, sf.connection.display, piece.pixmap, target, now, piece.x, piece.y,
                           piece.update))
            continue;
        fall_back("the server refused to present a frame");
        c.show_composed(sf, t);
        c.finish(sf, t);
        return;
    }
    c.frame_taken();
    any_shown_ = true;
    // Should no event ever come, the timer still brings the loop back.
    context_.hooks.wake_at(context_.hooks.loop, presenting_.presented_at + present_patience);
}

// The readout in the frame: in every monitor's corner of a frame presented
// whole, in the corner of each picture presented for a monitor.
void ShowAtRefresh::draw_readout_in(const std::vector<FramePiece>& pieces) {
    if (pieces.size() == 1) return draw_readout_into(context_, pieces.front().pixmap);
    char text[64];
    readout_text(context_.pacing.meter, text, sizeof text);
    std::vector<Pixmap> drawn;
    for (const FramePiece& piece : pieces) {
        if (std::find(drawn.begin(), drawn.end(), piece.pixmap) != drawn.end()) continue;
        draw_readout(context_.surface, piece.pixmap, 0, 0, text);
        drawn.push_back(piece.pixmap);
    }
}

// The newest frame composed; before the first there is none to show.
void ShowAtRefresh::show_again(Composer& c, const Tiling& t) {
    const Surface& sf = context_.surface;
    if (!any_shown_) return;
    Pixmap frame = c.frame_pixmap(sf, t);
    if (frame == None) return;
    XCopyArea(sf.connection.display, frame, sf.windows.canvas_window, presenting_.copy_gc, 0, 0,
              static_cast<unsigned>(sf.windows.width), static_cast<unsigned>(sf.windows.height), 0, 0);
    XFlush(sf.connection.display);
}

// No frame presented before may be shown after the last one, which is left
// on the window at once, as its background.
void ShowAtRefresh::before_close(Composer& c, const Tiling& t) {
    wait_for_presented(presenting_, context_.surface.connection.display, context_.pacing.targets, 0.25);
    c.show_composed(context_.surface, t);
}

// A frame the server presented later than it was waited for is painted
// over by the wallpaper left.
void ShowAtRefresh::after_last_moment() {
    const Surface& sf = context_.surface;
    XClearWindow(sf.connection.display, sf.connection.root_window);
    XSync(sf.connection.display, False);
}

// The frames are copied in whole on the new window too.
void ShowAtRefresh::follow_window() {
    const Surface& sf = context_.surface;
    if (move_present(presenting_, sf.connection.display, sf.windows.canvas_window))
        forget_frames_in_flight(context_.pacing.targets);
    // The new window's refreshes may be counted from elsewhere.
    context_.pacing.targets.last_target = 0;
    if (sf.windows.own_window) XSetWindowBackgroundPixmap(sf.connection.display, sf.windows.canvas_window, None);
}

// The pixmaps presented are gone with the plan, and with them the wait.
void ShowAtRefresh::pixmaps_gone() { forget_pixmaps(presenting_); }
