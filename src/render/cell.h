// The cell (level 0) drawn in the program's memory, the same pixels as the
// server draws for the same requests: the background, then line i (its six
// images) and circle i (its six) in turn, each over what came before.
// Shared by rows between threads: each draws its own band.
#pragma once

#include <atomic>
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
// drawn clipped to it. An image whose rows (found cheaply, a few more for
// the rounding) miss the band costs a comparison.
void render_cell_rows(const Elements& e, const ElementsLayout& layout, const CellInk& ink, const DrawTarget& target);

// A frame's cell shared between threads that are handed its rows a few at
// a time: an image costs its setting up once a band it crosses, so the
// cell is drawn in bands of its own instead, one a thread, each drawn whole
// by the first thread handed any of its rows.
struct CellBands {
    int rows = 0, band_rows = 1;
    bool whole = false;  // false: each thread draws only the rows it is handed
    std::vector<std::atomic<bool>> claimed;  // the bands taken this frame
};
// The bands of a cell of `rows` rows for `threads` threads, every band
// unclaimed.
void share_cell_bands(int rows, int threads, CellBands& out);

// Every band that the target's rows cross and no thread has claimed yet,
// claimed and drawn whole; rows already claimed cost nothing. Every band is
// drawn once a frame, before the call of the thread that claimed it
// returns: the cell must not be read before every call has returned.
void render_unclaimed_bands(const Elements& e, const ElementsLayout& layout, const CellInk& ink, CellBands& bands,
                            const DrawTarget& target);

// One line image: the thin line at width 0, else the wide one with butt caps.
void render_line(const DrawTarget& target, const ImageSegment& s, int width, std::uint32_t value);
