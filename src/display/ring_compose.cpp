// The ring composer: the prescribed frame on the server with less work for
// it. The cores of all the copies of a stage's source level are copied
// plainly (GXcopy) into the empty target, each through a clip list that is
// exactly the core, and after them the borders are OR-ed (GXor) through
// theirs (geometry/ring says why the pixels are the same). Plain copies are
// cheaper for the server than OR-ing, and neither list holds a pixel of the
// mask's ring, so the source is never masked: the prescribed frame blacks
// the ring out only for the OR-copies to add nothing from it. The clip lists of a stage are the same for all its copies, placed
// by the clip origin, and change with the angle: they are sent once per
// stage and frame. Needs nothing the server may lack.
#include <X11/Xlib.h>

#include <vector>

#include "display/composer.h"
#include "display/frame.h"
#include "geometry/ring.h"

namespace {

struct RingFrames {
    bool open = false;
    GC core_gc = None, border_gc = None;
    FrameLayout layout;
    std::vector<RingStage> stages;
    std::vector<XRectangle> rectangles;
};
RingFrames ring;

GC copy_gc(const Surface& sf, int function) {
    XGCValues values{};
    values.function = function;
    values.graphics_exposures = False;  // whole pixmaps are read: no exposure is ever due
    return XCreateGC(sf.display, sf.top_window, GCFunction | GCGraphicsExposures, &values);
}

bool open_ring(const Surface& sf, Tiling& t) {
    if (t.levels.empty()) return false;
    ring.core_gc = copy_gc(sf, GXcopy);
    ring.border_gc = copy_gc(sf, GXor);
    ring.open = true;
    return true;
}

// Every copy of the stage through one clip list, given in the source's
// coordinates, that the clip origin carries to each copy's corner.
void copy_through(const Surface& sf, GC gc, const std::vector<ClipRect>& clip, const TileLevel& source,
                  const TileLevel& target, const std::vector<CopyCorner>& corners) {
    if (clip.empty() || corners.empty()) return;
    ring.rectangles.resize(clip.size());
    for (std::size_t k = 0; k < clip.size(); ++k)
        ring.rectangles[k] = {static_cast<short>(clip[k].x), static_cast<short>(clip[k].y),
                              static_cast<unsigned short>(clip[k].width), static_cast<unsigned short>(clip[k].height)};
    XSetClipRectangles(sf.display, gc, 0, 0, ring.rectangles.data(), static_cast<int>(ring.rectangles.size()),
                       YXBanded);
    for (const CopyCorner& c : corners) {
        XSetClipOrigin(sf.display, gc, c.x, c.y);
        XCopyArea(sf.display, source.pixmap, target.pixmap, gc, 0, 0, source.w, source.h, c.x, c.y);
    }
}

void compose_ring(const Surface& sf, const Tiling& t, const Elements& e, int angle) {
    if (!ring.open) return compose_frame(sf, t, e, angle);
    lay_out_frame(t, e, angle, ring.layout);
    lay_out_ring(t.plan, ring.layout.stages, turns_of(angle).u0, ring.stages);
    clear_upper_levels(sf, t);
    draw_cell(sf, t, e, ring.layout.elements);
    for (int i = 0; i < t.stages_number; ++i) {
        const TileLevel& source = t.levels[i];
        const TileLevel& target = t.levels[i + 1];
        const std::vector<CopyCorner>& corners = ring.layout.stages.copies[i];
        copy_through(sf, ring.core_gc, ring.stages[i].core, source, target, corners);
        copy_through(sf, ring.border_gc, ring.stages[i].border, source, target, corners);
    }
    show_last_level(sf, t);
    XFlush(sf.display);
}

// The clip lists follow the plan on every frame; nothing to remake.
void rebuild_ring(const Surface&, Tiling&) {}

void close_ring(const Surface& sf, const Tiling&) {
    if (!ring.open) return;
    XFreeGC(sf.display, ring.core_gc);
    XFreeGC(sf.display, ring.border_gc);
    ring.core_gc = ring.border_gc = None;
    ring.open = false;
}

}  // namespace

const Composer ring_composer = {"ring", open_ring, compose_ring, shown_at_once, show_last_level, rebuild_ring,
                                close_ring};
