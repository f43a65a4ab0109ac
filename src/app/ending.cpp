#include "app/ending.h"

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <ctime>

#include "display/draw.h"
#include "display/wallpaper.h"

// The deadline's timer, which its handler and the signals' handler reach
// only at file scope.
namespace {
timer_t ending_timer{};
volatile std::sig_atomic_t ending_timer_made = 0;
}  // namespace

// What is left is the server's to release when the connection goes.
static void on_deadline(int) { _exit(0); }

void prepare_ending_deadline() {
    struct sigaction handling {};
    handling.sa_handler = on_deadline;
    sigemptyset(&handling.sa_mask);
    sigaction(SIGALRM, &handling, nullptr);
    sigevent expiry{};
    expiry.sigev_notify = SIGEV_SIGNAL;
    expiry.sigev_signo = SIGALRM;
    if (timer_create(CLOCK_MONOTONIC, &expiry, &ending_timer) == 0) ending_timer_made = 1;
}

void start_ending_deadline() {
    if (!ending_timer_made) return;
    itimerspec when{};
    when.it_value.tv_nsec = 800000000;
    when.it_value.tv_sec = 1;
    itimerspec running{};
    // Armed once: a second request does not push the end further away.
    if (timer_gettime(ending_timer, &running) == 0 && (running.it_value.tv_sec || running.it_value.tv_nsec)) return;
    timer_settime(ending_timer, 0, &when, nullptr);
}

void exit_program(Program& p) {
    start_ending_deadline();
    // A frame presented or composed is left on the window at once, as its
    // background.
    // No frame presented before may be shown after the last one.
    if (p.pacing.clock == FrameClock::present) wait_for_presented(p.presenting, p.surface.connection.display, 0.25);
    bool several = p.pictures.layout.several();
    if (several)
        show_gathered(p.pictures, p.surface);
    else if (p.pacing.clock == FrameClock::present)
        p.composer->show_composed(p.surface, p.tiling);
    p.composer->close(p.surface, p.tiling);
    Pixmap frame = several ? p.pictures.frame : p.tiling.levels.back().pixmap;
    bool wallpaper = leaves_wallpaper(p.settings, p.surface);
    if (wallpaper) publish_wallpaper(p.surface, frame);
    release_views(p.pictures, p.surface);
    // The last frame stays on the screen for a moment.
    sleep(1);
    // A frame the server presented later than it was waited for is painted
    // over by the wallpaper it left.
    if (wallpaper && p.pacing.clock == FrameClock::present) {
        XClearWindow(p.surface.connection.display, p.surface.connection.root_window);
        XSync(p.surface.connection.display, False);
    }
    free_element_gcs(p.surface);
    free_elements(p.elements);
    free_animations(p.store);
    std::exit(0);
}
