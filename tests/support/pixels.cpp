/*
 * Copies a drawable's pixels into a plain array and judges from the number of different values
 * whether a window shows a frame yet. The waits poll by grabbing the whole window anew each time.
 */
#include "support/pixels.h"
#include "support/wait.h"
#include "support/windows.h"

#include <X11/Xutil.h>

#include <algorithm>

size_t Pixels::distinct() const {
    std::vector<unsigned long> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    // std::unique moves one of each run of equal values to the front, so the values have to be
    // sorted first.
    return std::unique(sorted.begin(), sorted.end()) - sorted.begin();
}

size_t Pixels::count(unsigned long value) const {
    return std::count(values.begin(), values.end(), value);
}

Pixels grab(Display* dpy, Drawable d, int width, int height) {
    Pixels p;
    XImage* image = XGetImage(dpy, d, 0, 0, width, height, AllPlanes, ZPixmap);
    // A failed grab gives an empty Pixels with no distinct values, which wait_for_frame takes as
    // no frame yet.
    if (!image) return p;
    p.width = width;
    p.height = height;
    p.values.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) p.values[static_cast<size_t>(y) * width + x] = XGetPixel(image, x, y);
    XDestroyImage(image);
    return p;
}

Pixels grab_window(Display* dpy, Window w) {
    XWindowAttributes a = attributes_of(dpy, w);
    return grab(dpy, w, a.width, a.height);
}

bool wait_for_frame(Display* dpy, Window w, double limit_seconds) {
    return wait_until([&] { return grab_window(dpy, w).distinct() > 5; }, limit_seconds);
}

Window wait_for_canvas(Display* dpy, double limit_seconds) {
    Window shell = wait_for_program_window(dpy, limit_seconds);
    if (shell == None) return None;
    Window canvas = first_child(dpy, shell);
    // The limit holds for each of the two waits, so the whole may take up to twice as long.
    return canvas != None && wait_for_frame(dpy, canvas, limit_seconds) ? canvas : None;
}

unsigned long named_pixel(Display* dpy, const char* name) {
    XColor screen{}, exact{};
    XAllocNamedColor(dpy, DefaultColormap(dpy, DefaultScreen(dpy)), name, &screen, &exact);
    return screen.pixel;
}
