/*
 * Connects to the X server through the toolkit and leaves the connection, windows and graphics
 * contexts in the globals below. open_display picks the window to draw in: someone else's, the
 * root or the shell's own; for the last two it replaces the requested size in settings with the
 * real one. create_gcs must come after it, because its contexts are made on top_window.
 */
#include "display/display.h"

#include <X11/StringDefs.h>
#include <X11/Xaw/Label.h>

#include <cstdlib>

#include "app/settings.h"
#include "display/embed.h"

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
GC background_gc, mask_gc, black_gc, or_gc;

// Either branch gives 0. With black at 1, a tile ORed over it would get its lowest bit set; over 0
// it stays as it is.
unsigned long empty_pixel(unsigned long black_pixel) { return black_pixel == 0 ? black_pixel : 0; }

void read_shell_size() {
    // The toolkit writes a Dimension through each pointer, so an int would not do here.
    Dimension w = 0, h = 0;
    XtVaGetValues(shell_widget, XtNwidth, &w, XtNheight, &h, nullptr);
    settings.width = w;
    settings.height = h;
}

void open_display(int& argc, char** argv) {
    Arg size_args[2];
    XtSetArg(size_args[0], XtNwidth, settings.width);
    XtSetArg(size_args[1], XtNheight, settings.height);
    // The toolkit takes the options it knows out of argc and argv, so report_unknown_parameters
    // must wait until after this.
    shell_widget = XtAppInitialize(&app_context, "XPrismoire", nullptr, 0, &argc, argv,
                                   nullptr, size_args, 2);
    display = XtDisplay(shell_widget);
    screen_number = DefaultScreen(display);
    colormap = DefaultColormap(display, screen_number);
    root_window = XRootWindow(display, screen_number);
    screen_depth = DefaultDepth(display, screen_number);
    label_widget = XtCreateManagedWidget("", labelWidgetClass, shell_widget, nullptr, 0);
    XtVaGetValues(shell_widget, XtNbackground, &background_pixel, nullptr);
    // Asked before root: a screensaver daemon names its window together with -root, and that
    // window must win.
    if (const char* embed = embed_request(settings, std::getenv("XSCREENSAVER_WINDOW"))) {
        open_embed_window(embed);
    } else if (settings.root == 1) {
        top_window = canvas_window = root_window;
        settings.width = DisplayWidth(display, screen_number);
        settings.height = DisplayHeight(display, screen_number);
    } else {
        // The widgets have no windows until the shell is realized; XtWindow would give None
        // before.
        XtRealizeWidget(shell_widget);
        top_window = XtWindow(shell_widget);
        canvas_window = XtWindow(label_widget);
        read_shell_size();
    }
    report_unknown_parameters(argc, argv);
}

void create_gcs() {
    background_gc = XCreateGC(display, top_window, 0, nullptr);
    mask_gc = XCreateGC(display, top_window, 0, nullptr);
    black_gc = XCreateGC(display, top_window, 0, nullptr);
    or_gc = XCreateGC(display, top_window, 0, nullptr);
    unsigned long empty = empty_pixel(BlackPixel(display, screen_number));
    XSetForeground(display, background_gc, background_pixel);
    XSetBackground(display, background_gc, background_pixel);
    XSetForeground(display, mask_gc, empty);
    XSetBackground(display, mask_gc, empty);
    // Where a polygon's outline encloses an area twice, that area stays unfilled.
    XSetFillRule(display, mask_gc, EvenOddRule);
    XSetForeground(display, black_gc, empty);
    XSetBackground(display, black_gc, empty);
    XSetFunction(display, or_gc, GXor);
    // The copies read whole pixmaps, so they never need an exposure; without
    // this the server would send a NoExpose event for every copy, which the
    // client must read and drop.
    XSetGraphicsExposures(display, or_gc, False);
}

void init_display(int& argc, char** argv) {
    open_display(argc, argv);
    create_gcs();
}
