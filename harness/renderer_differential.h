// The cell's renderer (src/render) against the X server, for the suite and
// the benchmark alike: random elements of every kind, width, diameter and
// slope, drawn by the server into a pixmap of its depth and by the renderer
// into a buffer, then compared pixel for pixel.
//
// Elements go in batches, each with a pixel value of its own, so that a
// wrong pixel names the element at fault: the later of the element the
// server left there and the one the renderer left, since the later one
// covers the pixel in one and not in the other.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

enum class ElementKind { thin_line, wide_line, circle };

struct DifferentialCase {
    ElementKind kind;
    int x1, y1, x2, y2;  // a line's endpoints; a circle's box corner is x1, y1
    int size;            // a line's width, a circle's diameter
};

// The class a case is counted under: its kind, its size's range and, for a
// line, its slope ("wide line 2-64, steep").
std::string case_class(const DifferentialCase& c);
std::string describe(const DifferentialCase& c);

// The cell the cases are drawn in, and how far out their coordinates go:
// within `reach` of the cell's centre, as the program's are.
struct CaseBounds {
    int width = 163, height = 163;
    int reach = 20000;
};
// Every width and diameter below this comes in turn; the larger ones, up to
// the options' largest, at random.
constexpr int every_size_below = 64;
constexpr int largest_size = 65535;

// Case `index` of a run: the kinds, the small sizes and the slopes in turn,
// and one case in eight of a large size; endpoints near the cell, far out
// or on the reach.
DifferentialCase random_case(std::mt19937_64& random, long index, const CaseBounds& bounds);

struct ClassTally {
    long drawn = 0, wrong = 0;
};
struct DifferentialTally {
    std::map<std::string, ClassTally> classes;
    std::vector<std::string> first_wrong;  // a few wrong cases, described
    long wrong() const;
    long drawn() const;
    std::string report() const;  // a line per class
};

// Draws `cases` by batches of up to `batch` elements in a pixmap of the
// screen's default depth on `display`, and by the renderer, adding to
// `tally`.
void check_renderer(Display* display, const CaseBounds& bounds, const std::vector<DifferentialCase>& cases,
                    int batch, DifferentialTally& tally);
