#include "display/embed.h"

#include <cstdio>
#include <cstdlib>

#include "base/window_ids.h"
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
    XSelectInput(sf.display, window, StructureNotifyMask);
    XtRegisterDrawable(sf.display, window, sf.label_widget);
}

void on_embed_configure(Widget, XtPointer, XEvent* event, Boolean*) {
    if (event->type != ConfigureNotify || event->xconfigure.window != surface.embed_window) return;
    const XConfigureEvent& configure = event->xconfigure;
    if (configure.width == surface.width && configure.height == surface.height) return;
    surface.width = configure.width;
    surface.height = configure.height;
    rebuild_tiling(tiling, surface, settings.size);
}
