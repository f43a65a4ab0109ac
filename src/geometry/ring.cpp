/*
 * Splits each source level into two lists of rectangles, scanning it row by row. Each row gets the
 * spans of the core hexagon and of the mask ring, both clipped to the level, and the border is
 * whatever neither covers. Rows with the same spans as the row above extend its rectangles instead
 * of adding new ones, which relies on rows arriving from top to bottom. The mask polygons must
 * come from a layout made for the same u0, or core and ring would be turned differently.
 */
#include "geometry/ring.h"

#include <algorithm>

#include "geometry/raster.h"

void core_polygon(const LevelShape& level, Vec2 u0, PixelPoint out[core_points_number]) {
    double r = level.scale - ring_core_inset;
    for (int k = 0; k < core_points_number; ++k) {
        // The first six points of mask_shape are the inner hexagon's corners. With a scale of 10,
        // r is 7, and a corner at (0.87, 0.5) lands 6 and 3 pixels from the centre, since the
        // casts truncate inward.
        Vec2 corner = rotated(mask_shape[k], u0);
        int dx = r > 0 ? static_cast<int>(r * corner.x) : 0;
        int dy = r > 0 ? static_cast<int>(r * corner.y) : 0;
        out[k] = {static_cast<std::int16_t>(level.cx + dx), static_cast<std::int16_t>(level.cy + dy)};
    }
}

namespace {

constexpr int max_row_spans = 32;

int clip_spans(PixelSpan* spans, int n, int width) {
    int kept = 0;
    for (int k = 0; k < n; ++k) {
        int b = std::max(spans[k].begin, 0), e = std::min(spans[k].end, width);
        // Compacting in place works because kept never runs ahead of k.
        if (b < e) spans[kept++] = {b, e};
    }
    return kept;
}

// [0, width) without the union of two sorted lists of spans.
int complement(const PixelSpan* a, int na, const PixelSpan* b, int nb, int width, PixelSpan* out) {
    int count = 0, at = 0, i = 0, j = 0;
    while (i < na || j < nb) {
        const PixelSpan& s = (j >= nb || (i < na && a[i].begin <= b[j].begin)) ? a[i++] : b[j++];
        if (s.begin > at) out[count++] = {at, s.begin};
        // The maximum matters when one span lies inside another: after [2, 8), the span [3, 5)
        // must not pull the position back to 5. With width 10 these two leave [0, 2) and [8, 10).
        at = std::max(at, s.end);
    }
    if (at < width) out[count++] = {at, width};
    return count;
}

// Appends the row's spans, or grows the last band (which starts at `band`;
// none when band is the end) by a row when its spans are the same.
void add_row(std::vector<ClipRect>& rects, std::size_t& band, int y, const PixelSpan* spans, int n) {
    // The last band must end exactly at row y, or equal spans on both sides of an empty row would
    // merge across it. Rows 4 and 5 that both hold [3, 9) become one rectangle at (3, 4), 6 wide
    // and 2 high.
    bool same = band < rects.size() && rects.size() - band == static_cast<std::size_t>(n) &&
                rects[band].y + rects[band].height == y;
    for (int k = 0; same && k < n; ++k)
        same = rects[band + k].x == spans[k].begin && rects[band + k].width == spans[k].end - spans[k].begin;
    if (same) {
        for (std::size_t k = band; k < rects.size(); ++k) ++rects[k].height;
        return;
    }
    if (n == 0) return;
    band = rects.size();
    for (int k = 0; k < n; ++k) rects.push_back({spans[k].begin, y, spans[k].end - spans[k].begin, 1});
}

}  // namespace

void lay_out_ring_stage(const LevelShape& source, const PixelPoint mask[mask_points_number], Vec2 u0,
                        RingStage& out) {
    PixelPoint core[core_points_number];
    core_polygon(source, u0, core);
    out.core.clear();
    out.border.clear();
    std::size_t core_band = 0, border_band = 0;  // no band yet
    // The border can have one gap before each core or mask span and one after the last, hence
    // twice the room plus one.
    PixelSpan core_spans[max_row_spans], mask_spans[max_row_spans], border_spans[2 * max_row_spans + 1];
    for (int y = 0; y < source.h; ++y) {
        int nc = clip_spans(core_spans, polygon_row_spans(core, core_points_number, y, core_spans), source.w);
        int nm = clip_spans(mask_spans, polygon_row_spans(mask, mask_points_number, y, mask_spans), source.w);
        int nb = complement(core_spans, nc, mask_spans, nm, source.w, border_spans);
        add_row(out.core, core_band, y, core_spans, nc);
        add_row(out.border, border_band, y, border_spans, nb);
    }
}

void lay_out_ring(const TilingPlan& plan, const StagesLayout& stages, Vec2 u0, std::vector<RingStage>& out) {
    out.resize(static_cast<std::size_t>(plan.stages_number));
    for (int i = 0; i < plan.stages_number; ++i)
        lay_out_ring_stage(plan.levels[i], stages.masks[i].data(), u0, out[i]);
}
