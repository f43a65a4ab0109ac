#include "x11/show/wallpaper.h"

#include <X11/Xatom.h>

#include <optional>

#include "base/memory.h"
#include "base/window_ids.h"
#include "x11/windows/error_trap.h"

bool leaves_wallpaper(const Settings&, const Surface& sf) {
    return sf.windows.embed_window == None && (!sf.windows.own_window || sf.windows.root_stand_in);
}

static std::optional<unsigned long> pixmap_property(Display* dpy, Window root, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::optional<unsigned long> value;
    int read = XGetWindowProperty(dpy, root, property, 0, 1, False, XA_PIXMAP, &type, &format, &items, &after, &data);
    // BadAlloc is the X library's own answer, for the value's memory; the
    // server's refusals come back as other codes.
    if (read == BadAlloc) end_out_of_memory();
    if (read == Success && type == XA_PIXMAP && format == 32 && items == 1) value = *reinterpret_cast<Pixmap*>(data);
    if (data) XFree(data);
    return value;
}

// The earlier setter's connection was kept only to hold its pixmap; ending
// it frees the pixmap. A stale id, refused, must not end this program.
static void release_pixmap_owner(Display* dpy, Pixmap pixmap) {
    requests_taken(dpy, [&] { XKillClient(dpy, pixmap); });
}

static void set_pixmap_property(Display* dpy, Window root, Atom property, Pixmap pixmap) {
    XChangeProperty(dpy, root, property, XA_PIXMAP, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&pixmap),
                    1);
}

// The frame copied into a pixmap of the root's size, made by the keeper.
// A frame of a desktop window can be of another size than the root (a
// window manager that keeps it off a panel, a screen resized since its last
// plan): the root's background colour fills what it does not cover.
static Pixmap root_sized_copy(Display* keeper, const Surface& sf, Pixmap frame) {
    Window root = RootWindow(keeper, sf.connection.screen_number);
    unsigned root_w = static_cast<unsigned>(DisplayWidth(keeper, sf.connection.screen_number)),
             root_h = static_cast<unsigned>(DisplayHeight(keeper, sf.connection.screen_number));
    unsigned w = static_cast<unsigned>(sf.windows.width), h = static_cast<unsigned>(sf.windows.height);
    Window ignored_root;
    int x = 0, y = 0;
    unsigned border = 0, depth = 0;
    XGetGeometry(keeper, frame, &ignored_root, &x, &y, &w, &h, &border, &depth);
    Pixmap kept = XCreatePixmap(keeper, root, root_w, root_h, static_cast<unsigned>(sf.connection.screen_depth));
    GC gc = must(XCreateGC(keeper, kept, 0, nullptr));
    if (w < root_w || h < root_h) {
        XSetForeground(keeper, gc, sf.connection.background_pixel);
        XFillRectangle(keeper, kept, gc, 0, 0, root_w, root_h);
    }
    XCopyArea(keeper, frame, kept, gc, 0, 0, w, h, 0, 0);
    XFreeGC(keeper, gc);
    return kept;
}

void publish_wallpaper(const Surface& sf, Pixmap frame) {
    // The main connection's frame must be drawn before the copy is taken.
    XSync(sf.connection.display, False);
    // A connection of its own, kept by the server after it closes, so that
    // the copy outlives the program without keeping its other resources.
    Display* keeper = XOpenDisplay(DisplayString(sf.connection.display));
    if (!keeper) return;
    Window root = RootWindow(keeper, sf.connection.screen_number);
    Pixmap kept = root_sized_copy(keeper, sf, frame);
    Atom root_id = XInternAtom(keeper, "_XROOTPMAP_ID", False);
    Atom esetroot_id = XInternAtom(keeper, "ESETROOT_PMAP_ID", False);
    // Read, released and replaced as one: two programs publishing at once
    // would otherwise each release the same earlier pixmap and one of their
    // own kept pixmaps would be left with nothing naming it.
    XGrabServer(keeper);
    if (auto old = wallpaper_to_release(pixmap_property(keeper, root, root_id), pixmap_property(keeper, root, esetroot_id)))
        release_pixmap_owner(keeper, *old);
    set_pixmap_property(keeper, root, root_id, kept);
    set_pixmap_property(keeper, root, esetroot_id, kept);
    XSetWindowBackgroundPixmap(keeper, root, kept);
    XClearWindow(keeper, root);
    // The grab ends with the connection, kept from then on: released
    // earlier, another program could end this connection while it still
    // runs, taking the pixmap with it.
    XSetCloseDownMode(keeper, RetainPermanent);
    XCloseDisplay(keeper);
}
