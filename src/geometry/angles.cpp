/*
 * Turns integer angles into unit vectors, rotates points by them, and advances the picture's angle
 * by folding it back towards one turn.
 */
#include "geometry/angles.h"

#include <cmath>
#include <cstdint>

void unit_vector(int angle, Vec2* out) {
    double r = angle * radians_per_unit;
    out->x = std::cos(r);
    out->y = std::sin(r);
}

void rotate_point(Vec2* out, double x, double y, double c, double s) {
    out->x = x * c - y * s;
    out->y = x * s + y * c;
}

Vec2 rotated(Vec2 p, Vec2 u) {
    Vec2 out;
    rotate_point(&out, p.x, p.y, u.x, u.y);
    return out;
}

int next_rotation(int angle, int speed) {
    std::int64_t t = std::int64_t{angle} + speed;
    if (t > full_turn) t -= full_turn;
    if (t < -full_turn) t += full_turn;
    // Still out of range after one fold: from 0, a speed of 50000 leaves 26960, then 3920.
    if (t > full_turn || t < -full_turn) t %= full_turn;
    return static_cast<int>(t);
}

void advance_rotation(Rotation& r, int speed) { r.angle = next_rotation(r.angle, speed); }
