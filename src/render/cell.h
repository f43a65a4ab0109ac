// The cell (level 0) drawn in the program's memory, the same pixels as the
// server draws for the same requests: the background, then line i (its six
// images) and circle i (its six) in turn, each over what came before.
// Shared by rows between threads: each draws its own band.
#pragma once

#include <cstdint>
#include <vector>

#include "elements/elements.h"
#include "elements/images.h"
#include "render/target.h"

// The pixel values the cell is drawn with: the background's and each
// element's, as the server would store them in the cell's depth.
struct CellInk {
    std::uint32_t background = 0;
    std::vector<std::uint32_t> lines, circles;  // by element
};

// The band's rows of the cell: cleared to the background, every element
// drawn clipped to it.
void render_cell_rows(const Elements& e, const ElementsLayout& layout, const CellInk& ink, const DrawTarget& target);

// One line image: the thin line at width 0, else the wide one with butt caps.
void render_line(const DrawTarget& target, const ImageSegment& s, int width, std::uint32_t value);
