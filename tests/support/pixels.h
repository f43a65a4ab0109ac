// Test support: a window's pixels read back with XGetImage, and the waits
// for the first frame that read them (a frame has many colours, an empty
// window one).
#pragma once

#include <X11/Xlib.h>

#include <cstddef>
#include <vector>

// A window's contents as pixel values (row-major), read with XGetImage.
struct Pixels {
    int width = 0, height = 0;
    std::vector<unsigned long> values;
    unsigned long at(int x, int y) const { return values[static_cast<size_t>(y) * width + x]; }
    size_t distinct() const;
    size_t count(unsigned long value) const;
};
Pixels grab(Display* dpy, Drawable d, int width, int height);
Pixels grab_window(Display* dpy, Window w);
// Waits until the window shows a frame: many colours, not an empty window.
bool wait_for_frame(Display* dpy, Window w, double limit_seconds = 10);
// Starts the wait for the program's window and its first frame; the label
// window that shows the frames, or None.
Window wait_for_canvas(Display* dpy, double limit_seconds = 10);
unsigned long named_pixel(Display* dpy, const char* name);
