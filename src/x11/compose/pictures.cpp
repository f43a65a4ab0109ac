#include "x11/compose/pictures.h"

#include <X11/extensions/Xfixes.h>

#include <algorithm>
#include <utility>

#include "base/memory.h"
#include "x11/windows/monitors.h"

// The monitors in the drawing area's coordinates: a desktop window's
// drawing area need not start at the screen's corner.
static std::vector<MonitorRect> monitors_in_window(const Surface& sf) {
    std::vector<MonitorRect> monitors = read_monitors(sf);
    int x = 0, y = 0;
    Window child = None;
    if (sf.windows.canvas_window != sf.connection.root_window)
        XTranslateCoordinates(sf.connection.display, sf.connection.root_window, sf.windows.canvas_window, 0, 0, &x, &y,
                              &child);
    for (MonitorRect& m : monitors) {
        m.x += x;
        m.y += y;
    }
    return monitors;
}

MonitorLayout current_layout(const Surface& sf, bool follows_monitors, bool each) {
    std::vector<MonitorRect> monitors;
    if (follows_monitors && each) monitors = monitors_in_window(sf);
    return lay_out_monitors(sf.windows.width, sf.windows.height, monitors, follows_monitors, each);
}

PictureSize first_size(const Pictures& p) { return p.layout.sizes.front(); }

void release_views(Pictures& p, const Surface& sf) {
    p.gathered.reset();
    if (p.piece_region != None) XFixesDestroyRegion(sf.connection.display, p.piece_region);
    p.piece_region = None;
    for (View& v : p.others) {
        v.composer->close(sf, v.tiling);
        free_tiling(v.tiling, sf);
    }
    p.others.clear();
    if (p.frame != None) XFreePixmap(sf.connection.display, p.frame);
    free_spares(sf, p.spare_frame);
    p.frame = None;
}

static std::unique_ptr<Composer> gathering(Pictures& p, Composer& first);
static bool one_picture_covers(const Pictures& p, const Surface& sf);

void make_views(Pictures& p, Surface& sf, int size, Composer& first, const std::string& word,
                const ComposerSetup& setup) {
    release_views(p, sf);
    first.on_window = !p.layout.several();
    if (!p.layout.several()) return;
    // The copies' graphics context is made only here, where there are
    // several pictures, so that a run of one picture makes exactly the
    // resources, and sends exactly the requests, it always did.
    if (sf.gcs.copy_gc == None) {
        XGCValues values{};
        values.graphics_exposures = False;  // whole pixmaps are copied: no exposure is ever due
        sf.gcs.copy_gc = must(XCreateGC(sf.connection.display, sf.windows.top_window, GCGraphicsExposures, &values));
    }
    for (std::size_t k = 1; k < p.layout.sizes.size(); ++k) {
        View v;
        plan_tiling(v.tiling, sf, p.layout.sizes[k].width, p.layout.sizes[k].height, size);
        v.composer = choose_composer(sf, v.tiling, word, setup);
        v.composer->on_window = false;
        p.others.push_back(std::move(v));
    }
    p.frame =
        XCreatePixmap(sf.connection.display, sf.windows.top_window, static_cast<unsigned>(sf.windows.width),
                      static_cast<unsigned>(sf.windows.height), static_cast<unsigned>(sf.connection.screen_depth));
    XFillRectangle(sf.connection.display, p.frame, sf.gcs.background_gc, 0, 0, static_cast<unsigned>(sf.windows.width),
                   static_cast<unsigned>(sf.windows.height));
    p.gathered = gathering(p, first);
    if (one_picture_covers(p, sf)) {
        XRectangle whole{0, 0, static_cast<unsigned short>(p.layout.sizes.front().width),
                         static_cast<unsigned short>(p.layout.sizes.front().height)};
        p.piece_region = XFixesCreateRegion(sf.connection.display, &whole, 1);
    }
}

void compose_views(Pictures& p, const Surface& sf, const Tiling& first_tiling, Composer& first, const Elements& e,
                   int angle) {
    first.compose(sf, first_tiling, e, angle);
    const TileLevel& cell = first_tiling.levels.front();
    for (View& v : p.others) {
        // A cell cut to a smaller picture lacks part of a larger one's,
        // which then draws its own.
        v.tiling.shared_cell = cell_holds(cell, v.tiling.levels.front()) ? cell : TileLevel{};
        v.composer->compose(sf, v.tiling, e, angle);
    }
}

// Every monitor's picture copied into the window's frame.
static void gather_frame(Pictures& p, const Surface& sf, const Tiling& first_tiling, Composer& first) {
    for (const PictureArea& area : p.layout.areas) {
        bool own = area.size_index == 0;
        Composer& composer = own ? first : *p.others[static_cast<std::size_t>(area.size_index - 1)].composer;
        const Tiling& tiling = own ? first_tiling : p.others[static_cast<std::size_t>(area.size_index - 1)].tiling;
        const PictureSize& size = p.layout.sizes[static_cast<std::size_t>(area.size_index)];
        Pixmap picture = composer.frame_pixmap(sf, tiling);
        if (picture != None)
            XCopyArea(sf.connection.display, picture, p.frame, sf.gcs.copy_gc, 0, 0, static_cast<unsigned>(size.width),
                      static_cast<unsigned>(size.height), area.x, area.y);
    }
}

// Whether the monitors are all of the first picture's size and cover the
// window between them, none over another: then the one picture may be
// presented at each monitor's place, and no frame of the window's is
// gathered.
static bool one_picture_covers(const Pictures& p, const Surface& sf) {
    if (!p.others.empty()) return false;
    const PictureSize& size = p.layout.sizes.front();
    long covered = 0;
    for (std::size_t i = 0; i < p.layout.areas.size(); ++i) {
        const PictureArea& a = p.layout.areas[i];
        if (a.x < 0 || a.y < 0 || a.x + size.width > sf.windows.width || a.y + size.height > sf.windows.height)
            return false;
        for (std::size_t j = 0; j < i; ++j) {
            const PictureArea& b = p.layout.areas[j];
            if (a.x < b.x + size.width && b.x < a.x + size.width && a.y < b.y + size.height && b.y < a.y + size.height)
                return false;
        }
        covered += long(size.width) * size.height;
    }
    return covered == long(sf.windows.width) * sf.windows.height;
}

// The window's frame as the window's background, repainted at once.
static void show_gathered(const Pictures& p, const Surface& sf) {
    XSetWindowBackgroundPixmap(sf.connection.display, sf.windows.canvas_window, p.frame);
    XClearWindow(sf.connection.display, sf.windows.canvas_window);
    XFlush(sf.connection.display);
}

namespace {

// The pictures as one composer: each frame composes every picture; they
// are gathered into the window's frame when it is asked for, which is what
// is shown and kept. Where one picture covers every monitor, it is
// presented at each monitor's place instead. The first composer stays the
// program's; this one only borrows it until the pictures are planned again.
class GatheredPictures final : public Composer {
public:
    GatheredPictures(Pictures& pictures, Composer& first) : pictures_(pictures), first_(first) { word = first.word; }
    bool open(const Surface&, Tiling&) override { return true; }
    void compose(const Surface& sf, const Tiling& t, const Elements& e, int angle) override {
        compose_views(pictures_, sf, t, first_, e, angle);
        gathered_ = counted_ = false;
    }
    Pixmap frame_pixmap(const Surface& sf, const Tiling& t) override {
        gather(sf, t);
        return pictures_.frame;
    }
    void frame_taken() override { count_shown(); }
    void show_composed(const Surface& sf, const Tiling& t) override {
        gather(sf, t);
        show_gathered(pictures_, sf);
    }
    void show(const Surface& sf, const Tiling& t) override { show_composed(sf, t); }
    void close(const Surface& sf, const Tiling& t) override { first_.close(sf, t); }
    Pixmap kept_frame(const Tiling&) const override { return pictures_.frame; }
    // Several pictures draw no cell ahead: the frame waits for all of them.
    void draw_ahead(NextFrame) override { first_.draw_ahead({}); }
    int threads() const override { return first_.threads(); }
    double buffer_bytes() const override { return first_.buffer_bytes(); }

private:
    // The composers count their frames as shown once they are in the
    // window's frame or presented.
    void gather(const Surface& sf, const Tiling& t) {
        if (!gathered_) gather_frame(pictures_, sf, t, first_);
        gathered_ = true;
        count_shown();
    }
    void count_shown() {
        if (counted_) return;
        first_.frame_taken();
        for (View& v : pictures_.others) v.composer->frame_taken();
        counted_ = true;
    }
    Pictures& pictures_;
    Composer& first_;
    bool gathered_ = false, counted_ = false;  // this frame's
};

}  // namespace

static std::unique_ptr<Composer> gathering(Pictures& p, Composer& first) {
    return std::make_unique<GatheredPictures>(p, first);
}

Composer& picture_composer(Pictures& p, Composer& first) { return p.gathered ? *p.gathered : first; }
