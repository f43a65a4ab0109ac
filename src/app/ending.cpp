#include "app/ending.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "app/planning.h"
#include "x11/compose/draw.h"
#include "x11/show/wallpaper.h"
#include "x11/windows/window_watch.h"

// What the deadline's handler and the signals' handler reach, which they
// find only at file scope: the deadline's timer, whether the end has been
// asked for, and whether the ending still owes the root its wallpaper.
namespace {
struct {
    timer_t timer{};
    volatile std::sig_atomic_t timer_made = 0;
    volatile std::sig_atomic_t asked = 0;
    volatile std::sig_atomic_t wallpaper_owed = 0;
} ending;
}  // namespace

// What is left is the server's to release when the connection goes. A
// wallpaper not kept by then is said, in the one call a handler may make.
static void on_deadline(int) {
    if (!ending.wallpaper_owed) _exit(0);
    static const char line[] =
        "xprismoire: the X server did not answer in time; the last frame could not be kept as the background\n";
    ssize_t ignored = write(STDERR_FILENO, line, sizeof line - 1);
    (void)ignored;
    _exit(1);
}

void prepare_ending_deadline() {
    struct sigaction handling {};
    handling.sa_handler = on_deadline;
    sigemptyset(&handling.sa_mask);
    sigaction(SIGALRM, &handling, nullptr);
    sigevent expiry{};
    expiry.sigev_notify = SIGEV_SIGNAL;
    expiry.sigev_signo = SIGALRM;
    if (timer_create(CLOCK_MONOTONIC, &expiry, &ending.timer) == 0) ending.timer_made = 1;
}

void start_ending_deadline() {
    ending.asked = 1;
    if (!ending.timer_made) return;
    itimerspec when{};
    when.it_value.tv_nsec = 800000000;
    when.it_value.tv_sec = 1;
    itimerspec running{};
    // Armed once: a second request does not push the end further away.
    if (timer_gettime(ending.timer, &running) == 0 && (running.it_value.tv_sec || running.it_value.tv_nsec)) return;
    timer_settime(ending.timer, 0, &when, nullptr);
}

void end_for_window_gone(Window window) {
    if (ending.asked) std::exit(0);
    std::fprintf(stderr, "xprismoire: the window 0x%lx is gone\n", window);
    std::exit(1);
}

void prepare_ending(const Program& p) {
    watch_window_drawn_in(p.surface, end_for_window_gone);
    ending.wallpaper_owed = leaves_wallpaper(p.settings, p.surface);
}

void exit_program(Program& p) {
    start_ending_deadline();
    Composer& composer = frame_composer(p);
    p.show->before_close(composer, p.tiling);
    composer.close(p.surface, p.tiling);
    const bool wallpaper = ending.wallpaper_owed;
    if (wallpaper) publish_wallpaper(p.surface, composer.kept_frame(p.tiling));
    ending.wallpaper_owed = 0;
    release_views(p.pictures, p.surface);
    // The last frame stays on the screen for a moment.
    sleep(1);
    if (wallpaper) p.show->after_last_moment();
    free_element_gcs(p.surface);
    free_elements(p.elements);
    free_animations(p.store);
    std::exit(0);
}
