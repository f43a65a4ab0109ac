#include "display/pictures.h"

#include "display/monitors.h"

#include <utility>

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
    for (View& v : p.others) {
        v.composer->close(sf, v.tiling);
        free_tiling(v.tiling, sf);
    }
    p.others.clear();
    if (p.frame != None) XFreePixmap(sf.connection.display, p.frame);
    if (p.spare_frame != None) XFreePixmap(sf.connection.display, p.spare_frame);
    p.frame = p.spare_frame = None;
}

void swap_gathered(Pictures& p, const Surface& sf) {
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
}

void compose_views(Pictures& p, const Surface& sf, Tiling& first_tiling, Composer& first, const Elements& e,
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

Pixmap gather_frame(Pictures& p, const Surface& sf, const Tiling& first_tiling, Composer& first) {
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
    return p.frame;
}

void show_gathered(const Pictures& p, const Surface& sf) {
    XSetWindowBackgroundPixmap(sf.connection.display, sf.windows.canvas_window, p.frame);
    XClearWindow(sf.connection.display, sf.windows.canvas_window);
    XFlush(sf.connection.display);
}
