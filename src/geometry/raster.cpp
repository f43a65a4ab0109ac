/*
 * Builds each level of a frame by OR-ing masked copies of the level below into it. Everything
 * about the mask rests on one scan conversion of a polygon row into spans: filling those spans
 * with 0 masks a level in place, while taking their complement gives the runs that survive, so
 * both views of the mask agree pixel for pixel. The row operations clip to the buffers, so callers
 * may pass ranges and corners that stick out. The full composition clears the upper levels first,
 * then masks and copies stage by stage, each stage reading what the one before it finished.
 */
#include "geometry/raster.h"

#include <algorithm>

void PixelBuffer::resize(int w, int h) {
    width = w;
    height = h;
    // Dropping the view makes the buffer use its own storage again. Old pixels are not cleared, so
    // a caller that needs an empty level must fill it.
    viewed = nullptr;
    pixels.resize(static_cast<std::size_t>(w) * h);
}

void PixelBuffer::view(std::uint32_t* memory, int w, int h, int stride) {
    width = w;
    height = h;
    pixels = {};
    viewed = memory;
    viewed_stride = static_cast<std::size_t>(stride);
}

// ceil(n / d) for d > 0, exactly.
static std::int64_t ceil_div(std::int64_t n, std::int64_t d) {
    // Integer division truncates toward zero, which is already the ceiling for a negative
    // quotient: -7 / 2 gives -3. Only a positive inexact one needs the extra 1: 7 / 2 gives 3,
    // then 4.
    std::int64_t q = n / d;
    return q + (n % d != 0 && n > 0);
}

int polygon_row_spans(const PixelPoint* points, int n, int y, PixelSpan* out) {
    constexpr int max_crossings = 64;
    int crossings[max_crossings];
    int count = 0;
    for (int j = 0; j < n && count < max_crossings; ++j) {
        PixelPoint a = points[j], b = points[(j + 1) % n];
        if (a.y == b.y) continue;  // horizontal edges cross no row
        if (a.y > b.y) std::swap(a, b);
        // The top row counts and the bottom one does not, so a corner between two descending edges
        // is crossed once, not twice, and the crossings of a closed polygon stay even in number.
        if (y < a.y || y >= b.y) continue;
        // The product is taken in 64 bits because two 16-bit differences can multiply past 32. An
        // edge from (0, 0) to (3, 2) crosses row 1 at ceil(3 / 2) = 2.
        std::int64_t x = a.x + ceil_div(std::int64_t{y - a.y} * (b.x - a.x), b.y - a.y);
        crossings[count++] = static_cast<int>(x);
    }
    // At most 14 crossings for the mask: insertion sort.
    for (int i = 1; i < count; ++i)
        for (int k = i; k > 0 && crossings[k - 1] > crossings[k]; --k) std::swap(crossings[k - 1], crossings[k]);
    int spans = 0;
    for (int i = 0; i + 1 < count; i += 2)
        if (crossings[i] < crossings[i + 1]) out[spans++] = {crossings[i], crossings[i + 1]};
    return spans;
}

int kept_row_runs(const PixelPoint polygon[mask_points_number], int y, int width, PixelSpan* out) {
    PixelSpan ring[max_kept_runs];
    int ring_count = polygon_row_spans(polygon, mask_points_number, y, ring);
    // With width 10 and ring spans [-2, 3) and [7, 12), the clamped spans are [0, 3) and [7, 10),
    // and the only run kept is [3, 7). A row the ring misses is kept whole.
    int kept = 0, from = 0;
    for (int k = 0; k < ring_count && from < width; ++k) {
        int begin = std::clamp(ring[k].begin, 0, width), end = std::clamp(ring[k].end, 0, width);
        if (begin > from) out[kept++] = {from, begin};
        from = std::max(from, end);
    }
    if (from < width) out[kept++] = {from, width};
    return kept;
}

static void clip_rows(const PixelBuffer& buffer, int& row_begin, int& row_end) {
    row_begin = std::max(row_begin, 0);
    row_end = std::min(row_end, buffer.height);
}

void fill_rows(PixelBuffer& buffer, std::uint32_t value, int row_begin, int row_end) {
    clip_rows(buffer, row_begin, row_end);
    for (int y = row_begin; y < row_end; ++y) std::fill_n(buffer.row(y), buffer.width, value);
}

void fill_polygon_rows(PixelBuffer& buffer, const PixelPoint* points, int n, std::uint32_t value,
                       int row_begin, int row_end) {
    clip_rows(buffer, row_begin, row_end);
    PixelSpan spans[32];
    for (int y = row_begin; y < row_end; ++y) {
        // Capping the points at 64 caps the crossings at 64 and so the spans at the 32 there is
        // room for.
        int count = polygon_row_spans(points, std::min(n, 64), y, spans);
        for (int k = 0; k < count; ++k) {
            int x0 = std::max(spans[k].begin, 0), x1 = std::min(spans[k].end, buffer.width);
            if (x0 < x1) std::fill(buffer.row(y) + x0, buffer.row(y) + x1, value);
        }
    }
}

void mask_rows(PixelBuffer& level, const PixelPoint polygon[mask_points_number], int row_begin,
               int row_end) {
    fill_polygon_rows(level, polygon, mask_points_number, 0, row_begin, row_end);
}

void or_copy_rows(const PixelBuffer& source, PixelBuffer& target, CopyCorner corner, int row_begin,
                  int row_end) {
    int y0 = std::max({row_begin, corner.y, 0});
    int y1 = std::min({row_end, corner.y + source.height, target.height});
    // With corner.x -5, a source 20 wide and a target 10 wide, columns 0 to 9 are written, read
    // from source column 5 on.
    int x0 = std::max(corner.x, 0), x1 = std::min(corner.x + source.width, target.width);
    if (x0 >= x1) return;
    for (int y = y0; y < y1; ++y) {
        const std::uint32_t* from = source.row(y - corner.y) + (x0 - corner.x);
        std::uint32_t* to = target.row(y) + x0;
        for (int x = 0; x < x1 - x0; ++x) to[x] |= from[x];
    }
}

void mask_stage_rows(const StagesLayout& layout, int stage, PixelBuffer& source, int row_begin,
                     int row_end) {
    mask_rows(source, layout.masks[stage].data(), row_begin, row_end);
}

void copy_stage_rows(const StagesLayout& layout, int stage, const PixelBuffer& source,
                     PixelBuffer& target, int row_begin, int row_end) {
    for (const CopyCorner& corner : layout.copies[stage]) or_copy_rows(source, target, corner, row_begin, row_end);
}

void compose_upper_levels(const TilingPlan& plan, const StagesLayout& layout,
                          std::vector<PixelBuffer>& levels) {
    levels.resize(plan.levels.size());
    for (std::size_t i = 1; i < levels.size(); ++i) {
        levels[i].resize(plan.levels[i].w, plan.levels[i].h);
        // The copies only OR into a level, so pixels left from an earlier frame would show through
        // without this.
        fill_rows(levels[i], 0, 0, levels[i].height);
    }
    for (int i = 0; i < plan.stages_number; ++i) {
        mask_stage_rows(layout, i, levels[i], 0, levels[i].height);
        copy_stage_rows(layout, i, levels[i], levels[i + 1], 0, levels[i + 1].height);
    }
}
