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
