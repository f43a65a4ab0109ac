// The frame of -root -quit kept as the desktop's wallpaper.
#include <gtest/gtest.h>

#include <X11/Xatom.h>

#include "display/wallpaper.h"
#include "support/xvfb.h"

namespace {

std::optional<Pixmap> root_pixmap(Display* dpy, const char* name) {
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char* data = nullptr;
    std::optional<Pixmap> value;
    XGetWindowProperty(dpy, DefaultRootWindow(dpy), XInternAtom(dpy, name, False), 0, 1, False, XA_PIXMAP, &type,
                       &format, &items, &after, &data);
    if (data && type == XA_PIXMAP && items == 1) value = *reinterpret_cast<Pixmap*>(data);
    if (data) XFree(data);
    return value;
}

int ignore(Display*, XErrorEvent*) { return 0; }

bool pixmap_exists(Display* dpy, Pixmap pixmap) {
    XSync(dpy, False);
    XErrorHandler previous = XSetErrorHandler(ignore);
    Window root;
    int x, y;
    unsigned int w, h, border, depth;
    Status ok = XGetGeometry(dpy, pixmap, &root, &x, &y, &w, &h, &border, &depth);
    XSync(dpy, False);
    XSetErrorHandler(previous);
    return ok;
}

}  // namespace

TEST(Wallpaper, RootQuitPublishesALivePixmapAndASecondRunReplacesIt) {
    XvfbServer server(640, 480);
    Display* dpy = server.connection();
    std::optional<Pixmap> first;
    for (int run_number = 0; run_number < 2; ++run_number) {
        RunResult run = run_program(server.name(), {"-root", "-quit"});
        ASSERT_EQ(run.status, 0) << run.err;
        std::optional<Pixmap> root_id = root_pixmap(dpy, "_XROOTPMAP_ID");
        ASSERT_TRUE(root_id.has_value());
        EXPECT_EQ(root_pixmap(dpy, "ESETROOT_PMAP_ID"), root_id);
        EXPECT_TRUE(pixmap_exists(dpy, *root_id)) << "kept after the program ended";
        EXPECT_GT(grab(dpy, *root_id, 640, 480).distinct(), 10u) << "and it holds the frame";
        if (first) {
            EXPECT_NE(*root_id, *first);
            EXPECT_FALSE(pixmap_exists(dpy, *first)) << "the earlier wallpaper is released";
        }
        first = root_id;
    }
    // A plain window run leaves the wallpaper alone.
    RunResult run = run_program(server.name(), {"-quit"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(root_pixmap(dpy, "_XROOTPMAP_ID"), first);
}
