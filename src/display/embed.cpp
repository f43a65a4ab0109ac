#include "display/embed.h"

#include <X11/Intrinsic.h>

#include <cstdio>
#include <cstdlib>

#include "base/window_ids.h"

// What the X error handler below must reach, which is called by the X
// library with nothing of the program's but the display: whether the window
// asked about was refused.
namespace {
bool window_refused = false;
}  // namespace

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

void open_embed_window(Surface& sf, const std::string& text) {
    unsigned long window = None;
    XWindowAttributes attributes;
    if (!parse_window_id(text.c_str(), &window)) {
        std::fprintf(stderr, "xprismoire: window id \"%s\": expected a decimal or 0x hexadecimal window id\n",
                     text.c_str());
        std::exit(2);
    }
    if (!query_window(sf.connection.display, window, &attributes)) {
        std::fprintf(stderr, "xprismoire: window id %s: no such window on this display\n", text.c_str());
        std::exit(2);
    }
    // A window that only takes input has nothing to draw on.
    if (attributes.c_class == InputOnly) {
        std::fprintf(stderr, "xprismoire: window id %s: an input-only window, which cannot be drawn in\n",
                     text.c_str());
        std::exit(2);
    }
    // Everything else behaves as on the root window.
    sf.windows.embed_window = sf.windows.top_window = sf.windows.canvas_window = window;
    sf.connection.screen_depth = attributes.depth;
    sf.connection.colormap = attributes.colormap;
    sf.windows.width = attributes.width;
    sf.windows.height = attributes.height;
    // The toolkit hands the window's configure events to the label's
    // handlers (the shell's own handler would refuse a window not its own).
    XSelectInput(sf.connection.display, window, StructureNotifyMask | VisibilityChangeMask);
    sf.windows.mapped = attributes.map_state != IsUnmapped;
    XtRegisterDrawable(sf.connection.display, window, sf.windows.label_widget);
}
