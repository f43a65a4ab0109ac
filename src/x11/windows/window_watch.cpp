#include "x11/windows/window_watch.h"

#include <X11/Intrinsic.h>

#include <optional>

// What the X error handler below must reach: it is called by the X library
// with nothing of the program's but the display, so this is kept at file
// scope. The window named when it goes, the window inside it that shows the
// frames (the same one where it was handed over), what the program does,
// the desktop window the frames left and whether it has gone since, an
// error held while the program's own window is being made, where an error
// about the window waits for the events read before it and which window
// it was about, and the handler that was in place before.
namespace {
struct {
    Window named = None, inner = None;
    WindowGone gone = nullptr;
    Window left_named = None, left_inner = None;
    bool left_gone = false;
    bool making = false;
    std::optional<XErrorEvent> held;
    XtAppContext deferring = nullptr;
    Window deferred = None;
    Display* deferred_display = nullptr;
    XErrorHandler earlier_handler = nullptr;
} watch;
}  // namespace

static bool watched(Window window) { return window != None && (window == watch.named || window == watch.inner); }

static bool left(Window window) {
    return window != None && (window == watch.left_named || window == watch.left_inner);
}

static void end_for_watched() {
    if (watch.gone) watch.gone(watch.named);
}

// Called by the toolkit once the events read before the error have been
// handled (it calls a work procedure only with none queued): the window's
// going, unless the frames have left it meanwhile. The errors of what was
// asked until now are read first, while still taken as the window's
// doing. Should frames back to back keep the toolkit from it, the window's
// DestroyNotify, which follows the error, ends the run the same way.
static Boolean end_if_still_watched(XtPointer) {
    XSync(watch.deferred_display, False);
    Window window = watch.deferred;
    watch.deferred = None;
    if (watched(window)) end_for_watched();
    if (left(window)) watch.left_gone = true;
    return True;
}

static void end_for_watched_error(Display* display) {
    if (!watch.deferring) return end_for_watched();
    watch.deferred = watch.named;
    watch.deferred_display = display;
    XtAppAddWorkProc(watch.deferring, end_if_still_watched, nullptr);
}

// A request that names the window after it went, before its DestroyNotify
// is read, fails with one of these errors. True when the error was about
// one of the program's windows and has been taken care of: the window
// drawn in is gone (or, where it waits, any error until then), the one
// left behind may go as it likes, and one whose id is not known yet is
// told by its id once it is.
static bool take_window_error(const XErrorEvent& error) {
    // While its going waits, what was made on the window, or named it, is
    // refused in turn: a pixmap never made, a graphics context on it.
    if (watch.deferred != None) return true;
    if (error.error_code != BadWindow && error.error_code != BadDrawable) return false;
    if (watched(error.resourceid)) {
        end_for_watched_error(error.display);
        return watch.gone != nullptr;
    }
    if (left(error.resourceid)) {
        watch.left_gone = true;
        return true;
    }
    if (!watch.making) return false;
    if (!watch.held) watch.held = error;
    return true;
}

bool pass_on_window_error(const XErrorEvent& error) {
    bool drawn_in = (error.error_code == BadWindow || error.error_code == BadDrawable) && watched(error.resourceid);
    take_window_error(error);
    return drawn_in;
}

// Any other error is reported as the X library always does.
static int on_error(Display* display, XErrorEvent* error) {
    if (take_window_error(*error)) return 0;
    return watch.earlier_handler(display, error);
}

static void install_handler() {
    if (!watch.earlier_handler) watch.earlier_handler = XSetErrorHandler(on_error);
}

void watch_windows_with(WindowGone gone) {
    watch.gone = gone;
    install_handler();
}

void defer_window_errors(XtAppContext app) { watch.deferring = app; }

void begin_own_window() {
    install_handler();
    watch.making = true;
    watch.held.reset();
}

void watch_own_window(Window top, Window inner) {
    watch.making = false;
    watch.named = top;
    watch.inner = inner;
    // The window left before, taken again: its going is the run's end again.
    if (left(top)) watch.left_named = watch.left_inner = None;
    if (!watch.held) return;
    XErrorEvent error = *watch.held;
    watch.held.reset();
    if (!take_window_error(error)) watch.earlier_handler(error.display, &error);
}

void watch_window_drawn_in(const Surface& sf, WindowGone gone) {
    const Windows& w = sf.windows;
    bool root = w.canvas_window == sf.connection.root_window;
    watch.named = root ? None : w.top_window;
    watch.inner = root ? None : w.canvas_window;
    watch.gone = gone;
    install_handler();
}

void leave_window_watched() {
    watch.left_named = watch.named;
    watch.left_inner = watch.inner;
    watch.left_gone = false;
    watch.named = watch.inner = None;
}

bool left_window_gone(Display* display, Window top) {
    if (top == None || top != watch.left_named) return false;
    XWindowAttributes attributes;
    // Asked of the server: an error about it is noted by the handler.
    if (!watch.left_gone && !XGetWindowAttributes(display, watch.left_named, &attributes)) watch.left_gone = true;
    return watch.left_gone;
}

void note_window_destroyed(Window window) {
    if (watched(window)) end_for_watched();
    if (left(window)) watch.left_gone = true;
}
