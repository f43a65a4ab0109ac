// A frame composed in the program's memory alone, as a 24-bit true-colour
// screen shows it: the cell drawn by the program's renderer, masked and
// tiled up the levels of the plan, the last level the frame of the size
// asked for. Pixel values 0x00RRGGBB.
#pragma once

#include <vector>

#include "elements/elements.h"
#include "geometry/plan.h"
#include "geometry/raster.h"
#include "render/cell.h"

struct PictureFrame {
    TilingPlan plan;
    std::vector<PixelBuffer> levels;  // the cell, then every level up to the frame
};

// The plan for a frame of width x height and the cell's size, and the
// buffers of every level; std::bad_alloc where they cannot be had.
void plan_picture(PictureFrame& f, int width, int height, int size);
// The frame for the picture's angle, drawn with these pixel values.
void compose_picture(PictureFrame& f, const Elements& e, int angle, const CellInk& ink);
const PixelBuffer& picture_pixels(const PictureFrame& f);
