// The connection to the X server through the toolkit, in one record: the
// application shell and the label widget whose window shows the frames, the
// two window roles (top_window, where graphics contexts and pixmaps are made;
// canvas_window, whose background shows each frame), the drawing area's real
// size, the shared graphics contexts and each element's own.
#pragma once

#include <X11/Intrinsic.h>
#include <X11/Xlib.h>

#include <vector>

#include "base/settings.h"

struct Surface {
    XtAppContext app_context;
    Widget shell_widget;
    Widget label_widget;
    Display* display;
    int screen_number;
    Colormap colormap;
    Window root_window;
    int screen_depth;
    unsigned long background_pixel;
    Window top_window;
    Window canvas_window;
    bool own_window;      // the shell's window, not the root or someone else's
    Window embed_window;  // None unless drawing into someone else's window
    int width, height;    // the drawing area, following its real size
    GC background_gc, mask_gc, black_gc, or_gc;
    std::vector<GC> line_gcs, circle_gcs;  // one per element, in element order
    Atom wm_protocols_atom, wm_delete_window_atom;
    Pixmap icon_pixmap;
    bool mapped, fully_obscured;  // of the window drawn in, as last reported
    GC readout_gc;                // the frame rate's text, with -fps
    XFontStruct* readout_font;
};
extern Surface& surface;

// The pixel that the masks and the cleared levels are filled with. The tiles
// are combined with OR, so this must be the pixel that OR leaves unchanged:
// 0, which is the screen's black on every usual visual.
constexpr unsigned long empty_pixel = 0;

void init_display(Surface& sf, const Settings& s, int& argc, char** argv);
void open_display(Surface& sf, const Settings& s, int& argc, char** argv);
// The two halves of open_display: the toolkit with its options and
// resources, then the windows, on the root or of its own.
void open_toolkit(Surface& sf, const Settings& s, int& argc, char** argv);
void open_windows(Surface& sf, const Settings& s, int& argc, char** argv);
// A resource of the program from the toolkit's database (context: the
// Surface), or nullptr.
const char* toolkit_resource(const char* name, const char* class_name, void* context);
void create_gcs(Surface& sf);
// The drawing area's size from the shell's, as the toolkit gave it.
void read_shell_size(Surface& sf);
