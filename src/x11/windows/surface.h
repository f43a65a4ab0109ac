// The program's side of the X server, in one record of three parts: the
// connection, the windows drawn in, and the shared graphics contexts. Made
// by x11/windows/connection, filled in by the modules that make what it holds.
#pragma once

#include <X11/Intrinsic.h>
#include <X11/Xlib.h>

#include <vector>

// The toolkit's connection and the default screen: what every request
// names, and what stays the same for the whole run.
struct DisplayConnection {
    XtAppContext app_context = nullptr;
    Display* display = nullptr;
    int screen_number = 0;
    Colormap colormap = None;
    Window root_window = None;
    int screen_depth = 0;
    unsigned long background_pixel = 0;
    Atom wm_protocols_atom = None, wm_delete_window_atom = None;
};

// The two window roles: top_window, where graphics contexts and pixmaps
// are made; canvas_window, whose background shows each frame. Which window
// that is, its real size and whether anyone can see it.
struct Windows {
    Widget shell_widget = nullptr;
    Widget label_widget = nullptr;
    Window top_window = None;
    Window canvas_window = None;
    bool own_window = false;   // the shell's window, not the root or someone else's
    bool desktop = false;      // the shell's window is a desktop window of the screen's size
    // That desktop window stands in for the root, which a compositing
    // manager covers: to the user it is the root, leaving the wallpaper and
    // reading no keys. False for -desktop, a window asked for by name.
    bool root_stand_in = false;
    Window embed_window = None;  // None unless drawing into someone else's window
    int width = 0, height = 0;   // the drawing area, following its real size
    bool mapped = true, fully_obscured = false;  // of the window drawn in, as last reported
    Pixmap icon_pixmap = None;
};

// The graphics contexts shared by every frame, each element's own, and the
// readout's text.
struct DrawingContexts {
    GC background_gc = None, mask_gc = None, black_gc = None, or_gc = None;
    GC copy_gc = None;  // plain copies of whole pixmaps, made with several pictures
    std::vector<GC> line_gcs, circle_gcs;  // one per element, in element order
    GC readout_gc = None;                  // the frame rate's text, with -fps
    XFontStruct* readout_font = nullptr;
    int readout_margin = 4;  // from the top left corner, grown with the text on a dense screen
};

struct Surface {
    DisplayConnection connection;
    Windows windows;
    DrawingContexts gcs;
};

// The pixel that the masks and the cleared levels are filled with. The tiles
// are combined with OR, so this must be the pixel that OR leaves unchanged:
// 0, which is the screen's black on every usual visual.
constexpr unsigned long empty_pixel = 0;
