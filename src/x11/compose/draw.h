// Each element's own graphics context, made once at start-up with its colour
// and its width or arc mode, so that drawing never changes a graphics
// context between elements or frames.
#pragma once

#include <X11/Xlib.h>

#include "x11/windows/surface.h"
#include "elements/elements.h"

// The pixel of the screen colour closest to the named one.
unsigned long alloc_color_pixel(Display* dpy, Colormap cmap, const char* name);
void create_element_gcs(Surface& sf, const Elements& e);
void free_element_gcs(Surface& sf);
