/*
 * Lays out the pictures, gives the first its tiling and composer in the record, and has make_views
 * do the rest. That order holds at start-up and on planning again, since the first picture's size
 * comes from the layout and make_views is handed the first's composer.
 */
#include "x11/front/planning.h"

void plan_pictures(Pictures& pictures, const Surface& sf, const Settings& s) {
    const Windows& w = sf.windows;
    bool follows = !w.embed_window && (!w.own_window || w.desktop);
    pictures.layout = current_layout(sf, follows, s.monitors == monitors_each);
}

ComposerSetup composer_setup(const Settings& s, const Surface& sf) {
    // Widened before the multiplication, so that the product is not computed in int.
    long pixels = long(sf.windows.width) * sf.windows.height;
    return {composed_at_leisure(s.max_fps, s.wait, s.vsync, pixels, s.lines + s.circles)};
}

// The tilings and composers of the pictures beyond the first, once the
// first's composer is chosen.
static void make_pictures(XRecord& p) {
    make_views(p.pictures, p.surface, p.settings->size, *p.composer, p.composer->word,
               composer_setup(*p.settings, p.surface));
}

void plan_and_choose_composers(XRecord& p) {
    plan_pictures(p.pictures, p.surface, *p.settings);
    PictureSize first = first_size(p.pictures);
    plan_tiling(p.tiling, p.surface, first.width, first.height, p.settings->size);
    p.composer = choose_composer(p.surface, p.tiling, p.settings->compose, composer_setup(*p.settings, p.surface));
    make_pictures(p);
}

void plan_pictures_again(XRecord& p) {
    plan_pictures(p.pictures, p.surface, *p.settings);
    PictureSize first = first_size(p.pictures);
    rebuild_tiling(p.tiling, p.surface, first.width, first.height, p.settings->size);
    // The old pixmaps are already freed here, so the composer has to take up the new tiling before
    // anything is composed.
    p.composer->rebuild(p.surface, p.tiling);
    // Ownership passes through the call: the composer that comes back may be another one, so
    // references to the old one do not outlast this line.
    p.composer = keep_composing(std::move(p.composer), p.surface, p.tiling, composer_setup(*p.settings, p.surface));
    make_pictures(p);
}
