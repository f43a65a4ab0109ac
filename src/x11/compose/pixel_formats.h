// The server's images and the program's buffers hold pixels in different
// ways: an XImage in the screen's depth, bits per pixel and byte order, a
// PixelBuffer as one 32-bit value a pixel in the program's own order. The
// composer converts between them here, so that it need not know which
// format the server chose; the common formats go by whole rows on any
// thread, and only the rare ones pay for Xlib's pixel-by-pixel access.
#pragma once

#include <X11/Xlib.h>

#include "geometry/pooled_raster.h"

// Rows of the image to the level (widen) and of the level to the image
// (narrow), by rows from any thread, for formats of whole units in the
// program's own byte order. The hook is null for any other format, which
// goes pixel by pixel below.
LevelRowsHook widen_hook(XImage* image);
LevelRowsHook narrow_hook(XImage* image);

// Through Xlib's per-pixel access, for any format; on the main thread.
void image_to_buffer_by_pixel(XImage* image, PixelBuffer& buffer);
void buffer_to_image_by_pixel(const PixelBuffer& buffer, XImage* image);

// Where the image's format is the raster's own (32-bit units in the
// program's byte order) the last level is composed straight into the
// image's memory, and nothing is converted.
bool in_place(const XImage* image);
