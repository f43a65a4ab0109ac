#include "geometry/pooled_raster.h"

#include <algorithm>
#include <cstdint>

void size_levels(const TilingPlan& plan, int parts, PooledLevels& out, bool last_is_view) {
    out.levels.resize(plan.levels.size());
    out.skips_middle = plan.levels.size() >= 3;
    if (out.skips_middle) {
        out.middle_width = plan.levels[plan.levels.size() - 2].w;
        out.middle_height = plan.levels[plan.levels.size() - 2].h;
    }
    std::size_t owned = out.levels.size() - (last_is_view ? 1 : 0);
    for (std::size_t i = 0; i < owned; ++i) {
        bool skipped = out.skips_middle && i + 2 == out.levels.size();
        out.levels[i].resize(skipped ? 0 : plan.levels[i].w, skipped ? 0 : plan.levels[i].h);
        if (skipped) out.levels[i].pixels.shrink_to_fit();
    }
    out.kept.resize(plan.levels.size() - 1);
    for (std::size_t i = 0; i < out.kept.size(); ++i) out.kept[i].resize(static_cast<std::size_t>(plan.levels[i].h));
    // A row of the last level through the middle one: each copy of the
    // middle crossing it, each copy below crossing that row of the middle,
    // and the runs of the two rows' intersection, fewer than both together.
    std::size_t through_middle = out.skips_middle ? static_cast<std::size_t>(plan.last_points_number) *
                                                        static_cast<std::size_t>(plan.points_number) * 2 * max_kept_runs
                                                  : 0;
    out.pieces_per_part = std::max(plan.lattice.size() * max_kept_runs, through_middle);
    out.copies_by_x.resize(plan.levels.size() - 1);
    for (std::vector<CopyCorner>& copies : out.copies_by_x) copies.reserve(plan.lattice.size());
    out.bands.resize(plan.levels.size() - 1);
    for (std::size_t k = 0; k < out.bands.size(); ++k) {
        // A copy crosses at most this many bands of its target.
        std::size_t bands_crossed = static_cast<std::size_t>(plan.levels[k].h / copy_band_rows + 2);
        out.bands[k].copies.reserve(plan.lattice.size() * bands_crossed);
        out.bands[k].starts.reserve(static_cast<std::size_t>(plan.levels[k + 1].h / copy_band_rows + 2));
    }
    out.heights.clear();
    for (const LevelShape& l : plan.levels) out.heights.push_back(l.h);
    out.pieces.resize(out.pieces_per_part * static_cast<std::size_t>(parts));
    out.stream_last = false;
}

bool streams_last_level(std::size_t frames_bytes, std::size_t cache_bytes) {
    return cache_bytes == 0 || frames_bytes > cache_bytes;
}

std::size_t levels_pixels(const TilingPlan& plan) {
    std::size_t sum = 0;
    for (const LevelShape& l : plan.levels) sum += static_cast<std::size_t>(l.w) * l.h;
    return sum;
}

RowRange reachable_cell_rows(const StagesLayout& layout, const TilingPlan& plan) {
    RowRange rows{0, 0};
    if (plan.levels.size() < 2 || layout.copies.empty()) return rows;
    const LevelShape &cell = plan.levels[0], &next = plan.levels[1];
    const std::vector<CopyCorner>& copies = layout.copies[0];
    PixelSpan runs[max_kept_runs];
    bool found = false;
    for (int y = 0; y < cell.h; ++y) {
        bool reached = false;
        int n = -1;
        for (const CopyCorner& c : copies) {
            if (y + c.y < 0 || y + c.y >= next.h) continue;
            if (n < 0) n = kept_row_runs(layout.masks[0].data(), y, cell.w, runs);
            for (int k = 0; k < n && !reached; ++k)
                reached = std::max(c.x + runs[k].begin, 0) < std::min(c.x + runs[k].end, next.w);
            if (reached) break;
        }
        if (!reached) continue;
        if (!found) rows.begin = y;
        rows.end = y + 1;
        found = true;
    }
    return rows;
}

namespace {

// The bands [first, last] of a target `height` high that rows [y, y + h) cross.
bool crossed_bands(int y, int h, int height, int& first, int& last) {
    int begin = std::max(y, 0), end = std::min(y + h, height);
    if (begin >= end) return false;
    first = begin / copy_band_rows;
    last = (end - 1) / copy_band_rows;
    return true;
}

}  // namespace

void band_copies(std::vector<CopyCorner>& by_x, int source_height, int target_height, CopyBands& out) {
    std::sort(by_x.begin(), by_x.end(), [](const CopyCorner& a, const CopyCorner& b) { return a.x < b.x; });
    int bands = (target_height + copy_band_rows - 1) / copy_band_rows;
    out.starts.assign(static_cast<std::size_t>(bands) + 1, 0);
    int first = 0, last = 0;
    for (const CopyCorner& c : by_x)
        if (crossed_bands(c.y, source_height, target_height, first, last))
            for (int b = first; b <= last; ++b) ++out.starts[static_cast<std::size_t>(b) + 1];
    for (int b = 0; b < bands; ++b) out.starts[static_cast<std::size_t>(b) + 1] += out.starts[static_cast<std::size_t>(b)];
    out.copies.resize(static_cast<std::size_t>(out.starts.back()));
    // Counted again as they are placed, so each band keeps the x order.
    std::vector<int>& next = out.starts;
    for (const CopyCorner& c : by_x)
        if (crossed_bands(c.y, source_height, target_height, first, last))
            for (int b = first; b <= last; ++b) out.copies[static_cast<std::size_t>(next[static_cast<std::size_t>(b)]++)] = c;
    for (int b = bands; b > 0; --b) next[static_cast<std::size_t>(b)] = next[static_cast<std::size_t>(b) - 1];
    next[0] = 0;
}

namespace {

using Piece = RowPiece;

struct CopySpan {
    const CopyCorner *begin, *end;
};

// The copies that can cross target row y.
CopySpan band_of(const CopyBands& bands, int y) {
    std::size_t b = static_cast<std::size_t>(y / copy_band_rows);
    const CopyCorner* all = bands.copies.data();
    return {all + bands.starts[b], all + bands.starts[b + 1]};
}

// Few pieces, mostly in order already, since the copies go from left to
// right: an insertion sort. Returns n.
int order_by_begin(Piece* out, int n) {
    for (int i = 1; i < n; ++i)
        for (int k = i; k > 0 && out[k - 1].begin > out[k].begin; --k) std::swap(out[k - 1], out[k]);
    return n;
}

int row_pieces(const CopyBands& copies, const PixelBuffer& source, const std::vector<KeptRuns>& kept,
               int target_width, int y, Piece* out) {
    int n = 0;
    CopySpan crossing = band_of(copies, y);
    for (const CopyCorner* at = crossing.begin; at != crossing.end; ++at) {
        const CopyCorner& c = *at;
        int sy = y - c.y;
        if (sy < 0 || sy >= source.height) continue;
        const std::uint32_t* row = source.row(sy);
        const KeptRuns& runs = kept[static_cast<std::size_t>(sy)];
        for (int k = 0; k < runs.count; ++k) {
            int begin = std::max(c.x + runs.runs[k].begin, 0);
            int end = std::min(c.x + runs.runs[k].end, target_width);
            if (begin < end) out[n++] = {begin, end, row + (begin - c.x)};
        }
    }
    return order_by_begin(out, n);
}

// The pieces of a last-level row y through the middle level, which is
// never written: a pixel of the middle is the OR of the copies of the
// level below that reach it, kept where the middle's mask keeps it, so a
// piece is a kept run of a row below, cut to a kept run of the middle's
// row that it lands in, and carried on by the copy of the middle.
struct ThroughMiddle {
    const CopyBands* inner;  // the level below into the middle
    const CopyBands* outer;  // the middle into the last level
    const std::vector<KeptRuns>* middle_kept;
    int middle_height;
};

int pieces_through_middle(const ThroughMiddle& m, const PixelBuffer& source, const std::vector<KeptRuns>& kept,
                          int target_width, int y, Piece* out) {
    int n = 0;
    CopySpan outer = band_of(*m.outer, y);
    for (const CopyCorner* o_at = outer.begin; o_at != outer.end; ++o_at) {
        const CopyCorner& o = *o_at;
        int my = y - o.y;
        if (my < 0 || my >= m.middle_height) continue;
        const KeptRuns& middle = (*m.middle_kept)[static_cast<std::size_t>(my)];
        if (middle.count == 0) continue;
        CopySpan inner = band_of(*m.inner, my);
        for (const CopyCorner* c_at = inner.begin; c_at != inner.end; ++c_at) {
            const CopyCorner& c = *c_at;
            int sy = my - c.y;
            if (sy < 0 || sy >= source.height) continue;
            const std::uint32_t* row = source.row(sy);
            const KeptRuns& runs = kept[static_cast<std::size_t>(sy)];
            for (int k = 0; k < runs.count; ++k)
                for (int j = 0; j < middle.count; ++j) {
                    int begin = std::max(c.x + runs.runs[k].begin, middle.runs[j].begin);
                    int end = std::min(c.x + runs.runs[k].end, middle.runs[j].end);
                    begin = std::max(begin + o.x, 0);
                    end = std::min(end + o.x, target_width);
                    if (begin < end) out[n++] = {begin, end, row + (begin - o.x - c.x)};
                }
        }
    }
    return order_by_begin(out, n);
}

void compose_rows(const CopyBands& copies, const PixelBuffer& source,
                  const std::vector<KeptRuns>& kept, PixelBuffer& target, int row_begin, int row_end,
                  Piece* pieces, bool streamed, const ThroughMiddle* middle) {
    for (int y = row_begin; y < row_end; ++y) {
        int n = middle ? pieces_through_middle(*middle, source, kept, target.width, y, pieces)
                       : row_pieces(copies, source, kept, target.width, y, pieces);
        if (streamed) stream_pieces(target.row(y), target.width, pieces, n);
        else write_row(target.row(y), target.width, pieces, n);
    }
    if (streamed) end_streaming();
}

void find_kept_runs(const std::array<PixelPoint, mask_points_number>& mask, int width,
                    std::vector<KeptRuns>& kept, int row_begin, int row_end) {
    for (int y = row_begin; y < row_end; ++y) {
        KeptRuns& k = kept[static_cast<std::size_t>(y)];
        k.count = kept_row_runs(mask.data(), y, width, k.runs);
    }
}

// A run of the pool: rows of one level, taken by bands by whichever part
// is free. Where the next level is the middle one, which is never written,
// its kept runs are found in the same run, once the level's bands are all
// taken: they depend on its mask alone, and the level after reads them.
struct LevelRun {
    const StagesLayout* layout;
    PooledLevels* levels;
    LevelRowsHook fill_cell, take_last;
    int level;
    RowBands* rows;
    RowBands* middle_rows;  // null where the next level is written
};

// Rows of level k in a band; the next level's copies read them only in
// the next run.
void compose_level_rows(const LevelRun& r, int part, RowRange rows) {
    std::vector<PixelBuffer>& levels = r.levels->levels;
    int k = r.level, last = static_cast<int>(levels.size()) - 1;
    PixelBuffer& level = levels[static_cast<std::size_t>(k)];
    if (k == 0) {
        if (r.fill_cell.call) r.fill_cell.call(r.fill_cell.data, level, rows.begin, rows.end);
    } else {
        // The last level comes from the one below the middle where the
        // middle is skipped.
        bool through = r.levels->skips_middle && k == last;
        int from = through ? k - 2 : k - 1;
        const std::vector<CopyBands>& copies = r.levels->bands;
        ThroughMiddle middle{};
        if (through)
            middle = {&copies[static_cast<std::size_t>(k - 2)], &copies[static_cast<std::size_t>(k - 1)],
                      &r.levels->kept[static_cast<std::size_t>(k - 1)], r.levels->middle_height};
        compose_rows(copies[static_cast<std::size_t>(k - 1)], levels[static_cast<std::size_t>(from)],
                     r.levels->kept[static_cast<std::size_t>(from)], level, rows.begin, rows.end,
                     r.levels->pieces.data() + r.levels->pieces_per_part * static_cast<std::size_t>(part),
                     k == last && r.levels->stream_last, through ? &middle : nullptr);
    }
    if (k < last)
        find_kept_runs(r.layout->masks[static_cast<std::size_t>(k)], level.width,
                       r.levels->kept[static_cast<std::size_t>(k)], rows.begin, rows.end);
    else if (r.take_last.call)
        r.take_last.call(r.take_last.data, level, rows.begin, rows.end);
}

void compose_level_part(void* data, int part, int) {
    const LevelRun& r = *static_cast<const LevelRun*>(data);
    RowRange rows{};
    while (r.rows->take(rows)) compose_level_rows(r, part, rows);
    if (!r.middle_rows) return;
    std::size_t middle = r.levels->levels.size() - 2;
    while (r.middle_rows->take(rows))
        find_kept_runs(r.layout->masks[middle], r.levels->middle_width, r.levels->kept[middle], rows.begin,
                       rows.end);
}

}  // namespace

void compose_levels_pooled(WorkerPool& pool, const StagesLayout& layout, PooledLevels& levels,
                           LevelRowsHook fill_cell, LevelRowsHook take_last) {
    for (std::size_t k = 0; k < levels.copies_by_x.size(); ++k) {
        std::vector<CopyCorner>& copies = levels.copies_by_x[k];
        copies.assign(layout.copies[k].begin(), layout.copies[k].end());
        band_copies(copies, levels.heights[k], levels.heights[k + 1], levels.bands[k]);
    }
    int last = static_cast<int>(levels.levels.size()) - 1;
    for (int k = 0; k <= last; ++k) {
        if (levels.skips_middle && k == last - 1) continue;
        RowBands rows(levels.levels[static_cast<std::size_t>(k)].height, level_band_rows);
        RowBands middle_rows(levels.middle_height, level_band_rows);
        bool before_middle = levels.skips_middle && k == last - 2;
        LevelRun run{&layout, &levels, fill_cell, take_last, k, &rows, before_middle ? &middle_rows : nullptr};
        pool.run(compose_level_part, &run);
    }
}
