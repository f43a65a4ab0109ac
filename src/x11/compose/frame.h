// One frame on the server: level 0 cleared and the elements drawn six-fold
// into it, then each level masked to its hexagon and OR-copied to the lattice
// points of the next; the last level becomes the window's background. Where
// everything goes is computed first (the frame's layout), then sent; the
// benchmark sends the same layouts without the rest of the program.
#pragma once

#include "x11/compose/tiling.h"
#include "x11/windows/surface.h"
#include "elements/elements.h"
#include "elements/images.h"
#include "geometry/stages.h"

struct FrameLayout {
    ElementsLayout elements;
    StagesLayout stages;
};

void lay_out_frame(const Tiling& t, const Elements& e, int angle, FrameLayout& out);
// The frame's requests into the levels, the last level holding the frame;
// not shown, not flushed.
void send_levels(const Surface& sf, const Tiling& t, const Elements& e, const FrameLayout& layout);
// send_levels, then the last level shown, flushed.
void send_frame(const Surface& sf, const Tiling& t, const Elements& e, const FrameLayout& layout);
// The frame laid out in `layout`, which keeps its room from frame to frame,
// and sent to the levels: the server masks and OR-copies every level.
void compose_frame(const Surface& sf, const Tiling& t, const Elements& e, int angle, FrameLayout& layout);
// Level 0 alone: cleared to the background and the elements drawn into it,
// not flushed; for the composers that tile it elsewhere.
void draw_cell(const Surface& sf, const Tiling& t, const Elements& e, const ElementsLayout& layout);
// The upper levels filled with the empty value: a step of a frame that
// other composers share.
void clear_upper_levels(const Surface& sf, const Tiling& t);
// The last level as the window's background, repainted at once.
void show_last_level(const Surface& sf, const Tiling& t);
// The same, flushed: how the composers on the server show a frame without
// Present.
void show_last_level_now(const Surface& sf, const Tiling& t);
