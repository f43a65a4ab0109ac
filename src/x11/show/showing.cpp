#include "x11/show/showing.h"

#include "x11/show/readout.h"

// The one frame of -quit, left as a still or the wallpaper, has no rate to
// show.
bool readout_shown(const Settings& s) { return s.fps && !s.quit; }

void draw_readout_into(const ShowContext& context, Drawable where) {
    char text[64];
    readout_text(context.pacing.meter, text, sizeof text);
    for (const PictureArea& area : context.pictures.layout.areas)
        draw_readout(context.surface, where, area.x, area.y, text);
}
