// A frame written as a PNG file: 8-bit RGB, no time or text chunk, so that
// the same pixels always give the same bytes. The file appears whole or
// not at all: it is written beside its place under another name and moved
// there once complete.
#pragma once

#include <string>

#include "geometry/raster.h"

// "" once written, else why not (the system's reason).
std::string write_png(const std::string& path, const PixelBuffer& frame);
