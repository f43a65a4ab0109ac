// A picture per monitor: where the pictures go (geometry/monitors), the
// tilings and composers of the sizes beyond the first (the first is the
// program's own tiling and composer), and the window's frame gathered from
// them, which is what is shown, presented and left as the background. The
// pictures are one composer wrapped around the others, so the frame loop
// composes and shows them as it does one picture. With one picture none of
// this is made, and the one composer shows its frames as it always does.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "x11/compose/composer.h"
#include "x11/windows/surface.h"
#include "x11/compose/tiling.h"
#include "elements/elements.h"
#include "geometry/monitors.h"

struct View {
    Tiling tiling;
    std::unique_ptr<Composer> composer;
};

struct Pictures {
    MonitorLayout layout;     // whole area until planned
    std::vector<View> others;  // for layout.sizes[1..]
    Pixmap frame = None;       // the window's frame, with several pictures
    SparePixmaps spare_frame;  // with Present, its others: frames wait in the server, one is gathered
    std::unique_ptr<Composer> gathered;  // every picture composed and gathered, with several
    XID piece_region = None;             // the one picture's whole, where it is presented at each monitor's place
};

// The layout for the surface as it is now.
MonitorLayout current_layout(const Surface& sf, bool follows_monitors, bool each);
// The size the program's own tiling is planned for: the first picture's.
PictureSize first_size(const Pictures& p);
// With several pictures: the other sizes' tilings and composers (of the
// same word as the first), the window's frame, and the composer that
// gathers them; the first composer keeps off the window. With one, all of
// it is released and the first composer shows on the window again.
void make_views(Pictures& p, Surface& sf, int size, Composer& first, const std::string& word,
                const ComposerSetup& setup);
void release_views(Pictures& p, const Surface& sf);
// What composes and shows the window's frame: the pictures gathered where
// there are several, else the first composer itself.
Composer& picture_composer(Pictures& p, Composer& first);
// Every picture composed: the first tiling draws the cell, the others copy
// it where it holds theirs and draw their own elsewhere.
void compose_views(Pictures& p, const Surface& sf, const Tiling& first_tiling, Composer& first, const Elements& e,
                   int angle);
