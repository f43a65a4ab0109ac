// Angles and turning: angles are integers in 1/64 degree (23040 to a full
// turn, the unit of X's arcs); every turn in the program is one product of a
// point with a unit vector. The rotation, the turn of the whole picture, is
// a record of the program's.
#pragma once

struct Vec2 {
    double x, y;
};

constexpr int full_turn = 23040;
constexpr int third_turn = full_turn / 3;  // 120 degrees
constexpr int sixth_turn = full_turn / 6;  // 60 degrees: from one corner of a hexagon to the next
constexpr double radians_per_unit = 0.000272707695624114;  // 2 pi / 23040
// sqrt(3) and sqrt(3) / 2, each one unit in the last place below the exact
// double: every lattice point and mask outline has always been computed
// with these, and a position that truncates to a pixel can move by one
// with the exact ones.
constexpr double sqrt3 = 1.732050807568877;
constexpr double half_sqrt3 = 0.8660254037844385;

// The turn of the whole picture.
struct Rotation {
    int angle = 0;  // 1/64 degree
};

void unit_vector(int angle, Vec2* out);
void rotate_point(Vec2* out, double x, double y, double c, double s);
Vec2 rotated(Vec2 p, Vec2 u);

// One step of the picture's turn. Values within one turn behave exactly as a
// single fold by 23040 gives; larger speeds are reduced modulo a full turn so
// that the angle stays bounded (the picture depends only on the angle modulo
// a turn) and the sum never overflows.
int next_rotation(int angle, int speed);
void advance_rotation(Rotation& r, int speed);
