#include "elements/elements.h"

#include <cstdlib>

const char* const color_names[color_count] = {
    "black", "white",  "blue",  "red",     "green",       "yellow",
    "orange", "pink",  "magenta", "cyan",  "brown",       "gray",
    "SkyBlue", "GreenYellow", "purple", "SeaGreen", "gold", "plum",
};

// Elements start in a square of side `size` whose left edge runs through the
// cell's centre; the mirror images supply the left-hand side.
static double draw_x(int size) { return std::rand() % size; }
static double draw_y(int size) { return (std::rand() % size) - size / 2; }

LineElement random_line(int size, int line_thickness) {
    LineElement line;
    line.x1 = draw_x(size);
    line.y1 = draw_y(size);
    line.x2 = draw_x(size);
    line.y2 = draw_y(size);
    line.color = std::rand() % color_count;
    line.width = std::rand() % line_thickness;
    return line;
}

CircleElement random_circle(int size, int circle_size) {
    CircleElement circle;
    circle.diameter = std::rand() % circle_size;  // drawn before the position
    circle.x = draw_x(size);
    circle.y = draw_y(size);
    circle.color = std::rand() % color_count;
    return circle;
}

void create_line_elements(Elements& e, const Settings& s) {
    e.lines.clear();
    for (int i = 0; i < s.lines; ++i) e.lines.push_back(random_line(s.size, s.line_thickness));
}

void create_circle_elements(Elements& e, const Settings& s) {
    e.circles.clear();
    for (int i = 0; i < s.circles; ++i) e.circles.push_back(random_circle(s.size, s.circle_size));
}

void create_elements(Elements& e, const Settings& s, unsigned seed) {
    std::srand(seed);
    create_line_elements(e, s);
    create_circle_elements(e, s);
}

void free_elements(Elements& e) {
    e.lines = {};
    e.circles = {};
}
