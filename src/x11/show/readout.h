// The frame-rate readout of -fps: a line of text in the window's top left
// corner, drawn into each frame before it is shown (on the window after it
// where the frame is no pixmap), so that it is in every frame seen and the
// next frame takes it away.
#pragma once

#include "x11/windows/surface.h"

// The text's graphics context, in the toolkit's default font; where
// text_scale is above 1 and no resource names the font, in the size of its
// family nearest to the default's height times text_scale, if the server
// has a larger one.
void create_readout(Surface& sf, double text_scale);
// Not flushed: the frame's showing flushes.
// In the corner of the picture at (x, y) of the drawable.
void draw_readout(const Surface& sf, Drawable where, int x, int y, const char* text);
