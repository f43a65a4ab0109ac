#include "render/cell.h"

#include <algorithm>

#include "render/circles.h"
#include "render/thin_lines.h"
#include "render/wide_lines.h"

void render_line(const DrawTarget& target, const ImageSegment& s, int width, std::uint32_t value) {
    if (width == 0)
        draw_thin_line(target, s.from.x, s.from.y, s.to.x, s.to.y, value);
    else
        draw_wide_line(target, s.from.x, s.from.y, s.to.x, s.to.y, width, value);
}

void render_cell_rows(const Elements& e, const ElementsLayout& layout, const CellInk& ink, const DrawTarget& target) {
    fill_rows(target.buffer, ink.background, target.row_begin, target.row_end);
    std::size_t n = std::max(e.lines.size(), e.circles.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (i < e.lines.size())
            for (int k = 0; k < 6; ++k) render_line(target, layout.segments[6 * i + k], e.lines[i].width, ink.lines[i]);
        if (i < e.circles.size())
            for (int k = 0; k < 6; ++k) {
                const PixelPosition& c = layout.boxes[6 * i + k];
                fill_circle(target, c.x, c.y, e.circles[i].diameter, ink.circles[i]);
            }
    }
}
