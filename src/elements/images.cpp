#include "elements/images.h"

#include <algorithm>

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

Turns turns_of(int angle) {
    Turns t;
    unit_vector(angle, &t.u0);
    unit_vector(angle + third_turn, &t.u1);
    unit_vector(angle + 2 * third_turn, &t.u2);
    return t;
}

void line_images(const LineElement& line, int cx, int cy, const Turns& t, ImageSegment out[6]) {
    Vec2 from[6], to[6];
    six_images({line.x1, line.y1}, t.u0, t.u1, t.u2, from);
    six_images({line.x2, line.y2}, t.u0, t.u1, t.u2, to);
    for (int k = 0; k < 6; ++k) {
        // A line that reaches far out is cut at the limit, so that its
        // visible part keeps its direction; one wholly beyond is drawn
        // clamped, off the pixmap, so the requests stay the same.
        Vec2 a = from[k], b = to[k];
        clip_segment(a, b, drawing_limit);
        out[k] = {image_pixel(cx, cy, a), image_pixel(cx, cy, b)};
    }
}

void circle_images(const CircleElement& circle, int cx, int cy, const Turns& t, PixelPosition out[6]) {
    Vec2 centre[6];
    six_images({circle.x, circle.y}, t.u0, t.u1, t.u2, centre);
    for (int k = 0; k < 6; ++k) out[k] = circle_box_corner(cx, cy, centre[k], circle.diameter);
}

void lay_out_elements(const Elements& e, int cx, int cy, const Turns& t, ElementsLayout& out) {
    out.segments.resize(6 * e.lines.size());
    out.boxes.resize(6 * e.circles.size());
    for (std::size_t i = 0; i < e.lines.size(); ++i) line_images(e.lines[i], cx, cy, t, &out.segments[6 * i]);
    for (std::size_t i = 0; i < e.circles.size(); ++i) circle_images(e.circles[i], cx, cy, t, &out.boxes[6 * i]);
}
