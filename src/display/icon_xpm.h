#pragma once

// The 48 x 48 window-manager icon as XPM data: a header line, 15 colour
// lines and 48 pixel rows, one character per pixel. XpmCreatePixmapFromData
// takes it as char** (const_cast at the call; the library only reads it).
extern const char* const icon_xpm[64];
