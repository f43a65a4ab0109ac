/*
 * Fills the element lists with values drawn from one seeded sequence, and holds the colour tables
 * that their indexes point into. create_elements seeds first, then makes the lines, then the
 * circles. All draws share that sequence, so the picture for a seed depends on their order and
 * number.
 */
#include "elements/elements.h"

const char* const color_names[color_count] = {
    "black", "white",  "blue",  "red",     "green",       "yellow",
    "orange", "pink",  "magenta", "cyan",  "brown",       "gray",
    "SkyBlue", "GreenYellow", "purple", "SeaGreen", "gold", "plum",
};

// Kept in step with color_names: index 12 is SkyBlue there and {135, 206, 235} here.
const Rgb color_values[color_count] = {
    {0, 0, 0},       {255, 255, 255}, {0, 0, 255},    {255, 0, 0},     {0, 255, 0},    {255, 255, 0},
    {255, 165, 0},   {255, 192, 203}, {255, 0, 255},  {0, 255, 255},   {165, 42, 42},  {190, 190, 190},
    {135, 206, 235}, {173, 255, 47},  {160, 32, 240}, {46, 139, 87},   {255, 215, 0},  {221, 160, 221},
};

// Elements start in a square of side `size` whose left edge runs through the
// cell's centre; the mirror images supply the left-hand side.
static double draw_x(RandomSequence& random, int size) { return random_below(random, size); }
// Integer division: size 101 subtracts 50, so a draw of 0 gives -50.
static double draw_y(RandomSequence& random, int size) { return random_below(random, size) - size / 2; }

LineElement random_line(RandomSequence& random, int size, int line_thickness) {
    LineElement line;
    // One statement per draw fixes the order, which function arguments would leave to the
    // compiler.
    line.x1 = draw_x(random, size);
    line.y1 = draw_y(random, size);
    line.x2 = draw_x(random, size);
    line.y2 = draw_y(random, size);
    line.color = random_below(random, color_count);
    line.width = random_below(random, line_thickness);
    return line;
}

CircleElement random_circle(RandomSequence& random, int size, int circle_size) {
    CircleElement circle;
    circle.diameter = random_below(random, circle_size);  // drawn before the position
    circle.x = draw_x(random, size);
    circle.y = draw_y(random, size);
    circle.color = random_below(random, color_count);
    return circle;
}

void create_line_elements(Elements& e, const Settings& s, RandomSequence& random) {
    // Clearing first makes a repeated call replace the lines instead of adding to them.
    e.lines.clear();
    for (int i = 0; i < s.lines; ++i) e.lines.push_back(random_line(random, s.size, s.line_thickness));
}

void create_circle_elements(Elements& e, const Settings& s, RandomSequence& random) {
    e.circles.clear();
    for (int i = 0; i < s.circles; ++i) e.circles.push_back(random_circle(random, s.size, s.circle_size));
}

void create_elements(Elements& e, const Settings& s, RandomSequence& random, std::uint32_t seed) {
    seed_random(random, seed);
    create_line_elements(e, s, random);
    create_circle_elements(e, s, random);
}

void free_elements(Elements& e) {
    // Only the lists are emptied; graphics contexts made for the elements are not released here.
    e.lines = {};
    e.circles = {};
}
