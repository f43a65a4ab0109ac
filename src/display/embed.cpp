#include "display/embed.h"

#include <cstdio>
#include <cstdlib>

#include "base/window_ids.h"
#include "display/composer.h"
#include "display/events.h"
#include "display/levels.h"

static bool window_refused;

static int note_refusal(Display*, XErrorEvent*) {
    window_refused = true;
    return 0;
}

// Asks for the window's attributes with errors caught, so that a wrong id
// gets a message of its own instead of the X library's error report.
static bool query_window(Display* display, Window window, XWindowAttributes* attributes) {
    XSync(display, False);
    window_refused = false;
    XErrorHandler previous = XSetErrorHandler(note_refusal);
    Status ok = XGetWindowAttributes(display, window, attributes);
    XSync(display, False);
    XSetErrorHandler(previous);
    return ok && !window_refused;
}

// The window's owner may destroy it at any moment, its program having quit:
// then this program has nothing left to draw in.
[[noreturn]] static void window_gone(Window window) {
    std::fprintf(stderr, "xprismoire: the window 0x%lx is gone\n", window);
    std::exit(1);
}

static XErrorHandler default_error_handler = nullptr;

// A request that names the window after it went, before its DestroyNotify
// is read, fails with one of these errors; any other error is reported as
// the X library always does.
static int on_error(Display* display, XErrorEvent* error) {
    bool about_window = error->resourceid == surface.embed_window &&
                        (error->error_code == BadWindow || error->error_code == BadDrawable);
    if (about_window) window_gone(surface.embed_window);
    return default_error_handler(display, error);
}

void open_embed_window(Surface& sf, const char* text) {
    unsigned long window = None;
    XWindowAttributes attributes;
    if (!parse_window_id(text, &window)) {
        std::fprintf(stderr, "xprismoire: window id \"%s\": expected a decimal or 0x hexadecimal window id\n",
                     text);
        std::exit(2);
    }
    if (!query_window(sf.display, window, &attributes)) {
        std::fprintf(stderr, "xprismoire: window id %s: no such window on this display\n", text);
        std::exit(2);
    }
    // Everything else behaves as on the root window.
    sf.embed_window = sf.top_window = sf.canvas_window = window;
    sf.screen_depth = attributes.depth;
    sf.colormap = attributes.colormap;
    sf.width = attributes.width;
    sf.height = attributes.height;
    // The toolkit hands the window's configure events to the label's
    // handlers (the shell's own handler would refuse a window not its own).
    XSelectInput(sf.display, window, StructureNotifyMask | VisibilityChangeMask);
    sf.mapped = attributes.map_state != IsUnmapped;
    XtRegisterDrawable(sf.display, window, sf.label_widget);
    default_error_handler = XSetErrorHandler(on_error);
}

void on_embed_configure(Widget, XtPointer, XEvent* event, Boolean*) {
    if (event->type == DestroyNotify && event->xdestroywindow.window == surface.embed_window)
        window_gone(surface.embed_window);
    if (event->xany.window == surface.embed_window && note_visibility(surface, *event)) return;
    if (event->type != ConfigureNotify || event->xconfigure.window != surface.embed_window) return;
    const XConfigureEvent& configure = event->xconfigure;
    if (configure.width == surface.width && configure.height == surface.height) return;
    surface.width = configure.width;
    surface.height = configure.height;
    rebuild_tiling(tiling, surface, settings.size);
    active_composer().rebuild(surface, tiling);
}
