#include "x11/windows/error_trap.h"

#include "x11/windows/window_watch.h"

namespace {
struct {
    bool refused = false;
} trap;
}  // namespace

static int note_refusal(Display*, XErrorEvent* error) {
    // The window's going is no refusal: the run ends with it, or the frames
    // leave the window first, with the compositor.
    if (!pass_on_window_error(*error)) trap.refused = true;
    return 0;
}

bool requests_taken(Display* display, const std::function<void()>& requests) {
    XSync(display, False);
    trap.refused = false;
    XErrorHandler previous = XSetErrorHandler(note_refusal);
    requests();
    XSync(display, False);
    XSetErrorHandler(previous);
    return !trap.refused;
}
