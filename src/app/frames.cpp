#include "app/frames.h"

#include <fcntl.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <ctime>

#include "app/ending.h"
#include "app/planning.h"
#include "base/clock.h"
#include "base/pacing.h"
#include "elements/drift.h"

// What the ending signals' handler must reach, which a handler can only find at file
// scope: the note it leaves, and the pipe whose byte wakes the toolkit's
// loop from its wait. The pipe is set up with the handler.
namespace {
struct {
    volatile std::sig_atomic_t requested = 0;
    int pipe[2] = {-1, -1};
} interrupt;
}  // namespace

static void on_interrupt(int) {
    start_ending_deadline();
    interrupt.requested = 1;
    if (interrupt.pipe[1] >= 0) {
        char byte = 1;
        ssize_t ignored = write(interrupt.pipe[1], &byte, 1);
        (void)ignored;
    }
}

static Program& program_of(void* data) { return *static_cast<Program*>(data); }

// One last frame as things stand, on the window at once, then out.
[[noreturn]] static void last_frame_and_exit(Program& p) {
    Composer& composer = frame_composer(p);
    composer.compose(p.surface, p.tiling, p.elements, p.rotation.angle);
    p.show->last_frame(composer, p.tiling);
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
    if (::pipe(interrupt.pipe) == 0) {
        fcntl(interrupt.pipe[0], F_SETFL, O_NONBLOCK);
        fcntl(interrupt.pipe[1], F_SETFL, O_NONBLOCK);
        fcntl(interrupt.pipe[0], F_SETFD, FD_CLOEXEC);
        fcntl(interrupt.pipe[1], F_SETFD, FD_CLOEXEC);
        XtAppAddInput(p.surface.connection.app_context, interrupt.pipe[0],
                      reinterpret_cast<XtPointer>(XtInputReadMask), on_interrupt_input, &p);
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

// Present's events: a frame shown, or a pixmap idle again; the next frame
// may now be due.
static void presenting_changed(void* data) {
    Program& p = program_of(data);
    p.at_refresh.count_shown();
    request_frames(p);
}

void choose_frame_clock(Program& p) {
    Surface& sf = p.surface;
    bool present = p.settings.vsync && open_present(p.presenting, sf.connection.display, sf.windows.canvas_window);
    p.pacing.clock = frame_clock(p.settings.vsync, present);
    if (p.pacing.clock == FrameClock::back_to_back) return;
    p.pacing.refresh_hz = window_refresh_hz(sf);
    p.pacing.refreshes = refreshes_per_frame(p.pacing.refresh_hz, p.settings.max_fps);
    if (present) p.at_refresh.start(presenting_changed, &p);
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

// Whether this call may draw: not while nobody can see the window, not
// before the refresh, the cap or the pause of -wait allow. Until then the
// loop sleeps, and keys, the close request and signals are answered
// meanwhile.
static bool frame_may_start(Program& p, double now) {
    Pacing& pacing = p.pacing;
    const Surface& sf = p.surface;
    bool root = !sf.windows.own_window && sf.windows.embed_window == None;
    if (frames_paused(pacing.frames > 0, root, sf.windows.mapped, sf.windows.fully_obscured)) return false;
    if (!p.show->allows_frame(now)) return false;
    double due = p.show->frame_due(now);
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

// The elements move, the picture turns and the animation clock ticks.
static void move_on(Program& p) {
    if (p.playback.playing)
        attract_elements(p.elements, p.playback, p.store, p.settings.size);
    else
        drift_elements(p.elements, p.rotation.angle, p.settings.change, p.random);
    advance_rotation(p.rotation, p.settings.speed);
    animation_clock(p.playback, p.store, p.settings.animation_fix, p.clock, p.random);
}

// Called by a composer that draws the next cell ahead, within the frame.
static int move_on_ahead(void* data) {
    Program& p = program_of(data);
    move_on(p);
    p.pacing.moved_on = true;
    return p.rotation.angle;
}

// Lets the composer draw the next cell while the program still works on
// this frame, so that the server and the program work side by side. With
// frames back to back it draws it while this frame is composed; where
// frames wait for their moment, once this one is on its way. The one frame
// of -quit has no next, so it draws none.
static void let_composer_draw_ahead(Program& p, Composer& composer) {
    bool after_frame = p.pacing.clock != FrameClock::back_to_back;
    Composer::NextFrame next{move_on_ahead, &p, after_frame};
    composer.draw_ahead(p.settings.quit ? Composer::NextFrame{} : next);
}

Boolean frame_step(XtPointer data) {
    Program& p = program_of(data);
    const Settings& s = p.settings;
    if (interrupt.requested) last_frame_and_exit(p);
    double now = monotonic_seconds();
    if (p.pacing.exit_after_pause) {
        exit_when_paused_enough(p, now);
        p.pacing.registered = false;
        return True;
    }
    Composer& composer = frame_composer(p);
    if (!frame_may_start(p, now)) {
        composer.finish(p.surface, p.tiling);
        p.pacing.registered = false;
        return True;
    }
    double server_wait = p.show->before_compose(composer, p.tiling);
    let_composer_draw_ahead(p, composer);
    composer.compose(p.surface, p.tiling, p.elements, p.rotation.angle);
    p.show->show(composer, p.tiling, now, server_wait);
    ++p.pacing.frames;
    if (!p.pacing.moved_on) move_on(p);
    p.pacing.moved_on = false;
    p.pacing.pause_over = pause_over(monotonic_seconds(), s.wait);
    if (s.quit && s.wait <= 0) exit_program(p);
    p.pacing.exit_after_pause = s.quit;
    if (p.show->waits_for_server()) {
        p.pacing.registered = false;
        return True;
    }
    return False;
}

void wait_until_shown(Program& p) { p.show->wait_until_shown(); }

void show_again(Program& p) {
    if (p.tiling.stages_number < 0) return;
    p.show->show_again(frame_composer(p), p.tiling);
}

void plan_again(Program& p) {
    plan_pictures_again(p);
    p.show->pixmaps_gone();
    if (p.pacing.clock == FrameClock::back_to_back) return;
    p.pacing.refresh_hz = window_refresh_hz(p.surface);
    p.pacing.refreshes = refreshes_per_frame(p.pacing.refresh_hz, p.settings.max_fps);
}

void follow_window(Program& p) {
    prepare_ending(p);
    p.show->follow_window();
    plan_again(p);
    request_frames(p);
}
