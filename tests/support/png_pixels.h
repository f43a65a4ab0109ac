// Test support: a PNG file's pixels read back as 0x00RRGGBB values, the
// values a 24-bit screen holds, so that they compare with a grab.
#pragma once

#include <optional>
#include <string>

#include "support/pixels.h"

// Nothing where the file is no 8-bit RGB PNG.
std::optional<Pixels> read_png(const std::string& path);
