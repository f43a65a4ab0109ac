// The pattern's elements: straight lines and filled circles in the frame of
// the centre cell (pixels from its centre, x right, y down, before any turn),
// the colour table, and their creation at start-up from the one shared
// pseudo-random sequence. Only the coordinates change after creation.
#pragma once

#include <X11/Xlib.h>

struct LineElement {
    double x1, y1, x2, y2;
    GC gc;  // colour, width, style, cap and join, set once
};

struct CircleElement {
    double x, y;
    int diameter;
    GC gc;  // colour and arc mode, set once
};

extern LineElement* line_elements;      // settings.lines records
extern CircleElement* circle_elements;  // settings.circles records

constexpr int color_count = 18;
extern const char* const color_names[color_count];

// The values a line or a circle takes from the random sequence, in the order
// they are drawn; the X side turns them into a graphics context.
struct LineDraw {
    double x1, y1, x2, y2;
    int color;  // index into color_names
    int width;
};
struct CircleDraw {
    int diameter;
    double x, y;
    int color;
};
LineDraw draw_line_values(int size, int line_thickness);
CircleDraw draw_circle_values(int size, int circle_size);

void create_elements();
void create_line_elements();
void create_circle_elements();
void free_elements();
unsigned long alloc_color_pixel(Display* dpy, Colormap cmap, const char* name);
