#include "elements/drift.h"

#include <cstdlib>


Vec2 drift_vector(int rotation, int change) {
    Vec2 u;
    unit_vector(-rotation, &u);
    double s = change * 1e-6;
    return {s * u.x, s * u.y};
}

// Every coordinate takes its own draw, so a line changes length and slope too.
static void drift(double& coordinate, double step) { coordinate = (std::rand() % 1000) * step + coordinate; }

void drift_elements(Elements& e, int rotation, int change) {
    Vec2 v = drift_vector(rotation, change);
    for (LineElement& line : e.lines) {
        drift(line.x1, v.x);
        drift(line.y1, v.y);
        drift(line.x2, v.x);
        drift(line.y2, v.y);
    }
    for (CircleElement& circle : e.circles) {
        drift(circle.x, v.x);
        drift(circle.y, v.y);
    }
}
