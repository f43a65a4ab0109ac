#include "base/deadline.h"

#include <unistd.h>

#include <csignal>
#include <cstring>
#include <ctime>

// What the deadline's handler and the signals' handler reach, which they
// find only at file scope: the deadline's timer, whether the end has been
// asked for, and the line said if the wallpaper is still owed.
namespace {
struct {
    timer_t timer{};
    volatile std::sig_atomic_t timer_made = 0;
    volatile std::sig_atomic_t asked = 0;
    const char* volatile unkept_line = nullptr;
} ending;
}  // namespace

// What is left is the display's to release when the connection goes. A
// wallpaper not kept by then is said, in the one call a handler may make.
static void on_deadline(int) {
    const char* line = ending.unkept_line;
    if (!line) _exit(0);
    ssize_t ignored = write(STDERR_FILENO, line, std::strlen(line));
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

bool ending_asked() { return ending.asked != 0; }

void owe_wallpaper(const char* unkept_line) { ending.unkept_line = unkept_line; }
