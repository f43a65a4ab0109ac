#include "x11/windows/embed.h"

#include <X11/Intrinsic.h>

#include <cstdio>
#include <cstdlib>

#include "base/one_line.h"
#include "base/window_ids.h"
#include "x11/windows/error_trap.h"

// Asks for the window's attributes with errors caught, so that a wrong id
// gets a message of its own instead of the X library's error report.
static bool query_window(Display* display, Window window, XWindowAttributes* attributes) {
    Status ok = 0;
    bool taken = requests_taken(display, [&] { ok = XGetWindowAttributes(display, window, attributes); });
    return ok && taken;
}

[[noreturn]] static void refuse_window(const std::string& shown_id, const std::string& why) {
    std::fprintf(stderr, "xprismoire: window id %s: %s\n", shown_id.c_str(), why.c_str());
    std::exit(2);
}

void open_embed_window(Surface& sf, const std::string& text) {
    unsigned long window = None;
    XWindowAttributes attributes;
    if (!parse_window_id(text.c_str(), &window))
        refuse_window("\"" + on_one_line(text) + "\"", window_id_problem(text));
    // The text is digits from here on.
    if (!query_window(sf.connection.display, window, &attributes))
        refuse_window(text, "no such window on this display");
    // A window that only takes input has nothing to draw on.
    if (attributes.c_class == InputOnly) refuse_window(text, "an input-only window, which cannot be drawn in");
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
