#include "display/embed.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "display/display.h"
#include "geometry/tiling.h"

Window embed_window = None;

bool parse_window_id(const char* text, Window* out) {
    if (!text || !std::isdigit(static_cast<unsigned char>(*text))) return false;
    char* end = nullptr;
    errno = 0;
    unsigned long long value = std::strtoull(text, &end, 0);
    // Resource ids have 29 bits; 0 is None.
    if (errno || *end || value == 0 || value > 0x1FFFFFFFULL) return false;
    *out = static_cast<Window>(value);
    return true;
}

const char* embed_request(const Settings& s, const char* environment_value) {
    if (s.window_id) return s.window_id;
    if (s.root == 1 && environment_value && *environment_value) return environment_value;
    return nullptr;
}

static bool window_refused;

static int note_refusal(Display*, XErrorEvent*) {
    window_refused = true;
    return 0;
}

// Asks for the window's attributes with errors caught, so that a wrong id
// gets a message of its own instead of the X library's error report.
static bool query_window(Window window, XWindowAttributes* attributes) {
    XSync(display, False);
    window_refused = false;
    XErrorHandler previous = XSetErrorHandler(note_refusal);
    Status ok = XGetWindowAttributes(display, window, attributes);
    XSync(display, False);
    XSetErrorHandler(previous);
    return ok && !window_refused;
}

void open_embed_window(const char* text) {
    Window window = None;
    XWindowAttributes attributes;
    if (!parse_window_id(text, &window)) {
        std::fprintf(stderr, "xprismoire: window id \"%s\": expected a decimal or 0x hexadecimal window id\n",
                     text);
        std::exit(2);
    }
    if (!query_window(window, &attributes)) {
        std::fprintf(stderr, "xprismoire: window id %s: no such window on this display\n", text);
        std::exit(2);
    }
    embed_window = top_window = canvas_window = window;
    settings.root = 1;  // everything else behaves as on the root window
    screen_depth = attributes.depth;
    colormap = attributes.colormap;
    settings.width = attributes.width;
    settings.height = attributes.height;
    // The toolkit hands the window's configure events to the label's
    // handlers (the shell's own handler would refuse a window not its own).
    XSelectInput(display, window, StructureNotifyMask);
    XtRegisterDrawable(display, window, label_widget);
}

void on_embed_configure(Widget, XtPointer, XEvent* event, Boolean*) {
    if (event->type != ConfigureNotify || event->xconfigure.window != embed_window) return;
    const XConfigureEvent& configure = event->xconfigure;
    if (configure.width == settings.width && configure.height == settings.height) return;
    settings.width = configure.width;
    settings.height = configure.height;
    rebuild_tiling();
}
