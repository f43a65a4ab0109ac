/*
 * Sizes one buffer per level of the plan, then composes a frame in them: the cell is drawn into
 * level 0 and tiled upward until the last level holds the picture.
 */
#include "picture/picture_frame.h"

#include "elements/images.h"
#include "geometry/stages.h"

void plan_picture(PictureFrame& f, int width, int height, int size) {
    f.plan = compute_plan(width, height, size);
    f.levels.assign(f.plan.levels.size(), PixelBuffer{});
    for (std::size_t i = 0; i < f.levels.size(); ++i) f.levels[i].resize(f.plan.levels[i].w, f.plan.levels[i].h);
}

void compose_picture(PictureFrame& f, const Elements& e, int angle, const CellInk& ink) {
    Turns turns = turns_of(angle);
    ElementsLayout elements;
    lay_out_elements(e, f.plan.levels[0].cx, f.plan.levels[0].cy, turns, elements);
    StagesLayout stages;
    lay_out_stages(f.plan, turns.u0, stages);
    PixelBuffer& cell = f.levels[0];
    render_cell_rows(e, elements, ink, DrawTarget{cell, 0, cell.height});
    // This masks level 0 in place, so every row of the cell must be drawn before it.
    compose_upper_levels(f.plan, stages, f.levels);
}

// Needs plan_picture first, since back() on an empty vector is undefined.
const PixelBuffer& picture_pixels(const PictureFrame& f) { return f.levels.back(); }
