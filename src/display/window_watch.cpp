#include "display/window_watch.h"

// What the X error handler below must reach: it is called by the X library
// with nothing of the program's but the display, so this is kept at file
// scope. The window named when it goes, the window inside it that shows the
// frames (the same one where it was handed over), what the program does,
// and the handler that was in place before.
namespace {
struct {
    Window named = None, inner = None;
    WindowGone gone = nullptr;
} watch;
XErrorHandler default_error_handler = nullptr;
}  // namespace

static bool watched(Window window) { return window != None && (window == watch.named || window == watch.inner); }

// A request that names the window after it went, before its DestroyNotify
// is read, fails with one of these errors.
void pass_on_window_error(const XErrorEvent& error) {
    if (watched(error.resourceid) && (error.error_code == BadWindow || error.error_code == BadDrawable))
        watch.gone(watch.named);
}

// Any other error is reported as the X library always does.
static int on_error(Display* display, XErrorEvent* error) {
    pass_on_window_error(*error);
    return default_error_handler(display, error);
}

void watch_window_drawn_in(const Surface& sf, WindowGone gone) {
    const Windows& w = sf.windows;
    bool root = w.canvas_window == sf.connection.root_window;
    watch.named = root ? None : w.top_window;
    watch.inner = root ? None : w.canvas_window;
    watch.gone = gone;
    if (!default_error_handler) default_error_handler = XSetErrorHandler(on_error);
}

void note_window_destroyed(Window window) {
    if (watched(window)) watch.gone(watch.named);
}
