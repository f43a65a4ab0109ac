#include "app/ending.h"

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <ctime>

#include "app/planning.h"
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
    Composer& composer = frame_composer(p);
    p.show->before_close(composer, p.tiling);
    composer.close(p.surface, p.tiling);
    bool wallpaper = leaves_wallpaper(p.settings, p.surface);
    if (wallpaper) publish_wallpaper(p.surface, composer.kept_frame(p.tiling));
    release_views(p.pictures, p.surface);
    // The last frame stays on the screen for a moment.
    sleep(1);
    if (wallpaper) p.show->after_last_moment();
    free_element_gcs(p.surface);
    free_elements(p.elements);
    free_animations(p.store);
    std::exit(0);
}
