// The ring composer: the server composer's frame on the server with less
// work for it. The cores of all the copies of a stage's source level are
// copied plainly (GXcopy) into the empty target, each through a clip list
// that is exactly the core, and after them the borders are OR-ed (GXor)
// through theirs (geometry/ring says why the pixels are the same). Plain
// copies are cheaper for the server than OR-ing, and neither list holds a
// pixel of the mask's ring, so the source is never masked: the server
// composer blacks the ring out only for the OR-copies to add nothing from
// it. The clip lists of a stage are the same for all its copies, placed by
// the clip origin, and change with the angle: they are sent once per stage
// and frame. Needs nothing the server may lack.
#include <X11/Xlib.h>

#include <vector>

#include "base/memory.h"
#include "x11/compose/composer.h"
#include "x11/compose/frame.h"
#include "geometry/ring.h"

namespace {

GC copy_gc(const Surface& sf, int function) {
    XGCValues values{};
    values.function = function;
    values.graphics_exposures = False;  // whole pixmaps are read: no exposure is ever due
    return must(XCreateGC(sf.connection.display, sf.windows.top_window, GCFunction | GCGraphicsExposures, &values));
}

class RingComposer : public Composer {
public:
    bool open(const Surface& sf, Tiling& t) override;
    void compose(const Surface& sf, const Tiling& t, const Elements& e, int angle) override;
    Pixmap frame_pixmap(const Surface&, const Tiling& t) override { return t.levels.back().pixmap; }
    void show_composed(const Surface& sf, const Tiling& t) override {
        if (on_window) show_last_level_now(sf, t);
    }
    void close(const Surface& sf, const Tiling& t) override;
    // The clip lists follow the plan on every frame: nothing to remake on a
    // rebuild.

private:
    void copy_through(const Surface& sf, GC gc, const std::vector<ClipRect>& clip, const TileLevel& source,
                      const TileLevel& target, const std::vector<CopyCorner>& corners);

    bool open_ = false;
    GC core_gc_ = None, border_gc_ = None;
    FrameLayout layout_;
    std::vector<RingStage> stages_;
    std::vector<XRectangle> rectangles_;
};

bool RingComposer::open(const Surface& sf, Tiling& t) {
    if (t.levels.empty()) return false;
    core_gc_ = copy_gc(sf, GXcopy);
    border_gc_ = copy_gc(sf, GXor);
    open_ = true;
    return true;
}

// Every copy of the stage through one clip list, given in the source's
// coordinates, that the clip origin carries to each copy's corner.
void RingComposer::copy_through(const Surface& sf, GC gc, const std::vector<ClipRect>& clip,
                                const TileLevel& source, const TileLevel& target,
                                const std::vector<CopyCorner>& corners) {
    if (clip.empty() || corners.empty()) return;
    rectangles_.resize(clip.size());
    for (std::size_t k = 0; k < clip.size(); ++k)
        rectangles_[k] = {static_cast<short>(clip[k].x), static_cast<short>(clip[k].y),
                          static_cast<unsigned short>(clip[k].width), static_cast<unsigned short>(clip[k].height)};
    XSetClipRectangles(sf.connection.display, gc, 0, 0, rectangles_.data(), static_cast<int>(rectangles_.size()),
                       YXBanded);
    for (const CopyCorner& c : corners) {
        XSetClipOrigin(sf.connection.display, gc, c.x, c.y);
        XCopyArea(sf.connection.display, source.pixmap, target.pixmap, gc, 0, 0, source.w, source.h, c.x, c.y);
    }
}

void RingComposer::compose(const Surface& sf, const Tiling& t, const Elements& e, int angle) {
    if (!open_) return compose_frame(sf, t, e, angle, layout_);
    lay_out_frame(t, e, angle, layout_);
    lay_out_ring(t.plan, layout_.stages, turns_of(angle).u0, stages_);
    clear_upper_levels(sf, t);
    draw_cell(sf, t, e, layout_.elements);
    for (int i = 0; i < t.stages_number; ++i) {
        const TileLevel& source = t.levels[i];
        const TileLevel& target = t.levels[i + 1];
        const std::vector<CopyCorner>& corners = layout_.stages.copies[i];
        copy_through(sf, core_gc_, stages_[i].core, source, target, corners);
        copy_through(sf, border_gc_, stages_[i].border, source, target, corners);
    }
}

void RingComposer::close(const Surface& sf, const Tiling&) {
    if (!open_) return;
    XFreeGC(sf.connection.display, core_gc_);
    XFreeGC(sf.connection.display, border_gc_);
    core_gc_ = border_gc_ = None;
    open_ = false;
}

}  // namespace

std::unique_ptr<Composer> make_ring_composer(const ComposerSetup&) { return std::make_unique<RingComposer>(); }
