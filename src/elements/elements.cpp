#include "elements/elements.h"

#include <cstdlib>
#include <ctime>

#include "app/memory.h"
#include "app/settings.h"
#include "display/display.h"

LineElement* line_elements = nullptr;
CircleElement* circle_elements = nullptr;

const char* const color_names[color_count] = {
    "black", "white",  "blue",  "red",     "green",       "yellow",
    "orange", "pink",  "magenta", "cyan",  "brown",       "gray",
    "SkyBlue", "GreenYellow", "purple", "SeaGreen", "gold", "plum",
};

// Elements start in a square of side `size` whose left edge runs through the
// cell's centre; the mirror images supply the left-hand side.
static double draw_x(int size) { return std::rand() % size; }
static double draw_y(int size) { return (std::rand() % size) - size / 2; }

LineDraw draw_line_values(int size, int line_thickness) {
    LineDraw line;
    line.x1 = draw_x(size);
    line.y1 = draw_y(size);
    line.x2 = draw_x(size);
    line.y2 = draw_y(size);
    line.color = std::rand() % color_count;
    line.width = std::rand() % line_thickness;
    return line;
}

CircleDraw draw_circle_values(int size, int circle_size) {
    CircleDraw circle;
    circle.diameter = std::rand() % circle_size;  // drawn before the position
    circle.x = draw_x(size);
    circle.y = draw_y(size);
    circle.color = std::rand() % color_count;
    return circle;
}

unsigned long alloc_color_pixel(Display* dpy, Colormap cmap, const char* name) {
    XColor screen_color{}, exact_color{};
    XAllocNamedColor(dpy, cmap, name, &screen_color, &exact_color);
    return screen_color.pixel;
}

static GC colored_gc(int color) {
    GC gc = XCreateGC(display, top_window, 0, nullptr);
    XSetForeground(display, gc, alloc_color_pixel(display, colormap, color_names[color]));
    return gc;
}

void create_line_elements() {
    line_elements = allocate_array<LineElement>(settings.lines, "the line elements");
    for (int i = 0; i < settings.lines; ++i) {
        LineDraw d = draw_line_values(settings.size, settings.line_thickness);
        GC gc = colored_gc(d.color);
        XSetLineAttributes(display, gc, d.width, LineSolid, CapButt, JoinMiter);
        line_elements[i] = {d.x1, d.y1, d.x2, d.y2, gc};
    }
}

void create_circle_elements() {
    circle_elements = allocate_array<CircleElement>(settings.circles, "the circle elements");
    for (int i = 0; i < settings.circles; ++i) {
        CircleDraw d = draw_circle_values(settings.size, settings.circle_size);
        GC gc = colored_gc(d.color);
        XSetArcMode(display, gc, ArcPieSlice);
        circle_elements[i] = {d.x, d.y, d.diameter, gc};
    }
}

void create_elements() {
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    create_line_elements();
    create_circle_elements();
}

void free_elements() {
    // Each element's graphics context is released with it: the server would
    // drop it with the connection anyway, but the client-side record is
    // Xlib's heap memory and nothing else points to it once the array goes.
    if (display) {
        for (int i = 0; line_elements && i < settings.lines; ++i)
            if (line_elements[i].gc) XFreeGC(display, line_elements[i].gc);
        for (int i = 0; circle_elements && i < settings.circles; ++i)
            if (circle_elements[i].gc) XFreeGC(display, circle_elements[i].gc);
    }
    std::free(line_elements);
    line_elements = nullptr;
    std::free(circle_elements);
    circle_elements = nullptr;
}
