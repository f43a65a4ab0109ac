// A wide line's rows, each solved for its two ends, against the rule they
// come from tested pixel by pixel: a pixel is drawn where its centre is
// inside the rectangle of the line's width about the segment, or on an
// edge with the inside just to its right (just below, on an edge along a
// row). Lines of every slope and width near the cell, lines whose sides
// pass exactly through pixel centres, and lines from far out whose terms
// pass 64 bits, with rows that wrap round in 16 bits.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "render/wide_lines.h"

namespace {

using Wide = __int128;

// f >= 0 at the pixel, or f == 0 where a step right, and a far smaller one
// down, enters f > 0: (a, b) is f's gradient.
bool kept(Wide f, long a, long b) { return f > 0 || (f == 0 && (a > 0 || (a == 0 && b > 0))); }

bool inside(long x1, long y1, long x2, long y2, long width, long px, long py) {
    long dx = x2 - x1, dy = y2 - y1, ox = px - x1, oy = py - y1;
    Wide along = Wide(dx) * ox + Wide(dy) * oy, across = Wide(dx) * oy - Wide(dy) * ox;
    Wide length2 = Wide(dx) * dx + Wide(dy) * dy, side2 = Wide(width) * width * length2;
    Wide four = 4 * across * across;
    // Half the width times the length, less |across|: its gradient points in.
    bool sides = four != side2 ? four < side2 : across > 0 ? kept(0, dy, -dx) : kept(0, -dy, dx);
    return kept(along, dx, dy) && kept(length2 - along, -dx, -dy) && sides;
}

struct Line {
    long x1, y1, x2, y2, width;
};

// The picture by the rule: every row of the buffer, and the rows 65536 on
// either side that wrap round onto it.
std::string by_pixels(const Line& l, int w, int h) {
    std::string text;
    for (long y = 0; y < h; ++y) {
        for (long x = 0; x < w; ++x) {
            bool drawn = false;
            for (long wrap = -65536; wrap <= 65536; wrap += 65536)
                drawn = drawn || inside(l.x1, l.y1, l.x2, l.y2, l.width, x, y + wrap);
            text += drawn ? '#' : '.';
        }
        text += '\n';
    }
    return text;
}

std::string by_rows(const Line& l, int w, int h) {
    PixelBuffer b;
    b.resize(w, h);
    fill_rows(b, 0, 0, h);
    draw_wide_line(DrawTarget{b, 0, h}, static_cast<int>(l.x1), static_cast<int>(l.y1), static_cast<int>(l.x2),
                   static_cast<int>(l.y2), static_cast<int>(l.width), 1);
    std::string text;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) text += b.at(x, y) ? '#' : '.';
        text += '\n';
    }
    return text;
}

struct Family {
    const char* what;
    Line (*make)(std::mt19937_64&);
};

long between(std::mt19937_64& r, long lo, long hi) { return std::uniform_int_distribution<long>(lo, hi)(r); }

const Family families[] = {
    {"lines of every slope and width about the picture",
     [](std::mt19937_64& r) {
         return Line{between(r, -20, 60), between(r, -20, 60), between(r, -20, 60), between(r, -20, 60),
                     between(r, 1, 30)};
     }},
    {"sides through pixel centres: a direction of k (3, 4), its width times 5 k even half the time or more",
     [](std::mt19937_64& r) {
         long k = between(r, 1, 6), sx = between(r, 0, 1) ? 1 : -1, sy = between(r, 0, 1) ? 1 : -1;
         bool swap = between(r, 0, 1);
         long a = 3 * k * sx, b = 4 * k * sy, x = between(r, 5, 35), y = between(r, 5, 35);
         long width = between(r, 0, 1) ? 2 * between(r, 1, 6) : between(r, 1, 12);
         return Line{x, y, x + (swap ? b : a), y + (swap ? a : b), width};
     }},
    {"steep lines from far out, whose terms pass 64 bits, and whose rows wrap round",
     [](std::mt19937_64& r) {
         long far = 1L << 28;
         return Line{between(r, 0, 40), -between(r, far / 2, far), between(r, 0, 40), between(r, far / 2, far),
                     between(r, 1, 9)};
     }},
};

}  // namespace

TEST(Renderer, WideLineRowsAreThePixelsOfTheRule) {
    std::mt19937_64 random(20270104);
    for (const Family& f : families) {
        int wrong = 0;
        for (int i = 0; i < 400 && wrong < 3; ++i) {
            Line l = f.make(random);
            if (l.x1 == l.x2 || l.y1 == l.y2) continue;  // drawn as rectangles
            std::string expected = by_pixels(l, 40, 40), got = by_rows(l, 40, 40);
            if (got == expected) continue;
            ++wrong;
            ADD_FAILURE() << f.what << ": (" << l.x1 << ", " << l.y1 << ") to (" << l.x2 << ", " << l.y2
                          << "), width " << l.width << "\nexpected\n" << expected << "got\n" << got;
        }
    }
}
