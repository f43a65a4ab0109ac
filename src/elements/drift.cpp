/*
 * Moves elements in place: one step vector serves the whole call, and each coordinate adds its own
 * random multiple of that vector's x or y part.
 */
#include "elements/drift.h"

Vec2 drift_vector(int rotation, int change) {
    Vec2 u;
    unit_vector(-rotation, &u);
    // Change 2000 at rotation 0 gives (0.002, 0); a draw of 500 then moves x by 1 pixel.
    double s = change * 1e-6;
    return {s * u.x, s * u.y};
}

// Every coordinate takes its own draw, so a line changes length and slope too.
static void drift(double& coordinate, double step, RandomSequence& random) {
    coordinate = random_below(random, 1000) * step + coordinate;
}

void drift_elements(Elements& e, int rotation, int change, RandomSequence& random) {
    Vec2 v = drift_vector(rotation, change);
    for (LineElement& line : e.lines) {
        drift(line.x1, v.x, random);
        drift(line.y1, v.y, random);
        drift(line.x2, v.x, random);
        drift(line.y2, v.y, random);
    }
    for (CircleElement& circle : e.circles) {
        drift(circle.x, v.x, random);
        drift(circle.y, v.y, random);
    }
}
