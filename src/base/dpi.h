// The desktop's scale: where Xft.dpi says the screen is denser than 96 dots
// an inch, the defaults that are counted in pixels (the cell size, the line
// thickness, the circle size, the readout's text and the window's asked
// size) grow by dpi / 96, so that the picture looks as it does on an
// ordinary screen. A value the user gave, on the command line or as a
// resource, is kept as given.
#pragma once

#include <string>
#include <vector>

#include "base/settings.h"

// The dots an inch at which nothing is scaled.
constexpr double plain_dpi = 96;

// The Xft.dpi resource's text as a number: a positive finite decimal
// number, blanks around it allowed; 0 for no text or anything else.
double dpi_from_text(const char* text);

// dpi / 96 above 96, else 1 (no dpi, or one that is not above 96).
double pixel_scale(double dpi);

// The cell size, the line thickness and the circle size that nobody gave,
// and the window's asked width and height, scaled from their defaults by
// pixel_scale(dpi), rounded to the nearest pixel and held to their largest
// values. Runs after settle_settings.
void scale_pixel_defaults(Settings& s, const GivenOptions& given, double dpi);

// Core X font names (XLFD, "-foundry-family-weight-slant-setwidth-style-
// pixels-points-resx-resy-spacing-width-registry-encoding").
// The pattern that lists the family's other sizes: the name with its
// setwidth, style, size, resolution, spacing and width fields wild; "" for a
// name that is not an XLFD name.
std::string font_sizes_pattern(const std::string& name);
// The pixel size of an XLFD name of a fixed size; 0 for a scalable one, a
// scaled instance (average width 0) or a name that is not an XLFD name.
int font_pixel_size(const std::string& name);
// Of the listed names of a fixed size larger than `pixels`, the one whose
// size is nearest to `target` pixels (the smaller on a tie, the first listed
// of one size); "" when there is none.
std::string nearest_larger_font(const std::vector<std::string>& names, int pixels, double target);
// Of the listed names, the family's scalable one (0 pixels, 0 points and an
// average width of 0) asked at `pixels`, the server to scale it; "" when
// none is listed.
std::string scaled_font(const std::vector<std::string>& names, int pixels);
