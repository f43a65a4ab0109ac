// The pattern's elements: straight lines and filled circles in the frame of
// the centre cell (pixels from its centre, x right, y down, before any turn),
// the colour table, and their creation at start-up from the program's one
// pseudo-random sequence. Only the coordinates change after creation; the
// front end gives each element a graphics context of its colour and width.
#pragma once

#include <vector>

#include "base/colours.h"
#include "base/random.h"
#include "base/settings.h"

struct LineElement {
    double x1, y1, x2, y2;
    int color;  // index into color_names
    int width;  // line width in pixels, 0 for the server's thin line

    bool operator==(const LineElement&) const = default;
};

struct CircleElement {
    double x, y;
    int diameter;
    int color;

    bool operator==(const CircleElement&) const = default;
};

// settings.lines lines and settings.circles circles, one instance.
struct Elements {
    std::vector<LineElement> lines;
    std::vector<CircleElement> circles;
};

constexpr int color_count = 18;
extern const char* const color_names[color_count];
// Their values in the X colour database, in the same order, for a front
// end with no server to ask.
extern const Rgb color_values[color_count];

// One element from the random sequence, its values drawn in this order:
// a line's x1, y1, x2, y2, colour and width; a circle's diameter, x, y and
// colour.
LineElement random_line(RandomSequence& random, int size, int line_thickness);
CircleElement random_circle(RandomSequence& random, int size, int circle_size);

// Seeds the sequence, then makes the lines and then the circles.
void create_elements(Elements& e, const Settings& s, RandomSequence& random, std::uint32_t seed);
void create_line_elements(Elements& e, const Settings& s, RandomSequence& random);
void create_circle_elements(Elements& e, const Settings& s, RandomSequence& random);
void free_elements(Elements& e);
