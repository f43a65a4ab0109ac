/*
 * Turns an angle into positions, then into X requests. Level 0 is filled first, either by drawing
 * the elements or by copying a cell that another tiling drew, and each stage then masks level i
 * and ORs copies of it into level i + 1. The levels above 0 must be cleared before the stages run,
 * because OR only adds bits and would keep the previous frame's.
 */
#include "x11/compose/frame.h"

#include <algorithm>

void lay_out_frame(const Tiling& t, const Elements& e, int angle, FrameLayout& out) {
    Turns turns = turns_of(angle);
    lay_out_elements(e, t.levels[0].cx, t.levels[0].cy, turns, out.elements);
    lay_out_stages(t.plan, turns.u0, out.stages);
}

static void clear_cell(const Surface& sf, const Tiling& t) {
    const TileLevel& cell = t.levels[0];
    XFillRectangle(sf.connection.display, cell.pixmap, sf.gcs.background_gc, 0, 0, cell.w, cell.h);
}

void clear_upper_levels(const Surface& sf, const Tiling& t) {
    // Stage i writes level i + 1, so the levels run from 0 to stages_number inclusive. Level 0 is
    // left out because it has its own clearing or copy.
    for (int i = 1; i <= t.stages_number; ++i)
        XFillRectangle(sf.connection.display, t.levels[i].pixmap, sf.gcs.black_gc, 0, 0, t.levels[i].w, t.levels[i].h);
}

// The cell another tiling drew this frame, as far as this one's holds it:
// the centres on one another.
static void copy_shared_cell(const Surface& sf, const Tiling& t) {
    const TileLevel& cell = t.levels[0];
    const TileLevel& shared = t.shared_cell;
    // The source offset is the difference of the centres: with shared.cx 50 and cell.cx 40 the
    // copy starts at x = 10, so the shared centre lands on 40.
    XCopyArea(sf.connection.display, shared.pixmap, cell.pixmap, sf.gcs.copy_gc, shared.cx - cell.cx,
              shared.cy - cell.cy, static_cast<unsigned>(cell.w), static_cast<unsigned>(cell.h), 0, 0);
}

// Line i and circle i in turn, as the elements were made.
static void draw_elements(const Surface& sf, const Tiling& t, const Elements& e, const ElementsLayout& layout) {
    Pixmap cell = t.levels[0].pixmap;
    std::size_t n = std::max(e.lines.size(), e.circles.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (i < e.lines.size())
            for (int k = 0; k < 6; ++k) {
                // Six images per element lie side by side, so element 2 has entries 12 to 17.
                const ImageSegment& s = layout.segments[6 * i + k];
                XDrawLine(sf.connection.display, cell, sf.gcs.line_gcs[i], s.from.x, s.from.y, s.to.x, s.to.y);
            }
        if (i < e.circles.size()) {
            unsigned d = static_cast<unsigned>(e.circles[i].diameter);
            for (int k = 0; k < 6; ++k) {
                const PixelPosition& c = layout.boxes[6 * i + k];
                XFillArc(sf.connection.display, cell, sf.gcs.circle_gcs[i], c.x, c.y, d, d, 0, full_turn);
            }
        }
    }
}

static void mask_level(const Surface& sf, const Tiling& t, const StagesLayout& layout, int i) {
    XPoint points[mask_points_number];
    for (int k = 0; k < mask_points_number; ++k) points[k] = {layout.masks[i][k].x, layout.masks[i][k].y};
    XFillPolygon(sf.connection.display, t.levels[i].pixmap, sf.gcs.mask_gc, points, mask_points_number, Complex,
                 CoordModeOrigin);
}

static void mask_and_copy(const Surface& sf, const Tiling& t, const StagesLayout& layout) {
    for (int i = 0; i < t.stages_number; ++i) {
        const TileLevel& source = t.levels[i];
        const TileLevel& target = t.levels[i + 1];
        // Masking must precede the copies: whatever lies outside the hexagon would otherwise be
        // OR-ed over neighbouring copies in the target.
        mask_level(sf, t, layout, i);
        for (const CopyCorner& c : layout.copies[i])
            XCopyArea(sf.connection.display, source.pixmap, target.pixmap, sf.gcs.or_gc, 0, 0, source.w, source.h, c.x,
                      c.y);
    }
}

void draw_cell(const Surface& sf, const Tiling& t, const Elements& e, const ElementsLayout& layout) {
    if (t.shared_cell.pixmap != None) return copy_shared_cell(sf, t);
    clear_cell(sf, t);
    draw_elements(sf, t, e, layout);
}

void show_last_level(const Surface& sf, const Tiling& t) {
    // X leaves it open whether later drawing into a background pixmap shows, so the pixmap is set
    // again for each frame shown. Setting it repaints nothing by itself; the clear does that.
    XSetWindowBackgroundPixmap(sf.connection.display, sf.windows.canvas_window, t.levels[t.stages_number].pixmap);
    XClearWindow(sf.connection.display, sf.windows.canvas_window);
}

void show_last_level_now(const Surface& sf, const Tiling& t) {
    show_last_level(sf, t);
    XFlush(sf.connection.display);
}

void send_levels(const Surface& sf, const Tiling& t, const Elements& e, const FrameLayout& layout) {
    if (t.shared_cell.pixmap != None) {
        copy_shared_cell(sf, t);
        clear_upper_levels(sf, t);
    } else {
        clear_cell(sf, t);
        clear_upper_levels(sf, t);
        draw_elements(sf, t, e, layout.elements);
    }
    mask_and_copy(sf, t, layout.stages);
}

void send_frame(const Surface& sf, const Tiling& t, const Elements& e, const FrameLayout& layout) {
    send_levels(sf, t, e, layout);
    show_last_level_now(sf, t);
}

void compose_frame(const Surface& sf, const Tiling& t, const Elements& e, int angle, FrameLayout& layout) {
    lay_out_frame(t, e, angle, layout);
    send_levels(sf, t, e, layout);
}
