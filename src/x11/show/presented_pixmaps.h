// The pixmaps a frame is presented from, and the pixmaps Present still
// reads kept out of the next frame's way. A frame is presented whole from
// its composer's pixmap; where one picture covers every monitor, that
// picture at each monitor's place instead. A pixmap that waits in the
// server keeps its frame: the next is composed in its spare.
#pragma once

#include <vector>

#include "x11/compose/composer.h"
#include "x11/compose/pictures.h"
#include "x11/compose/tiling.h"
#include "x11/windows/surface.h"

// A pixmap at its place in the window, only its `update` region of it
// where that is not None.
struct FramePiece {
    Pixmap pixmap = None;
    int x = 0, y = 0;
    XID update = None;
};

// The pieces of the frame that `frame` (the frame's composer) composed
// last; `first` is the first picture's composer, whose tiling is `t`.
std::vector<FramePiece> frame_pieces(Composer& frame, Composer& first, const Pictures& p, const Surface& sf,
                                     const Tiling& t);
// Before a frame is composed: the last level's pixmap of the first tiling,
// and the window's frame gathered from several pictures, each change
// places with its spare where the server still reads it.
void keep_busy_pixmaps(Tiling& t, Pictures& p, const Surface& sf, const std::vector<Pixmap>& busy);
