/*
 * Picks the window's composer and gathers what showing needs from the record.
 */
#include "x11/front/record.h"

Composer& frame_composer(XRecord& x) { return picture_composer(x.pictures, *x.composer); }

ShowContext show_context(XRecord& x) {
    return {x.surface, x.pacing, *x.settings, x.pictures, x.composer, x.presenting, x.hooks};
}
