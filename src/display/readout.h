// The frame-rate readout of -fps: a line of text in the window's top left
// corner, drawn on the window after each frame is shown, so that it is never
// part of a level and the next frame's repaint takes it away.
#pragma once

#include "display/surface.h"

// The text's graphics context, in the toolkit's default font.
void create_readout(Surface& sf);
void draw_readout(const Surface& sf, const char* text);
