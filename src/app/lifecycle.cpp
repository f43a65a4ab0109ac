#include "app/lifecycle.h"

#include <fcntl.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "animation/playback.h"
#include "animation/store.h"
#include "app/keys.h"
#include "base/pacing.h"
#include "base/resources.h"
#include "base/settings.h"
#include "display/composer.h"
#include "display/draw.h"
#include "display/events.h"
#include "display/frame.h"
#include "display/levels.h"
#include "display/readout.h"
#include "display/surface.h"
#include "display/wallpaper.h"
#include "display/wm.h"
#include "elements/drift.h"
#include "elements/elements.h"
#include "geometry/angles.h"

volatile std::sig_atomic_t interrupt_requested = 0;

// The frames' pacing: when the last frame started, whether the work procedure
// is registered, the readout's figures. One instance, this module's.
struct Pacing {
    double previous_due = -1;  // when the last frame was due, monotonic seconds; -1 before the first
    bool started = false;        // start_frames has run: the program's own loop
    bool registered = false;     // frame_step is the toolkit's work procedure
    bool timer_set = false;      // the frame timer brings it back
    int timer_fd = -1;           // the cap's timer, on the monotonic clock
    long frames = 0;
    FrameMeter meter;
};
static Pacing pacing;

// Wakes the toolkit's loop from its wait: the handler writes a byte, the loop
// sees the pipe readable. Set up with the handler.
static int interrupt_pipe[2] = {-1, -1};

void on_interrupt(int) {
    interrupt_requested = 1;
    if (interrupt_pipe[1] >= 0) {
        char byte = 1;
        ssize_t ignored = write(interrupt_pipe[1], &byte, 1);
        (void)ignored;
    }
}

static double monotonic_seconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

// One last frame as things stand, then out.
[[noreturn]] static void last_frame_and_exit() {
    active_composer().compose(surface, tiling, elements, rotation.angle);
    exit_program();
}

static void on_interrupt_input(XtPointer, int*, XtInputId*) { last_frame_and_exit(); }

void request_frames() {
    if (!pacing.started || pacing.registered || pacing.timer_set) return;
    XtAppAddWorkProc(surface.app_context, frame_step, nullptr);
    pacing.registered = true;
}

// The cap's wait is a timer on a file descriptor that the toolkit's loop
// sleeps on: its own timeouts, counted in whole milliseconds, wake it a
// little early and leave it spinning until the moment has come.
static void on_frame_due(XtPointer, int* fd, XtInputId*) {
    std::uint64_t expirations = 0;
    ssize_t ignored = read(*fd, &expirations, sizeof expirations);
    (void)ignored;
    pacing.timer_set = false;
    request_frames();
}

void start_frames() {
    if (pipe(interrupt_pipe) == 0) {
        fcntl(interrupt_pipe[0], F_SETFL, O_NONBLOCK);
        fcntl(interrupt_pipe[1], F_SETFL, O_NONBLOCK);
        fcntl(interrupt_pipe[0], F_SETFD, FD_CLOEXEC);
        fcntl(interrupt_pipe[1], F_SETFD, FD_CLOEXEC);
        XtAppAddInput(surface.app_context, interrupt_pipe[0], reinterpret_cast<XtPointer>(XtInputReadMask),
                      on_interrupt_input, nullptr);
    }
    pacing.timer_fd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (pacing.timer_fd >= 0)
        XtAppAddInput(surface.app_context, pacing.timer_fd, reinterpret_cast<XtPointer>(XtInputReadMask),
                      on_frame_due, nullptr);
    pacing.started = true;
    request_frames();
    std::signal(SIGINT, on_interrupt);
}

unsigned seed_from_clock() { return static_cast<unsigned>(std::time(nullptr)); }

static void check_animation_fix() {
    std::string problem = animation_fix_problem(settings.animation_fix, store.animations_number);
    if (problem.empty()) return;
    std::fprintf(stderr, "%s\n", problem.c_str());
    std::exit(2);
}

void start_up(int& argc, char** argv, const StartUp& how) {
    auto step = [&](const char* name) {
        if (how.after_step) how.after_step(name);
    };
    // A connection cut while a request is being written must end the run
    // through the X library's handler, which says so, not silently by the
    // signal that such a write raises.
    std::signal(SIGPIPE, SIG_IGN);
    set_defaults();
    parse_options(argc, argv);
    check_settings();
    step("settings");
    open_toolkit(surface, settings, argc, argv);
    // The resources give the defaults that the command line has not set.
    std::string refused = apply_resources(settings, toolkit_resource, &surface);
    if (!refused.empty()) {
        std::fprintf(stderr, "%s\n", refused.c_str());
        std::exit(2);
    }
    open_windows(surface, settings, argc, argv);
    step("open_display");
    create_gcs(surface);
    step("create_gcs");
    plan_tiling(tiling, surface, settings.size);
    choose_composer(surface, tiling, settings.compose);
    step("plan_tiling");
    create_elements(elements, settings, how.seed);
    create_element_gcs(surface, elements);
    step("create_elements");
    if (how.animations) {
        std::string missing = no_file_line(load_animations(store, settings.animation_file));
        if (!missing.empty()) std::fprintf(stderr, "%s\n", missing.c_str());
        check_animation_fix();
    }
    step("load_animations");
    add_event_handlers(surface, {on_program_key, exit_program, request_frames});
    if (settings.fps == 1) create_readout(surface);
    set_wm_properties(surface, settings);
    show_window(surface);
    step("handlers_and_wm");
}

// Arms the cap's timer for the monotonic moment due; false without one.
static bool set_frame_timer(double due) {
    if (pacing.timer_fd < 0) return false;
    itimerspec when{};
    when.it_value.tv_sec = static_cast<time_t>(due);
    when.it_value.tv_nsec = static_cast<long>((due - static_cast<double>(when.it_value.tv_sec)) * 1e9);
    return timerfd_settime(pacing.timer_fd, TFD_TIMER_ABSTIME, &when, nullptr) == 0;
}

// Whether this call may draw: not while nobody can see the window, and not
// before the cap allows; then the work procedure leaves the toolkit's loop,
// which sleeps until an event or the cap's timeout brings it back.
static bool frame_may_start(double now) {
    bool root = !surface.own_window && surface.embed_window == None;
    if (frames_paused(pacing.frames > 0, root, surface.mapped, surface.fully_obscured)) return false;
    double due = pacing.previous_due < 0 ? now : next_frame_start(pacing.previous_due, now, settings.max_fps);
    if (due <= now) {
        pacing.previous_due = due;
        return true;
    }
    if (!set_frame_timer(due)) return true;  // no timer to sleep on: draw now
    pacing.timer_set = true;
    return false;
}

Boolean frame_step(XtPointer) {
    if (interrupt_requested) last_frame_and_exit();
    double now = monotonic_seconds();
    if (!frame_may_start(now)) {
        active_composer().finish(surface, tiling);
        pacing.registered = false;
        return True;
    }
    // The server finishes the last frame before the next is composed: left to
    // itself the client queues frames far faster than a large window is
    // drawn, and the screen falls behind by as many frames as the connection
    // holds, keys and the animation clock with it.
    XSync(surface.display, False);
    double server_wait = monotonic_seconds() - now;
    active_composer().compose(surface, tiling, elements, rotation.angle);
    // A frame that a wait follows is shown now, not when the next one comes.
    if (settings.max_fps > 0 || settings.wait > 0 || settings.quit == 1) active_composer().finish(surface, tiling);
    ++pacing.frames;
    if (settings.fps == 1) {
        count_frame(pacing.meter, now, server_wait);
        char text[64];
        readout_text(pacing.meter, text, sizeof text);
        draw_readout(surface, text);
    }
    if (playback.playing == 1)
        attract_elements(elements, playback, store, settings.size);
    else
        drift_elements(elements, rotation.angle, settings.change);
    advance_rotation(rotation, settings.speed);
    animation_clock(playback, store, settings.animation_fix, system_clock);
    if (settings.wait > 0) usleep(static_cast<useconds_t>(settings.wait));
    if (settings.quit == 1) exit_program();
    return False;
}

void exit_program() {
    active_composer().close(surface, tiling);
    if (leaves_wallpaper(settings, surface)) publish_wallpaper(surface, tiling);
    // The last frame stays on the screen for a moment.
    sleep(1);
    free_element_gcs(surface);
    free_elements(elements);
    free_animations(store);
    std::exit(0);
}
