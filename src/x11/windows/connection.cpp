#include "x11/windows/connection.h"

#include <X11/Shell.h>
#include <X11/StringDefs.h>
#include <X11/Xaw/Label.h>
#include <X11/Xresource.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/dpi.h"
#include "base/memory.h"
#include "base/window_ids.h"
#include "x11/windows/display_name.h"
#include "x11/windows/embed.h"
#include "x11/windows/window_watch.h"
#include "x11/windows/x_memory.h"

void read_shell_size(Surface& sf) {
    Dimension w = 0, h = 0;
    XtVaGetValues(sf.windows.shell_widget, XtNwidth, &w, XtNheight, &h, nullptr);
    sf.windows.width = w;
    sf.windows.height = h;
}

// The toolkit opened in the steps its one call to open an application
// takes, so that a display that does not open is the program's to say:
// the toolkit's own report names no program and, without DISPLAY, no
// display. The shell is made as that call makes it: the size asked for,
// the display's default screen, and the command line as it was before the
// toolkit took its options out, which the shell keeps for WM_COMMAND.
static Widget open_application_shell(Surface& sf, const Settings& s, int& argc, char** argv) {
    XtToolkitInitialize();
    sf.connection.app_context = XtCreateApplicationContext();
    end_when_toolkit_memory_runs_out(sf.connection.app_context);
    const int given_argc = argc;
    std::vector<char*> given_argv(argv, argv + argc + 1);
    Display* display =
        XtOpenDisplay(sf.connection.app_context, nullptr, nullptr, "XPrismoire", nullptr, 0, &argc, argv);
    if (!display) {
        std::string line = unopened_display_line(toolkit_display_name(given_argc, given_argv.data()),
                                                 std::getenv("DISPLAY"));
        std::fprintf(stderr, "%s\n", line.c_str());
        std::exit(1);
    }
    Arg args[5];
    XtSetArg(args[0], XtNwidth, s.width);
    XtSetArg(args[1], XtNheight, s.height);
    XtSetArg(args[2], XtNscreen, DefaultScreenOfDisplay(display));
    XtSetArg(args[3], XtNargc, given_argc);
    XtSetArg(args[4], XtNargv, given_argv.data());
    return XtAppCreateShell(nullptr, "XPrismoire", applicationShellWidgetClass, display, args, XtNumber(args));
}

void open_toolkit(Surface& sf, const Settings& s, int& argc, char** argv) {
    end_when_x_memory_runs_out();
    sf.windows.shell_widget = open_application_shell(sf, s, argc, argv);
    sf.connection.display = XtDisplay(sf.windows.shell_widget);
    sf.connection.screen_number = DefaultScreen(sf.connection.display);
    sf.connection.colormap = DefaultColormap(sf.connection.display, sf.connection.screen_number);
    sf.connection.root_window = XRootWindow(sf.connection.display, sf.connection.screen_number);
    sf.connection.screen_depth = DefaultDepth(sf.connection.display, sf.connection.screen_number);
    sf.windows.label_widget = XtCreateManagedWidget("", labelWidgetClass, sf.windows.shell_widget, nullptr, 0);
    XtVaGetValues(sf.windows.shell_widget, XtNbackground, &sf.connection.background_pixel, nullptr);
}

const char* toolkit_resource(const char* name, const char* class_name, void* context) {
    const Surface& sf = *static_cast<const Surface*>(context);
    String value = nullptr;
    XtResource resource = {const_cast<char*>(name), const_cast<char*>(class_name), XtRString, sizeof(String), 0,
                           XtRString, nullptr};
    XtGetApplicationResources(sf.windows.shell_widget, &value, &resource, 1, nullptr, 0);
    return value;
}

double desktop_dpi(const Surface& sf) {
    XrmDatabase db = XtDatabase(sf.connection.display);
    char* type = nullptr;
    XrmValue value{};
    if (!db || !XrmGetResource(db, "Xft.dpi", "Xft.Dpi", &type, &value) || !value.addr) return 0;
    // The value's text, which need not end in a NUL within its size.
    const char* text = static_cast<const char*>(value.addr);
    return dpi_from_text(std::string(text, strnlen(text, value.size)).c_str());
}

static void use_root_window(Surface& sf) {
    sf.windows.own_window = false;
    sf.windows.desktop = false;
    sf.windows.root_stand_in = false;
    sf.windows.mapped = true;
    sf.windows.fully_obscured = false;
    sf.windows.top_window = sf.windows.canvas_window = sf.connection.root_window;
    sf.windows.width = DisplayWidth(sf.connection.display, sf.connection.screen_number);
    sf.windows.height = DisplayHeight(sf.connection.display, sf.connection.screen_number);
}

// The shell's window, made now; a desktop covers the whole screen from its
// corner.
static void open_own_window(Surface& sf, bool desktop) {
    // Its picture to the screen's edges: no border around it.
    if (desktop) {
        XtVaSetValues(sf.windows.shell_widget, XtNx, 0, XtNy, 0, XtNwidth,
                      DisplayWidth(sf.connection.display, sf.connection.screen_number), XtNheight,
                      DisplayHeight(sf.connection.display, sf.connection.screen_number), XtNborderWidth, 0, nullptr);
        XtVaSetValues(sf.windows.label_widget, XtNborderWidth, 0, nullptr);
    }
    // Mapped once the window manager's properties are set (show_window).
    XtSetMappedWhenManaged(sf.windows.shell_widget, False);
    // Another client may destroy it as soon as it exists, while the toolkit
    // still sets its properties.
    begin_own_window();
    XtRealizeWidget(sf.windows.shell_widget);
    sf.windows.top_window = XtWindow(sf.windows.shell_widget);
    sf.windows.canvas_window = XtWindow(sf.windows.label_widget);
    watch_own_window(sf.windows.top_window, sf.windows.canvas_window);
    read_shell_size(sf);
}

// The window manager's answer to a realized shell's new size would be
// waited for; a desktop window made before is of the screen's size unless
// the screen has changed.
void fit_desktop_to_screen(Surface& sf) {
    int w = DisplayWidth(sf.connection.display, sf.connection.screen_number),
        h = DisplayHeight(sf.connection.display, sf.connection.screen_number);
    read_shell_size(sf);
    if (sf.windows.width == w && sf.windows.height == h) return;
    XtVaSetValues(sf.windows.shell_widget, XtNx, 0, XtNy, 0, XtNwidth, w, XtNheight, h, nullptr);
    read_shell_size(sf);
}

// The size asked when the toolkit opened came before the desktop's dpi was
// read; the scaled one is asked now, before the shell is realized, which
// is where the toolkit's geometry still wins over it.
static void ask_window_size(Surface& sf, const Settings& s) {
    read_shell_size(sf);
    if (sf.windows.width == s.width && sf.windows.height == s.height) return;
    XtVaSetValues(sf.windows.shell_widget, XtNwidth, s.width, XtNheight, s.height, nullptr);
}

void open_windows(Surface& sf, const Settings& s, int& argc, char** argv) {
    sf.windows.embed_window = None;
    sf.windows.own_window = false;
    sf.windows.mapped = true;  // until the server says otherwise
    sf.windows.fully_obscured = false;
    if (std::string embed = embed_request(s, std::getenv("XSCREENSAVER_WINDOW")); !embed.empty()) {
        open_embed_window(sf, embed);
    } else if (s.root) {
        use_root_window(sf);
    } else {
        if (!s.desktop) ask_window_size(sf, s);
        open_own_window(sf, s.desktop);
        sf.windows.own_window = true;
        sf.windows.desktop = s.desktop;
        // Not seen until the server says it is mapped: a window manager may
        // keep an iconic window unmapped from the start.
        sf.windows.mapped = false;
    }
    report_unknown_parameters(argc, argv);
}

bool open_desktop_window(Surface& sf) {
    Widget shell = sf.windows.shell_widget;
    // The window kept from before may have gone since, with the frame of a
    // window manager that ended: a fresh one instead.
    if (XtIsRealized(shell) && left_window_gone(sf.connection.display, XtWindow(shell))) XtUnrealizeWidget(shell);
    bool made = !XtIsRealized(shell);
    if (made) {
        open_own_window(sf, true);
    } else {
        watch_own_window(XtWindow(shell), XtWindow(sf.windows.label_widget));
        fit_desktop_to_screen(sf);
    }
    sf.windows.top_window = XtWindow(sf.windows.shell_widget);
    sf.windows.canvas_window = XtWindow(sf.windows.label_widget);
    sf.windows.own_window = true;
    sf.windows.desktop = true;
    sf.windows.root_stand_in = true;
    sf.windows.mapped = false;
    sf.windows.fully_obscured = false;
    return made;
}

void leave_desktop_window(Surface& sf) {
    if (sf.windows.own_window)
        XWithdrawWindow(sf.connection.display, sf.windows.top_window, sf.connection.screen_number);
    use_root_window(sf);
}

void create_gcs(Surface& sf) {
    Display* d = sf.connection.display;
    sf.gcs.background_gc = must(XCreateGC(d, sf.windows.top_window, 0, nullptr));
    sf.gcs.mask_gc = must(XCreateGC(d, sf.windows.top_window, 0, nullptr));
    sf.gcs.black_gc = must(XCreateGC(d, sf.windows.top_window, 0, nullptr));
    sf.gcs.or_gc = must(XCreateGC(d, sf.windows.top_window, 0, nullptr));
    XSetForeground(d, sf.gcs.background_gc, sf.connection.background_pixel);
    XSetBackground(d, sf.gcs.background_gc, sf.connection.background_pixel);
    XSetForeground(d, sf.gcs.mask_gc, empty_pixel);
    XSetBackground(d, sf.gcs.mask_gc, empty_pixel);
    XSetFillRule(d, sf.gcs.mask_gc, EvenOddRule);
    XSetForeground(d, sf.gcs.black_gc, empty_pixel);
    XSetBackground(d, sf.gcs.black_gc, empty_pixel);
    XSetFunction(d, sf.gcs.or_gc, GXor);
    // The copies read whole pixmaps, so they never need an exposure; without
    // this the server would send a NoExpose event for every copy, which the
    // client must read and drop.
    XSetGraphicsExposures(d, sf.gcs.or_gc, False);
}

bool local_connection(Display* display) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getsockname(ConnectionNumber(display), reinterpret_cast<sockaddr*>(&address), &length) != 0) return false;
    return address.ss_family == AF_UNIX;
}
