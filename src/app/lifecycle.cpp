#include "app/lifecycle.h"

#include <fcntl.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "animation/playback.h"
#include "animation/store.h"
#include "app/ending.h"
#include "app/keys.h"
#include "base/pacing.h"
#include "base/resources.h"
#include "base/settle.h"
#include "display/connection.h"
#include "display/draw.h"
#include "display/events.h"
#include "display/readout.h"
#include "display/wm.h"
#include "elements/drift.h"

// What the SIGINT handler must reach, which a handler can only find at file
// scope: the note it leaves, and the pipe whose byte wakes the toolkit's
// loop from its wait. The pipe is set up with the handler.
namespace {
volatile std::sig_atomic_t interrupt_requested = 0;
int interrupt_pipe[2] = {-1, -1};
}  // namespace

static void on_interrupt(int) {
    interrupt_requested = 1;
    if (interrupt_pipe[1] >= 0) {
        char byte = 1;
        ssize_t ignored = write(interrupt_pipe[1], &byte, 1);
        (void)ignored;
    }
}

static Program& program_of(void* data) { return *static_cast<Program*>(data); }

static double monotonic_seconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

// One last frame as things stand, then out.
[[noreturn]] static void last_frame_and_exit(Program& p) {
    p.composer->compose(p.surface, p.tiling, p.elements, p.rotation.angle);
    exit_program(p);
}

static void on_interrupt_input(XtPointer data, int*, XtInputId*) { last_frame_and_exit(program_of(data)); }

void request_frames(Program& p) {
    if (!p.pacing.started || p.pacing.registered || p.pacing.timer_set) return;
    XtAppAddWorkProc(p.surface.app_context, frame_step, &p);
    p.pacing.registered = true;
}

// The cap's wait is a timer on a file descriptor that the toolkit's loop
// sleeps on: its own timeouts, counted in whole milliseconds, wake it a
// little early and leave it spinning until the moment has come.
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
        XtAppAddInput(p.surface.app_context, interrupt_pipe[0], reinterpret_cast<XtPointer>(XtInputReadMask),
                      on_interrupt_input, &p);
    }
    p.pacing.timer_fd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (p.pacing.timer_fd >= 0)
        XtAppAddInput(p.surface.app_context, p.pacing.timer_fd, reinterpret_cast<XtPointer>(XtInputReadMask),
                      on_frame_due, &p);
    p.pacing.started = true;
    request_frames(p);
    std::signal(SIGINT, on_interrupt);
}

unsigned seed_from_clock() { return static_cast<unsigned>(std::time(nullptr)); }

[[noreturn]] static void refuse(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    std::exit(2);
}

// The event handlers' actions, each handed the Program.
static void key_pressed(void* data, KeySym keysym) { on_program_key(program_of(data), keysym); }
static void close_requested(void* data) { exit_program(program_of(data)); }
static void visibility_changed(void* data) { request_frames(program_of(data)); }

static void exposed(void* data) {
    Program& p = program_of(data);
    if (p.tiling.stages_number >= 0) p.composer->show(p.surface, p.tiling);
}

static void resized(void* data) {
    Program& p = program_of(data);
    rebuild_tiling(p.tiling, p.surface, p.settings.size);
    p.composer->rebuild(p.surface, p.tiling);
}

// The command line, then the resources for what it did not give, both
// checked once.
static void settle_values(Program& p, GivenOptions& given) {
    merge_resources(given, toolkit_resource, &p.surface);
    std::string refused = settle_settings(p.settings, given, composer_words());
    if (!refused.empty()) refuse(refused);
}

static void load_animation_file(Program& p) {
    std::string missing = no_file_line(load_animations(p.store, p.settings.animation_file.c_str()));
    if (!missing.empty()) std::fprintf(stderr, "%s\n", missing.c_str());
    std::string problem = animation_fix_problem(p.settings.animation_fix, p.store.animations_number);
    if (!problem.empty()) refuse(problem);
}

void start_up(Program& p, int& argc, char** argv, const StartUp& how) {
    auto step = [&](const char* name) {
        if (how.after_step) how.after_step(name);
    };
    // A connection cut while a request is being written must end the run
    // through the X library's handler, which says so, not silently by the
    // signal that such a write raises.
    std::signal(SIGPIPE, SIG_IGN);
    if (how.clock) p.clock = *how.clock;
    set_defaults(p.settings);
    GivenOptions given;
    parse_options(argc, argv, given);
    step("settings");
    open_toolkit(p.surface, p.settings, argc, argv);
    settle_values(p, given);
    open_windows(p.surface, p.settings, argc, argv);
    step("open_display");
    create_gcs(p.surface);
    step("create_gcs");
    plan_tiling(p.tiling, p.surface, p.settings.size);
    ComposerSetup setup{frames_paced(p.settings.max_fps, p.settings.wait)};
    p.composer = choose_composer(p.surface, p.tiling, p.settings.compose, setup);
    step("plan_tiling");
    create_elements(p.elements, p.settings, how.seed);
    create_element_gcs(p.surface, p.elements);
    step("create_elements");
    if (how.animations) load_animation_file(p);
    step("load_animations");
    p.events = {&p.surface, {&p, key_pressed, close_requested, visibility_changed, exposed, resized}};
    add_event_handlers(p.events);
    if (p.settings.fps) create_readout(p.surface);
    set_wm_properties(p.surface, p.settings);
    show_window(p.surface);
    step("handlers_and_wm");
}

// Arms the timer for the monotonic moment due; false without one.
static bool set_frame_timer(Pacing& pacing, double due) {
    if (pacing.timer_fd < 0) return false;
    itimerspec when{};
    when.it_value.tv_sec = static_cast<time_t>(due);
    when.it_value.tv_nsec = static_cast<long>((due - static_cast<double>(when.it_value.tv_sec)) * 1e9);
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
    timespec until{};
    until.tv_sec = static_cast<time_t>(due);
    until.tv_nsec = static_cast<long>((due - static_cast<double>(until.tv_sec)) * 1e9);
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
}

// Whether this call may draw: not while nobody can see the window, not
// before the cap allows and not before the pause of -wait is over. Until
// then the loop sleeps, and keys, the close request and signals are
// answered meanwhile.
static bool frame_may_start(Pacing& pacing, const Surface& sf, int max_fps, double now) {
    bool root = !sf.own_window && sf.embed_window == None;
    if (frames_paused(pacing.frames > 0, root, sf.mapped, sf.fully_obscured)) return false;
    double due = pacing.previous_due < 0 ? now : next_frame_start(pacing.previous_due, now, max_fps);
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

static void show_readout(Program& p, double now, double server_wait) {
    count_frame(p.pacing.meter, now, server_wait);
    char text[64];
    readout_text(p.pacing.meter, text, sizeof text);
    draw_readout(p.surface, text);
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
    if (!frame_may_start(p.pacing, p.surface, s.max_fps, now)) {
        p.composer->finish(p.surface, p.tiling);
        p.pacing.registered = false;
        return True;
    }
    // The server finishes the last frame before the next is composed: left to
    // itself the client queues frames far faster than a large window is
    // drawn, and the screen falls behind by as many frames as the connection
    // holds, keys and the animation clock with it.
    XSync(p.surface.display, False);
    double server_wait = monotonic_seconds() - now;
    p.composer->compose(p.surface, p.tiling, p.elements, p.rotation.angle);
    // A frame that a wait follows is shown now, not when the next one comes.
    if (s.max_fps > 0 || s.wait > 0 || s.quit) p.composer->finish(p.surface, p.tiling);
    ++p.pacing.frames;
    if (s.fps) show_readout(p, now, server_wait);
    move_on(p);
    p.pacing.pause_over = pause_over(monotonic_seconds(), s.wait);
    if (s.quit && s.wait <= 0) exit_program(p);
    p.pacing.exit_after_pause = s.quit;
    return False;
}
