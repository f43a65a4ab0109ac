// xprismoire-present-ceiling -geometry WxH[+X+Y]: the ceiling of Present
// on a server, for the benchmark's paced table. A window of that size
// (a shell with one child, as the program's, so that the benchmark finds
// and watches it the same way) is shown pixmaps that are ready before it
// starts: one presented for every refresh, two in flight, each taken again
// once the server tells it idle; SIGTERM ends it. What the server spends then, and
// how many it shows, is the most any client could have of it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xpresent.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct Ceiling {
    Display* dpy = nullptr;
    Window shell = None, canvas = None;
    int opcode = 0;
    std::vector<Pixmap> idle;  // ready to present again
    std::uint32_t serial = 0;
    std::uint64_t last_target = 0;  // 0: the first frame's completion not yet heard
};

bool parse_geometry(int argc, char** argv, unsigned* width, unsigned* height) {
    for (int k = 1; k + 1 < argc; ++k)
        if (std::strcmp(argv[k], "-geometry") == 0) {
            int x = 0, y = 0;
            return XParseGeometry(argv[k + 1], &x, &y, width, height) & (WidthValue | HeightValue);
        }
    return false;
}

// The shell of the benchmark's class, and its child drawn in.
void open_window(Ceiling& c, unsigned width, unsigned height) {
    Window root = DefaultRootWindow(c.dpy);
    c.shell = XCreateSimpleWindow(c.dpy, root, 0, 0, width, height, 0, 0, 0);
    XClassHint hint{const_cast<char*>("present-ceiling"), const_cast<char*>("PresentCeiling")};
    XSetClassHint(c.dpy, c.shell, &hint);
    c.canvas = XCreateSimpleWindow(c.dpy, c.shell, 0, 0, width, height, 0, 0, 0);
    XMapWindow(c.dpy, c.canvas);
    XMapWindow(c.dpy, c.shell);
}

// Three pixmaps of the window's size, each filled before the first frame.
void make_pixmaps(Ceiling& c, unsigned width, unsigned height) {
    GC gc = XCreateGC(c.dpy, c.canvas, 0, nullptr);
    unsigned depth = unsigned(DefaultDepth(c.dpy, DefaultScreen(c.dpy)));
    for (unsigned long colour : {0x204060ul, 0x406020ul, 0x602040ul}) {
        Pixmap pixmap = XCreatePixmap(c.dpy, c.canvas, width, height, depth);
        XSetForeground(c.dpy, gc, colour);
        XFillRectangle(c.dpy, pixmap, gc, 0, 0, width, height);
        c.idle.push_back(pixmap);
    }
    XFreeGC(c.dpy, gc);
}

void present_next(Ceiling& c, std::uint64_t target_msc) {
    if (c.idle.empty()) return;
    c.last_target = target_msc;
    Pixmap pixmap = c.idle.back();
    c.idle.pop_back();
    XPresentPixmap(c.dpy, c.canvas, pixmap, ++c.serial, None, None, 0, 0, None, None, None, PresentOptionCopy,
                   target_msc, 0, 0, nullptr, 0);
    XFlush(c.dpy);
}

// The first completion gives the refresh counter: from then on two frames
// are in flight, each for the refresh after the last one asked for (or the
// next, should the server have fallen behind). An idle pixmap is ready
// again.
void completed(Ceiling& c, std::uint64_t msc) {
    if (c.last_target == 0) {
        present_next(c, msc + 1);
        present_next(c, msc + 2);
        return;
    }
    present_next(c, std::max(c.last_target + 1, msc + 1));
}

void handle(Ceiling& c, XEvent& event) {
    XGenericEventCookie* cookie = &event.xcookie;
    if (event.type != GenericEvent || cookie->extension != c.opcode || !XGetEventData(c.dpy, cookie)) return;
    if (cookie->evtype == PresentCompleteNotify) {
        completed(c, static_cast<XPresentCompleteNotifyEvent*>(cookie->data)->msc);
    } else if (cookie->evtype == PresentIdleNotify) {
        c.idle.push_back(static_cast<XPresentIdleNotifyEvent*>(cookie->data)->pixmap);
    }
    XFreeEventData(c.dpy, cookie);
}

}  // namespace

int main(int argc, char** argv) {
    unsigned width = 0, height = 0;
    if (!parse_geometry(argc, argv, &width, &height)) {
        std::fprintf(stderr, "xprismoire-present-ceiling: -geometry WxH is needed\n");
        return 2;
    }
    Ceiling c;
    c.dpy = XOpenDisplay(nullptr);
    int event = 0, error = 0;
    if (!c.dpy || !XPresentQueryExtension(c.dpy, &c.opcode, &event, &error)) {
        std::fprintf(stderr, "xprismoire-present-ceiling: no display with Present\n");
        return 1;
    }
    open_window(c, width, height);
    make_pixmaps(c, width, height);
    XPresentSelectInput(c.dpy, c.canvas, PresentCompleteNotifyMask | PresentIdleNotifyMask);
    XSync(c.dpy, False);
    // The next refresh, whichever it is; the benchmark ends it with SIGTERM.
    present_next(c, 0);
    for (;;) {
        XEvent e;
        XNextEvent(c.dpy, &e);
        handle(c, e);
    }
}
