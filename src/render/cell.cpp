#include "render/cell.h"

#include <algorithm>
#include <limits>

#include "render/circles.h"
#include "render/thin_lines.h"
#include "render/wide_lines.h"

void render_line(const DrawTarget& target, const ImageSegment& s, int width, std::uint32_t value) {
    if (width == 0)
        draw_thin_line(target, s.from.x, s.from.y, s.to.x, s.to.y, value);
    else
        draw_wide_line(target, s.from.x, s.from.y, s.to.x, s.to.y, width, value);
}

namespace {

// Rows [first, last] of the plane that hold every pixel an image may draw.
// Rows outside 16 bits wrap round onto any row: such an image may draw in
// all of them.
// Without a branch of its own: whether an image misses the band is as good
// as random from one image to the next.
bool may_touch(long top, long bottom, long first, long last) {
    bool wraps = (top < std::numeric_limits<std::int16_t>::min()) | (bottom > std::numeric_limits<std::int16_t>::max());
    return wraps | ((top <= last) & (bottom >= first));
}

// A line reaches across by at most half its width, and a wide line's rows
// are rounded out by a row or two more.
long line_reach(int width) { return width == 0 ? 0 : width / 2 + 3; }

}  // namespace

void render_cell_rows(const Elements& e, const ElementsLayout& layout, const CellInk& ink, const DrawTarget& target) {
    fill_rows(target.buffer, ink.background, target.row_begin, target.row_end);
    long first = target.first_row(), last = target.end_row() - 1;
    std::size_t n = std::max(e.lines.size(), e.circles.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (i < e.lines.size()) {
            long reach = line_reach(e.lines[i].width);
            for (const ImageSegment* s = &layout.segments[6 * i]; s != &layout.segments[6 * i] + 6; ++s)
                if (may_touch(std::min(s->from.y, s->to.y) - reach, std::max(s->from.y, s->to.y) + reach, first, last))
                    render_line(target, *s, e.lines[i].width, ink.lines[i]);
        }
        if (i < e.circles.size()) {
            int d = e.circles[i].diameter;
            for (const PixelPosition* c = &layout.boxes[6 * i]; c != &layout.boxes[6 * i] + 6; ++c)
                if (may_touch(c->y, long(c->y) + d, first, last)) fill_circle(target, c->x, c->y, d, ink.circles[i]);
        }
    }
}

// One band a thread: more would balance the threads a little better, and
// each costs every image that crosses it its setting up again (two a
// thread cost an eighth more CPU a frame of 20,000 elements for a frame
// rate no higher). A thread woken late finds its band taken by the first
// one free.
void share_cell_bands(int rows, int threads, CellBands& out) {
    threads = std::max(threads, 1);
    out.rows = rows;
    out.band_rows = std::max((rows + threads - 1) / threads, 1);
    out.whole = true;
    std::size_t bands = static_cast<std::size_t>((rows + out.band_rows - 1) / out.band_rows);
    if (out.claimed.size() != bands) out.claimed = std::vector<std::atomic<bool>>(bands);
    for (std::atomic<bool>& c : out.claimed) c.store(false, std::memory_order_relaxed);
}

void render_unclaimed_bands(const Elements& e, const ElementsLayout& layout, const CellInk& ink, CellBands& bands,
                            const DrawTarget& target) {
    if (!bands.whole || bands.rows != target.buffer.height) return render_cell_rows(e, layout, ink, target);
    for (int b = target.row_begin / bands.band_rows; b * bands.band_rows < target.row_end; ++b) {
        if (bands.claimed[static_cast<std::size_t>(b)].exchange(true, std::memory_order_relaxed)) continue;
        int from = b * bands.band_rows, to = std::min(from + bands.band_rows, bands.rows);
        render_cell_rows(e, layout, ink, DrawTarget{target.buffer, from, to, target.left, target.top});
    }
}
