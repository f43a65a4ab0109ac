#include "display/pictures.h"

#include <algorithm>
#include <utility>

#include "display/monitors.h"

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
    for (View& v : p.others) {
        v.composer->close(sf, v.tiling);
        free_tiling(v.tiling, sf);
    }
    p.others.clear();
    if (p.frame != None) XFreePixmap(sf.connection.display, p.frame);
    if (p.spare_frame != None) XFreePixmap(sf.connection.display, p.spare_frame);
    p.frame = p.spare_frame = None;
}

static void swap_gathered(Pictures& p, const Surface& sf) {
    if (p.spare_frame == None) {
        p.spare_frame =
            XCreatePixmap(sf.connection.display, sf.windows.top_window, static_cast<unsigned>(sf.windows.width),
                          static_cast<unsigned>(sf.windows.height), static_cast<unsigned>(sf.connection.screen_depth));
        // What no monitor covers stays the background.
        XFillRectangle(sf.connection.display, p.spare_frame, sf.gcs.background_gc, 0, 0,
                       static_cast<unsigned>(sf.windows.width), static_cast<unsigned>(sf.windows.height));
    }
    std::swap(p.frame, p.spare_frame);
}

static std::unique_ptr<Composer> gathering(Pictures& p, Composer& first);

void make_views(Pictures& p, Surface& sf, int size, Composer& first, const std::string& word,
                const ComposerSetup& setup) {
    release_views(p, sf);
    first.on_window = !p.layout.several();
    if (!p.layout.several()) return;
    // Made only here: one picture's run makes exactly the resources it
    // always did.
    if (sf.gcs.copy_gc == None) {
        XGCValues values{};
        values.graphics_exposures = False;  // whole pixmaps are copied: no exposure is ever due
        sf.gcs.copy_gc = XCreateGC(sf.connection.display, sf.windows.top_window, GCGraphicsExposures, &values);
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

// Every monitor's picture copied into the window's frame; the composers
// count their frames as shown.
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
    first.presented();
    for (View& v : p.others) v.composer->presented();
}

// The window's frame as the window's background, repainted at once.
static void show_gathered(const Pictures& p, const Surface& sf) {
    XSetWindowBackgroundPixmap(sf.connection.display, sf.windows.canvas_window, p.frame);
    XClearWindow(sf.connection.display, sf.windows.canvas_window);
    XFlush(sf.connection.display);
}

namespace {

// The pictures as one composer: each frame composes every picture and
// gathers them into the window's frame, which is what is shown, presented
// and kept. The first composer stays the program's; this one only borrows
// it until the pictures are planned again.
class GatheredPictures final : public Composer {
public:
    GatheredPictures(Pictures& pictures, Composer& first) : pictures_(pictures), first_(first) { word = first.word; }
    bool open(const Surface&, Tiling&) override { return true; }
    void compose(const Surface& sf, const Tiling& t, const Elements& e, int angle) override {
        compose_views(pictures_, sf, t, first_, e, angle);
        gather_frame(pictures_, sf, t, first_);
    }
    Pixmap frame_pixmap(const Surface&, const Tiling&) override { return pictures_.frame; }
    void show_composed(const Surface& sf, const Tiling&) override { show_gathered(pictures_, sf); }
    void show(const Surface& sf, const Tiling&) override { show_gathered(pictures_, sf); }
    void keep_off(const Surface& sf, Tiling&, const std::vector<Pixmap>& busy) override {
        if (std::find(busy.begin(), busy.end(), pictures_.frame) != busy.end()) swap_gathered(pictures_, sf);
    }
    void close(const Surface& sf, const Tiling& t) override { first_.close(sf, t); }
    Pixmap kept_frame(const Tiling&) const override { return pictures_.frame; }
    // Several pictures draw no cell ahead: the frame waits for all of them.
    void draw_ahead(NextFrame) override { first_.draw_ahead({}); }
    int threads() const override { return first_.threads(); }
    double buffer_bytes() const override { return first_.buffer_bytes(); }

private:
    Pictures& pictures_;
    Composer& first_;
};

}  // namespace

static std::unique_ptr<Composer> gathering(Pictures& p, Composer& first) {
    return std::make_unique<GatheredPictures>(p, first);
}

Composer& picture_composer(Pictures& p, Composer& first) { return p.gathered ? *p.gathered : first; }
