#include "app/frames.h"

#include <fcntl.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <ctime>

#include "app/ending.h"
#include "app/keys.h"
#include "base/clock.h"
#include "base/deadline.h"
#include "base/pacing.h"
#include "elements/drift.h"

// What the ending signals' handler must reach, which a handler can only find at file
// scope: the note it leaves, and the pipe whose byte wakes the front end's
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
    p.front.last_frame(p.elements, p.rotation.angle);
    exit_program(p);
}

static void on_interrupt_input(void* data) { last_frame_and_exit(program_of(data)); }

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
    if (!p.loop.started || p.loop.registered || p.loop.timer_set) return;
    p.front.step_when_idle(frame_step, &p);
    p.loop.registered = true;
}

// Arms the frames' timer for the monotonic moment due; false without one.
static bool set_frame_timer(FrameLoop& loop, double due) {
    if (loop.timer_fd < 0) return false;
    itimerspec when{};
    when.it_value = timespec_of(due);
    return timerfd_settime(loop.timer_fd, TFD_TIMER_ABSTIME, &when, nullptr) == 0;
}

// The timer is on a file descriptor that the front end's loop sleeps on:
// the toolkit's own timeouts, counted in whole milliseconds, wake it a
// little early and leave it spinning until the moment has come.
static void on_frame_due(void* data) {
    Program& p = program_of(data);
    std::uint64_t expirations = 0;
    ssize_t ignored = read(p.loop.timer_fd, &expirations, sizeof expirations);
    (void)ignored;
    p.loop.timer_set = false;
    request_frames(p);
}

static void frames_wanted(void* data) { request_frames(program_of(data)); }
static void key_pressed(void* data, char key) { on_program_key(program_of(data), key); }
static void close_requested(void* data) { exit_program(program_of(data)); }
static void wake_at(void* data, double due) { set_frame_timer(program_of(data).loop, due); }

LoopHooks loop_hooks(Program& p) { return {&p, frames_wanted, key_pressed, close_requested, wake_at}; }

void start_frames(Program& p) {
    if (::pipe(interrupt.pipe) == 0) {
        fcntl(interrupt.pipe[0], F_SETFL, O_NONBLOCK);
        fcntl(interrupt.pipe[1], F_SETFL, O_NONBLOCK);
        fcntl(interrupt.pipe[0], F_SETFD, FD_CLOEXEC);
        fcntl(interrupt.pipe[1], F_SETFD, FD_CLOEXEC);
        p.front.watch_readable(interrupt.pipe[0], on_interrupt_input, &p);
    }
    p.loop.timer_fd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (p.loop.timer_fd >= 0) p.front.watch_readable(p.loop.timer_fd, on_frame_due, &p);
    p.loop.started = true;
    request_frames(p);
    prepare_ending_deadline();
    watch_ending_signals();
}

// Leaves the idle step to the front end's loop, which sleeps until an event
// or the timer brings it back at `due`; false when there is no timer to
// sleep on.
static bool sleep_until(FrameLoop& loop, double due) {
    if (!set_frame_timer(loop, due)) return false;
    loop.timer_set = true;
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
    FrameLoop& loop = p.loop;
    Visibility seen = p.front.visibility();
    if (frames_paused(loop.frames > 0, seen.root, seen.mapped, seen.fully_obscured)) return false;
    if (!p.front.allows_frame(now)) return false;
    double due = p.front.frame_due(now, loop.previous_due);
    if (loop.pause_over > due) due = loop.pause_over;
    if (due > now && sleep_until(loop, due)) return false;
    sleep_in_place(due, now);
    loop.previous_due = due;
    return true;
}

// -quit: the way out once the frame's pause is over; until then the loop
// sleeps on the timer.
static void exit_when_paused_enough(Program& p, double now) {
    if (p.loop.pause_over > now && sleep_until(p.loop, p.loop.pause_over)) return;
    sleep_in_place(p.loop.pause_over, now);
    exit_program(p);
}

// The elements move, the picture turns and the animation clock ticks.
static void advance_picture(Program& p) {
    if (p.playback.playing)
        attract_elements(p.elements, p.playback, p.store, p.settings.size);
    else
        drift_elements(p.elements, p.rotation.angle, p.settings.change, p.random);
    advance_rotation(p.rotation, p.settings.speed);
    animation_clock(p.playback, p.store, p.settings.animation_fix, p.clock, p.random);
}

// Called by a composer that draws the next cell ahead, within the frame.
static int advance_picture_ahead(void* data) {
    Program& p = program_of(data);
    advance_picture(p);
    p.loop.picture_advanced = true;
    return p.rotation.angle;
}

// The frame composed, the composer allowed to draw the next cell while the
// program still works on this frame, so that the display and the program
// work side by side. The one frame of -quit has no next, so it draws none.
static void compose_frame(Program& p) {
    NextCell next{advance_picture_ahead, &p};
    p.front.compose(p.elements, p.rotation.angle, p.settings.quit ? NextCell{} : next);
}

bool frame_step(void* data) {
    Program& p = program_of(data);
    const Settings& s = p.settings;
    if (interrupt.requested) last_frame_and_exit(p);
    double now = monotonic_seconds();
    if (p.loop.exit_after_pause) {
        exit_when_paused_enough(p, now);
        p.loop.registered = false;
        return true;
    }
    if (!frame_may_start(p, now)) {
        p.front.finish();
        p.loop.registered = false;
        return true;
    }
    compose_frame(p);
    p.front.show(now);
    ++p.loop.frames;
    if (!p.loop.picture_advanced) advance_picture(p);
    p.loop.picture_advanced = false;
    p.loop.pause_over = pause_over(monotonic_seconds(), s.wait);
    if (s.quit && s.wait <= 0) exit_program(p);
    p.loop.exit_after_pause = s.quit;
    if (p.front.waits_for_display()) {
        p.loop.registered = false;
        return true;
    }
    return false;
}
