#pragma once

#include <cstdint>
#include <vector>

// The 48 x 48 window-manager icon as XPM data: a header line, 15 colour
// lines and 48 pixel rows, one character per pixel. XpmCreatePixmapFromData
// takes it as char** (const_cast at the call; the library only reads it).
extern const char* const icon_xpm[64];

// The sizes the window offers desktops in _NET_WM_ICON, largest first: the
// icon's own and two made from it for task bars and window switchers.
constexpr int net_wm_icon_sizes[] = {48, 32, 16};

// The icon at size x size as ARGB pixels (0xAARRGGBB), row by row from the
// top left: at the icon's own size its pixels, smaller each pixel the
// average of the part of the icon it covers, colours weighted by their
// opacity. Empty when size is not from 1 to the icon's own, or the data is
// not what this reads (one character per pixel, colours as #rrggbb or None).
std::vector<std::uint32_t> icon_argb(int size);

// A shape as X bitmap data, as XCreateBitmapFromData takes it: row by row
// from the top, each row in whole bytes, the leftmost pixel in the lowest
// bit of the first; a bit set for every pixel of the ARGB pixels (size x
// size, as icon_argb gives them) that is not wholly transparent. Empty when
// the pixels are not size x size.
std::vector<unsigned char> shape_bits(const std::vector<std::uint32_t>& argb, int size);
