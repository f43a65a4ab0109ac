#include "elements/draw.h"

#include <X11/Xlib.h>

#include <algorithm>

#include "app/settings.h"
#include "display/display.h"
#include "elements/elements.h"
#include "geometry/tiling.h"

void six_images(Vec2 p, Vec2 u0, Vec2 u1, Vec2 u2, Vec2 out[6]) {
    Vec2 m{-p.x, p.y};
    out[0] = rotated(p, u0);
    out[1] = rotated(m, u0);
    out[2] = rotated(p, u1);
    out[3] = rotated(p, u2);
    out[4] = rotated(m, u1);
    out[5] = rotated(m, u2);
}

// An offset truncated to whole pixels. Elements can drift arbitrarily far
// (a huge -change with -speed 0 moves them a million pixels a frame), and
// converting a double beyond int is undefined; so far out, a point is off
// every pixmap, whose coordinates are 16-bit, wherever it is put.
static int pixel_offset(double offset) {
    constexpr double far = 1 << 30;
    return static_cast<int>(std::clamp(offset, -far, far));
}

PixelPosition image_pixel(int cx, int cy, Vec2 image) {
    return {cx + pixel_offset(image.x), cy + pixel_offset(image.y)};
}

PixelPosition circle_box_corner(int cx, int cy, Vec2 image, int diameter) {
    double half = diameter / 2.0;
    return {cx + pixel_offset(image.x - half), cy + pixel_offset(image.y - half)};
}

static void draw_line(const LineElement& line, int cx, int cy, Vec2 u0, Vec2 u1, Vec2 u2) {
    Vec2 from[6], to[6];
    six_images({line.x1, line.y1}, u0, u1, u2, from);
    six_images({line.x2, line.y2}, u0, u1, u2, to);
    for (int k = 0; k < 6; ++k) {
        PixelPosition a = image_pixel(cx, cy, from[k]), b = image_pixel(cx, cy, to[k]);
        XDrawLine(display, levels[0].pixmap, line.gc, a.x, a.y, b.x, b.y);
    }
}

static void draw_circle(const CircleElement& circle, int cx, int cy, Vec2 u0, Vec2 u1, Vec2 u2) {
    Vec2 centre[6];
    six_images({circle.x, circle.y}, u0, u1, u2, centre);
    for (int k = 0; k < 6; ++k) {
        PixelPosition corner = circle_box_corner(cx, cy, centre[k], circle.diameter);
        XFillArc(display, levels[0].pixmap, circle.gc, corner.x, corner.y, circle.diameter,
                 circle.diameter, 0, full_turn);
    }
}

void draw_elements(double u0x, double u0y, double u1x, double u1y, double u2x, double u2y) {
    int n = std::max(settings.lines, settings.circles);
    if (n <= 0) return;
    Vec2 u0{u0x, u0y}, u1{u1x, u1y}, u2{u2x, u2y};
    int cx = levels[0].cx, cy = levels[0].cy;
    for (int i = 0; i < n; ++i) {
        if (i < settings.lines) draw_line(line_elements[i], cx, cy, u0, u1, u2);
        if (i < settings.circles) draw_circle(circle_elements[i], cx, cy, u0, u1, u2);
    }
}
