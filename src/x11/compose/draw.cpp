/*
 * Gives each line and circle element a graphics context of its own, pushed in element order so
 * that the drawing code finds the one for element i at index i. Creating empties both lists
 * without freeing them, so contexts from an earlier call have to be released first.
 */
#include "x11/compose/draw.h"

#include "base/memory.h"

unsigned long alloc_color_pixel(Display* dpy, Colormap cmap, const char* name) {
    XColor screen_color{}, exact_color{};
    XAllocNamedColor(dpy, cmap, name, &screen_color, &exact_color);
    return screen_color.pixel;
}

static GC colored_gc(const Surface& sf, int color) {
    GC gc = must(XCreateGC(sf.connection.display, sf.windows.top_window, 0, nullptr));
    XSetForeground(sf.connection.display, gc,
                   alloc_color_pixel(sf.connection.display, sf.connection.colormap, color_names[color]));
    return gc;
}

void create_element_gcs(Surface& sf, const Elements& e) {
    sf.gcs.line_gcs.clear();
    sf.gcs.circle_gcs.clear();
    for (const LineElement& line : e.lines) {
        GC gc = colored_gc(sf, line.color);
        XSetLineAttributes(sf.connection.display, gc, line.width, LineSolid, CapButt, JoinMiter);
        sf.gcs.line_gcs.push_back(gc);
    }
    for (const CircleElement& circle : e.circles) {
        GC gc = colored_gc(sf, circle.color);
        XSetArcMode(sf.connection.display, gc, ArcPieSlice);
        sf.gcs.circle_gcs.push_back(gc);
    }
}

void free_element_gcs(Surface& sf) {
    // The server would drop them with the connection anyway, but the
    // client-side records are Xlib's heap memory.
    if (sf.connection.display) {
        for (GC gc : sf.gcs.line_gcs) XFreeGC(sf.connection.display, gc);
        for (GC gc : sf.gcs.circle_gcs) XFreeGC(sf.connection.display, gc);
    }
    // Emptied even without a display, so a second call finds no handle to free twice.
    sf.gcs.line_gcs = {};
    sf.gcs.circle_gcs = {};
}
