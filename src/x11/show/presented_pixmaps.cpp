/*
 * Lists a composed frame as pixmaps with their places, and swaps pixmaps still in the busy list
 * for spares before the next frame is drawn.
 */
#include "x11/show/presented_pixmaps.h"

#include <algorithm>

std::vector<FramePiece> frame_pieces(Composer& frame, Composer& first, const Pictures& p, const Surface& sf,
                                     const Tiling& t) {
    if (p.piece_region == None) return {{frame.frame_pixmap(sf, t), 0, 0, None}};
    Pixmap picture = first.frame_pixmap(sf, t);
    std::vector<FramePiece> pieces;
    // Two monitors at x 0 and 1920 give two pieces of one pixmap, which then stays busy until both
    // are idle.
    for (const PictureArea& area : p.layout.areas) pieces.push_back({picture, area.x, area.y, p.piece_region});
    return pieces;
}

static bool busy_now(const std::vector<Pixmap>& busy, Pixmap pixmap) {
    return std::find(busy.begin(), busy.end(), pixmap) != busy.end();
}

void keep_busy_pixmaps(Tiling& t, Pictures& p, const Surface& sf, const std::vector<Pixmap>& busy) {
    // The tiling must have at least one level here.
    TileLevel& last = t.levels.back();
    if (busy_now(busy, last.pixmap)) swap_with_spare(sf, last.pixmap, t.spare_last, busy, last.w, last.h, None);
    // What no monitor covers stays the background in the spares too.
    if (p.gathered && busy_now(busy, p.frame))
        swap_with_spare(sf, p.frame, p.spare_frame, busy, sf.windows.width, sf.windows.height, sf.gcs.background_gc);
}
