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

// How far from the cell's centre a drawn point may lie. Elements can drift
// without bound (with -speed 0 they never come back), but X carries
// coordinates in 16 bits: a point beyond would wrap round and show up inside
// the cell. This limit lies outside any level 0 pixmap (half a side is at
// most 12444) and keeps the centre plus the offset within 16 bits.
constexpr double drawing_limit = 20000;

static int pixel_offset(double offset) {
    return static_cast<int>(std::clamp(offset, -drawing_limit, drawing_limit));
}

PixelPosition image_pixel(int cx, int cy, Vec2 image) {
    return {cx + pixel_offset(image.x), cy + pixel_offset(image.y)};
}

PixelPosition circle_box_corner(int cx, int cy, Vec2 image, int diameter) {
    double half = diameter / 2.0;
    return {cx + pixel_offset(image.x - half), cy + pixel_offset(image.y - half)};
}

bool clip_segment(Vec2& a, Vec2& b, double limit) {
    // Liang-Barsky: the part of a + t (b - a), t in [0, 1], inside the square.
    double t0 = 0, t1 = 1, dx = b.x - a.x, dy = b.y - a.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x + limit, limit - a.x, a.y + limit, limit - a.y};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
    }
    if (t0 > t1) return false;
    Vec2 start = a;
    a = {start.x + t0 * dx, start.y + t0 * dy};
    b = {start.x + t1 * dx, start.y + t1 * dy};
    return true;
}

static void draw_line(const LineElement& line, int cx, int cy, Vec2 u0, Vec2 u1, Vec2 u2) {
    Vec2 from[6], to[6];
    six_images({line.x1, line.y1}, u0, u1, u2, from);
    six_images({line.x2, line.y2}, u0, u1, u2, to);
    for (int k = 0; k < 6; ++k) {
        // A line that reaches far out is cut at the limit, so that its
        // visible part keeps its direction; one wholly beyond is drawn
        // clamped, off the pixmap, so the requests stay the same.
        Vec2 a = from[k], b = to[k];
        clip_segment(a, b, drawing_limit);
        PixelPosition pa = image_pixel(cx, cy, a), pb = image_pixel(cx, cy, b);
        XDrawLine(display, levels[0].pixmap, line.gc, pa.x, pa.y, pb.x, pb.y);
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
