#include "app/frames.h"

#include <fcntl.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <ctime>

#include "app/ending.h"
#include "base/clock.h"
#include "base/pacing.h"
#include "display/monitors.h"
#include "display/readout.h"
#include "elements/drift.h"

// What the ending signals' handler must reach, which a handler can only find at file
// scope: the note it leaves, and the pipe whose byte wakes the toolkit's
// loop from its wait. The pipe is set up with the handler.
namespace {
volatile std::sig_atomic_t interrupt_requested = 0;
int interrupt_pipe[2] = {-1, -1};
}  // namespace

// How long a presented frame may go unshown before Present counts as
// failed: many refreshes at any real rate.
constexpr double present_patience = 2.0;

static void on_interrupt(int) {
    start_ending_deadline();
    interrupt_requested = 1;
    if (interrupt_pipe[1] >= 0) {
        char byte = 1;
        ssize_t ignored = write(interrupt_pipe[1], &byte, 1);
        (void)ignored;
    }
}

static Program& program_of(void* data) { return *static_cast<Program*>(data); }

static bool several_pictures(const Program& p) { return p.pictures.layout.several(); }

// Every monitor's picture, or the one picture, composed.
static void compose(Program& p) {
    compose_views(p.pictures, p.surface, p.tiling, *p.composer, p.elements, p.rotation.angle);
}

// The pixmap that holds the frame for the window: the monitors' pictures
// gathered, or the one composer's.
static Pixmap frame_for_window(Program& p) {
    if (several_pictures(p)) return gather_frame(p.pictures, p.surface, p.tiling, *p.composer);
    return p.composer->frame_pixmap(p.surface, p.tiling);
}

// One last frame as things stand, on the window at once, then out.
[[noreturn]] static void last_frame_and_exit(Program& p) {
    compose(p);
    // With Present, and with several pictures, the way out shows it.
    if (several_pictures(p))
        frame_for_window(p);
    else if (p.pacing.clock != FrameClock::present)
        p.composer->show_composed(p.surface, p.tiling);
    exit_program(p);
}

static void on_interrupt_input(XtPointer data, int*, XtInputId*) { last_frame_and_exit(program_of(data)); }

// Asked to end by the user (SIGINT), by a session manager or a screensaver
// daemon (SIGTERM) or by a terminal gone (SIGHUP), the program ends as after
// `q`: the last frame, everything released, the wallpaper kept. A signal
// ignored when the program started, as a background job's SIGINT is, stays
// ignored.
static void watch_ending_signals() {
    for (int ending : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction before {};
        if (sigaction(ending, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        struct sigaction handling {};
        handling.sa_handler = on_interrupt;
        sigemptyset(&handling.sa_mask);
        handling.sa_flags = SA_RESTART;
        sigaction(ending, &handling, nullptr);
    }
}

void request_frames(Program& p) {
    if (!p.pacing.started || p.pacing.registered || p.pacing.timer_set) return;
    XtAppAddWorkProc(p.surface.connection.app_context, frame_step, &p);
    p.pacing.registered = true;
}

// The timer is on a file descriptor that the toolkit's loop sleeps on: its
// own timeouts, counted in whole milliseconds, wake it a little early and
// leave it spinning until the moment has come.
static void on_frame_due(XtPointer data, int* fd, XtInputId*) {
    Program& p = program_of(data);
    std::uint64_t expirations = 0;
    ssize_t ignored = read(*fd, &expirations, sizeof expirations);
    (void)ignored;
    p.pacing.timer_set = false;
    request_frames(p);
}

void start_frames(Program& p) {
    if (pipe(interrupt_pipe) == 0) {
        fcntl(interrupt_pipe[0], F_SETFL, O_NONBLOCK);
        fcntl(interrupt_pipe[1], F_SETFL, O_NONBLOCK);
        fcntl(interrupt_pipe[0], F_SETFD, FD_CLOEXEC);
        fcntl(interrupt_pipe[1], F_SETFD, FD_CLOEXEC);
        XtAppAddInput(p.surface.connection.app_context, interrupt_pipe[0], reinterpret_cast<XtPointer>(XtInputReadMask),
                      on_interrupt_input, &p);
    }
    p.pacing.timer_fd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (p.pacing.timer_fd >= 0)
        XtAppAddInput(p.surface.connection.app_context, p.pacing.timer_fd, reinterpret_cast<XtPointer>(XtInputReadMask),
                      on_frame_due, &p);
    p.pacing.started = true;
    request_frames(p);
    prepare_ending_deadline();
    watch_ending_signals();
}

// Present's events: a frame shown, or a pixmap idle again. The frame shown
// is the one the readout counts; the next frame may now be due.
static void presenting_changed(void* data) {
    Program& p = program_of(data);
    if (p.presenting.completed_serial != p.pacing.counted_serial) {
        p.pacing.counted_serial = p.presenting.completed_serial;
        p.pacing.shown_at = monotonic_seconds();
        if (p.presenting.last_shown) count_frame(p.pacing.meter, p.pacing.shown_at, p.pacing.server_wait);
    }
    request_frames(p);
}

void choose_frame_clock(Program& p) {
    Surface& sf = p.surface;
    bool present = p.settings.vsync && open_present(p.presenting, sf.connection.display, sf.windows.canvas_window);
    p.pacing.clock = frame_clock(p.settings.vsync, present);
    if (p.pacing.clock == FrameClock::back_to_back) return;
    p.pacing.refresh_hz = window_refresh_hz(sf);
    p.pacing.refreshes = refreshes_per_frame(p.pacing.refresh_hz, p.settings.max_fps);
    if (!present) return;
    p.presenting.changed = presenting_changed;
    p.presenting.data = &p;
    // The frames are copied in whole at the refresh; a background of the
    // window's own would be painted first at each exposure.
    if (sf.windows.own_window) XSetWindowBackgroundPixmap(sf.connection.display, sf.windows.canvas_window, None);
}

// Present failed: the frames go on, shown at once, on the timer at the
// refresh rate.
static void give_up_present(Program& p, const char* why) {
    close_present(p.presenting, p.surface.connection.display);
    p.pacing.clock = FrameClock::refresh_timer;
    std::fprintf(stderr, "xprismoire: %s; frames follow the program's timer at %.0f a second\n", why,
                 p.pacing.refresh_hz / p.pacing.refreshes);
}

// Arms the timer for the monotonic moment due; false without one.
static bool set_frame_timer(Pacing& pacing, double due) {
    if (pacing.timer_fd < 0) return false;
    itimerspec when{};
    when.it_value = timespec_of(due);
    return timerfd_settime(pacing.timer_fd, TFD_TIMER_ABSTIME, &when, nullptr) == 0;
}

// Leaves the work procedure to the toolkit's loop, which sleeps until an
// event or the timer brings it back at `due`; false when there is no timer
// to sleep on.
static bool sleep_until(Pacing& pacing, double due) {
    if (!set_frame_timer(pacing, due)) return false;
    pacing.timer_set = true;
    return true;
}

// A loop with no timer waits here, as the frame step once always did.
static void sleep_in_place(double due, double now) {
    if (due <= now) return;
    timespec until = timespec_of(due);
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
}

// With Present a frame waits for the last one to be shown and for every
// pixmap presented to be idle: its events bring the loop back. One that
// never comes is a Present that failed.
static bool present_allows(Program& p, double now) {
    Presenting& presenting = p.presenting;
    // Two in flight where frames overlap (once a refresh has said where the
    // server's count stands), the pixmap drawn into idle: the other one.
    std::size_t limit = frames_overlap(p.pacing.refreshes) && presenting.shown_msc > 0 ? 2 : 1;
    if (static_cast<std::size_t>(presenting.in_flight) < limit && presenting.busy.size() < limit) return true;
    if (now - presenting.presented_at < present_patience) return false;
    // A server still busy with a huge frame has not even seen the request:
    // the patience counts from the moment it has.
    if (!presenting.server_has_it) {
        XSync(p.surface.connection.display, False);
        presenting.server_has_it = true;
        presenting.presented_at = monotonic_seconds();
        set_frame_timer(p.pacing, presenting.presented_at + present_patience);
        return false;
    }
    give_up_present(p, "the server did not show a frame presented two seconds ago");
    return true;
}

// Whether this call may draw: not while nobody can see the window, not
// before the refresh, the cap or the pause of -wait allow. Until then the
// loop sleeps, and keys, the close request and signals are answered
// meanwhile.
static bool frame_may_start(Program& p, double now) {
    Pacing& pacing = p.pacing;
    const Surface& sf = p.surface;
    bool root = !sf.windows.own_window && sf.windows.embed_window == None;
    if (frames_paused(pacing.frames > 0, root, sf.windows.mapped, sf.windows.fully_obscured)) return false;
    if (pacing.clock == FrameClock::present && !present_allows(p, now)) return false;
    double period = frame_period(pacing.clock, pacing.refresh_hz, p.settings.max_fps);
    double due = pacing.previous_due < 0 ? now : next_start_after(pacing.previous_due, now, period);
    if (pacing.clock == FrameClock::present)
        due = pacing.shown_at < 0 ? now : present_compose_due(pacing.shown_at, pacing.refresh_hz, pacing.refreshes);
    if (pacing.pause_over > due) due = pacing.pause_over;
    if (due > now && sleep_until(pacing, due)) return false;
    sleep_in_place(due, now);
    pacing.previous_due = due;
    return true;
}

// -quit: the way out once the frame's pause is over; until then the loop
// sleeps on the timer.
static void exit_when_paused_enough(Program& p, double now) {
    if (p.pacing.pause_over > now && sleep_until(p.pacing, p.pacing.pause_over)) return;
    sleep_in_place(p.pacing.pause_over, now);
    exit_program(p);
}

// The one frame of -quit, left as a still or the wallpaper, has no rate to
// show.
static bool readout_shown(const Settings& s) { return s.fps && !s.quit; }

// In the corner of every monitor's picture.
static void draw_readout_into(Program& p, Drawable where) {
    char text[64];
    readout_text(p.pacing.meter, text, sizeof text);
    for (const PictureArea& area : p.pictures.layout.areas) draw_readout(p.surface, where, area.x, area.y, text);
}

// Without Present: the frame on the window at once, the readout in it. A
// frame that a wait follows is shown now, not when the next one comes.
static void show_at_once(Program& p, double now, double server_wait) {
    const Settings& s = p.settings;
    Pixmap frame = None;
    if (readout_shown(s)) count_frame(p.pacing.meter, now, server_wait);
    if (readout_shown(s) || several_pictures(p)) frame = frame_for_window(p);
    if (readout_shown(s) && frame != None) draw_readout_into(p, frame);
    if (several_pictures(p)) return show_gathered(p.pictures, p.surface);
    p.composer->show_composed(p.surface, p.tiling);
    if (readout_shown(s) && frame == None) {
        draw_readout_into(p, p.surface.windows.canvas_window);
        XFlush(p.surface.connection.display);
    }
    if (s.max_fps > 0 || s.wait > 0 || s.quit || p.pacing.clock == FrameClock::refresh_timer)
        p.composer->finish(p.surface, p.tiling);
}

// With Present, a frame that waits in the server keeps its pixmap: the next
// is composed in the other one of the pair.
static void take_idle_pixmap(Program& p) {
    const std::vector<Pixmap>& busy = p.presenting.busy;
    auto is_busy = [&](Pixmap pixmap) { return std::find(busy.begin(), busy.end(), pixmap) != busy.end(); };
    if (several_pictures(p)) {
        if (is_busy(p.pictures.frame)) swap_gathered(p.pictures, p.surface);
    } else if (is_busy(p.tiling.levels.back().pixmap)) {
        swap_last_level(p.tiling, p.surface);
    }
}

// With Present: the frame, the readout in it, handed over for the refresh
// that the cap allows. The readout's milliseconds are those of a round trip
// once the frame's requests are sent, the server's work on them.
static void present_composed(Program& p) {
    Pixmap frame = frame_for_window(p);
    if (readout_shown(p.settings)) {
        draw_readout_into(p, frame);
        double sent = monotonic_seconds();
        XSync(p.surface.connection.display, False);
        p.pacing.server_wait = monotonic_seconds() - sent;
    }
    std::uint64_t target = present_target(p.presenting.last_target, p.presenting.shown_msc, p.pacing.refreshes);
    // Handed over now: the first frame waits for the server to answer.
    if (!present_pixmap(p.presenting, p.surface.connection.display, frame, target, monotonic_seconds())) {
        give_up_present(p, "the server refused to present a frame");
        if (several_pictures(p)) return show_gathered(p.pictures, p.surface);
        p.composer->show_composed(p.surface, p.tiling);
        p.composer->finish(p.surface, p.tiling);
        return;
    }
    if (!several_pictures(p)) p.composer->presented();
    // Should no event ever come, the timer still brings the loop back.
    set_frame_timer(p.pacing, p.presenting.presented_at + present_patience);
}

// The elements move, the picture turns and the animation clock ticks.
static void move_on(Program& p) {
    if (p.playback.playing)
        attract_elements(p.elements, p.playback, p.store, p.settings.size);
    else
        drift_elements(p.elements, p.rotation.angle, p.settings.change);
    advance_rotation(p.rotation, p.settings.speed);
    animation_clock(p.playback, p.store, p.settings.animation_fix, p.clock);
}

// Called by a composer that draws the next cell ahead, within the frame.
static int move_on_ahead(void* data) {
    Program& p = program_of(data);
    move_on(p);
    p.pacing.moved_on = true;
    return p.rotation.angle;
}

// Frames back to back in one picture: the next cell may be drawn while
// this frame is composed. Frames that wait have time to spare.
static void let_composer_draw_ahead(Program& p, bool presenting) {
    bool ahead = !presenting && p.pacing.clock == FrameClock::back_to_back && !several_pictures(p) &&
                 !frames_paced(p.settings.max_fps, p.settings.wait) && !p.settings.quit;
    p.composer->draw_ahead(ahead ? Composer::NextFrame{move_on_ahead, &p} : Composer::NextFrame{});
}

Boolean frame_step(XtPointer data) {
    Program& p = program_of(data);
    const Settings& s = p.settings;
    if (interrupt_requested) last_frame_and_exit(p);
    double now = monotonic_seconds();
    if (p.pacing.exit_after_pause) {
        exit_when_paused_enough(p, now);
        p.pacing.registered = false;
        return True;
    }
    if (!frame_may_start(p, now)) {
        p.composer->finish(p.surface, p.tiling);
        p.pacing.registered = false;
        return True;
    }
    bool presenting = p.pacing.clock == FrameClock::present;
    double server_wait = 0;
    // A composer that waits for the server within its frame (the client
    // composer's read-back of the cell) bounds this by itself; so does
    // Present's completion.
    bool bounded = !several_pictures(p) && p.composer->bounds_run_ahead();
    if (!presenting && !bounded) {
        // The server finishes the last frame before the next is composed:
        // left to itself the client queues frames far faster than a large
        // window is drawn, and the screen falls behind by as many frames as
        // the connection holds, keys and the animation clock with it.
        XSync(p.surface.connection.display, False);
        server_wait = monotonic_seconds() - now;
    }
    if (presenting) take_idle_pixmap(p);
    let_composer_draw_ahead(p, presenting);
    compose(p);
    if (!presenting && bounded) server_wait = p.composer->server_wait();
    if (presenting)
        present_composed(p);
    else
        show_at_once(p, now, server_wait);
    ++p.pacing.frames;
    if (!p.pacing.moved_on) move_on(p);
    p.pacing.moved_on = false;
    p.pacing.pause_over = pause_over(monotonic_seconds(), s.wait);
    if (s.quit && s.wait <= 0) exit_program(p);
    p.pacing.exit_after_pause = s.quit;
    // With Present the next frame waits for this one's completion.
    if (presenting && p.pacing.clock == FrameClock::present) {
        p.pacing.registered = false;
        return True;
    }
    return False;
}

void wait_until_shown(Program& p) {
    while (p.pacing.clock == FrameClock::present && p.presenting.in_flight)
        XtAppProcessEvent(p.surface.connection.app_context, XtIMXEvent);
}

void show_again(Program& p) {
    if (p.tiling.stages_number < 0) return;
    if (p.pacing.clock != FrameClock::present) return p.composer->show(p.surface, p.tiling);
    // The newest frame composed; before the first there is none to show.
    if (p.pacing.frames == 0) return;
    Pixmap frame = several_pictures(p) ? p.pictures.frame : p.composer->frame_pixmap(p.surface, p.tiling);
    if (frame == None) return;
    const Surface& sf = p.surface;
    XCopyArea(sf.connection.display, frame, sf.windows.canvas_window, p.presenting.copy_gc, 0, 0,
              static_cast<unsigned>(sf.windows.width), static_cast<unsigned>(sf.windows.height), 0, 0);
    XFlush(sf.connection.display);
}

void plan_pictures(Program& p) {
    const Surface& sf = p.surface;
    bool follows = !sf.windows.embed_window && (!sf.windows.own_window || sf.windows.desktop);
    p.pictures.layout = current_layout(sf, follows, p.settings.monitors == monitors_each);
}

ComposerSetup composer_setup(const Program& p) {
    return {frames_paced(p.settings.max_fps, p.settings.wait) ||
            paced_at_refresh(p.settings.vsync, long(p.surface.windows.width) * p.surface.windows.height)};
}

void make_pictures(Program& p) {
    make_views(p.pictures, p.surface, p.settings.size, *p.composer, p.composer->word, composer_setup(p));
}

void plan_again(Program& p) {
    plan_pictures(p);
    PictureSize first = first_size(p.pictures);
    rebuild_tiling(p.tiling, p.surface, first.width, first.height, p.settings.size);
    p.composer->rebuild(p.surface, p.tiling);
    p.composer = keep_composing(std::move(p.composer), p.surface, p.tiling, composer_setup(p));
    make_pictures(p);
    // The pixmaps presented are gone, and with them the wait for them.
    forget_pixmaps(p.presenting);
    if (p.pacing.clock == FrameClock::back_to_back) return;
    p.pacing.refresh_hz = window_refresh_hz(p.surface);
    p.pacing.refreshes = refreshes_per_frame(p.pacing.refresh_hz, p.settings.max_fps);
}

void follow_window(Program& p) {
    Surface& sf = p.surface;
    if (p.presenting.open) {
        move_present(p.presenting, sf.connection.display, sf.windows.canvas_window);
        p.pacing.counted_serial = 0;
        // As in choose_frame_clock: the frames are copied in whole.
        if (sf.windows.own_window) XSetWindowBackgroundPixmap(sf.connection.display, sf.windows.canvas_window, None);
    }
    plan_again(p);
    request_frames(p);
}
