/*
 * Makes and frees the server pixmaps a plan calls for, one per level. Planning ends in
 * make_tiling, and rebuilding is free_tiling followed by planning, so the levels never mix pixmaps
 * of two plans. The last level's spares are freed along with the levels.
 */
#include "x11/compose/tiling.h"

#include <algorithm>
#include <utility>

void plan_tiling(Tiling& t, const Surface& sf, int size) {
    plan_tiling(t, sf, sf.windows.width, sf.windows.height, size);
}

void plan_tiling(Tiling& t, const Surface& sf, int width, int height, int size) {
    make_tiling(t, sf, compute_plan(width, height, size));
}

void make_tiling(Tiling& t, const Surface& sf, const TilingPlan& plan) {
    t.plan = plan;
    t.stages_number = t.plan.stages_number;
    // Clearing the list frees nothing in the server: a tiling that still holds pixmaps goes
    // through free_tiling first, as in rebuild_tiling.
    t.levels.clear();
    for (const LevelShape& shape : t.plan.levels) {
        TileLevel level;
        level.cx = static_cast<std::int16_t>(shape.cx);
        level.cy = static_cast<std::int16_t>(shape.cy);
        level.w = static_cast<std::int16_t>(shape.w);
        level.h = static_cast<std::int16_t>(shape.h);
        level.scale = shape.scale;
        level.pixmap =
            XCreatePixmap(sf.connection.display, sf.windows.top_window, level.w, level.h, sf.connection.screen_depth);
        t.levels.push_back(level);
    }
}

bool cell_holds(const TileLevel& outer, const TileLevel& inner) {
    // Compares the reach on all four sides of the centre: with cx 50 and w 100 the outer cell
    // reaches 50 to the right, enough for an inner one of cx 40 and w 90, but not of w 91.
    return outer.scale == inner.scale && outer.cx >= inner.cx && outer.cy >= inner.cy &&
           outer.w - outer.cx >= inner.w - inner.cx && outer.h - outer.cy >= inner.h - inner.cy;
}

static Pixmap* free_spare(SparePixmaps& spares, const std::vector<Pixmap>& busy) {
    for (Pixmap& spare : spares.pixmaps)
        if (spare == None || std::find(busy.begin(), busy.end(), spare) == busy.end()) return &spare;
    return nullptr;
}

void swap_with_spare(const Surface& sf, Pixmap& current, SparePixmaps& spares, const std::vector<Pixmap>& busy,
                     int width, int height, GC fill) {
    Pixmap* spare = free_spare(spares, busy);
    // With every spare busy nothing is swapped, and current stays the pixmap it was.
    if (!spare) return;
    if (*spare == None) {
        *spare = XCreatePixmap(sf.connection.display, sf.windows.top_window, static_cast<unsigned>(width),
                               static_cast<unsigned>(height), static_cast<unsigned>(sf.connection.screen_depth));
        // The contents of a new pixmap are undefined until something is drawn in it.
        if (fill != None)
            XFillRectangle(sf.connection.display, *spare, fill, 0, 0, static_cast<unsigned>(width),
                           static_cast<unsigned>(height));
    }
    std::swap(current, *spare);
}

void free_spares(const Surface& sf, SparePixmaps& spares) {
    for (Pixmap& spare : spares.pixmaps) {
        if (spare != None) XFreePixmap(sf.connection.display, spare);
        spare = None;
    }
}

void free_tiling(Tiling& t, const Surface& sf) {
    free_spares(sf, t.spare_last);
    for (const TileLevel& level : t.levels)
        if (level.pixmap != None) XFreePixmap(sf.connection.display, level.pixmap);
    t.levels.clear();
    // -1 marks a tiling without a plan; show_again tests for it.
    t.stages_number = -1;
}

void rebuild_tiling(Tiling& t, const Surface& sf, int size) {
    rebuild_tiling(t, sf, sf.windows.width, sf.windows.height, size);
}

void rebuild_tiling(Tiling& t, const Surface& sf, int width, int height, int size) {
    free_tiling(t, sf);
    plan_tiling(t, sf, width, height, size);
}

void release_middle_levels(Tiling& t, const Surface& sf) {
    // The test adds to i because subtracting from the unsigned size would wrap on an empty list.
    // Of four levels, 1 and 2 are freed; of two, none.
    for (std::size_t i = 1; i + 1 < t.levels.size(); ++i) {
        if (t.levels[i].pixmap != None) XFreePixmap(sf.connection.display, t.levels[i].pixmap);
        t.levels[i].pixmap = None;
    }
}
