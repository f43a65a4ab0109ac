/*
 * Filters the reported monitors in two passes, first cutting them to the drawing area, then
 * dropping repeats and those that hold another. The survivors become areas that index a list of
 * distinct sizes; with fewer than two left, the whole area is one picture.
 */
#include "geometry/monitors.h"

#include <algorithm>

static bool holds(const MonitorRect& outer, const MonitorRect& inner) {
    return outer.x <= inner.x && outer.y <= inner.y && outer.x + outer.width >= inner.x + inner.width &&
           outer.y + outer.height >= inner.y + inner.height;
}

// Cut to the drawing area; empty when nothing of it is inside.
static MonitorRect cut_to(const MonitorRect& m, int width, int height) {
    MonitorRect c = m;
    c.x = std::max(m.x, 0);
    c.y = std::max(m.y, 0);
    // Measured from the already clamped corner: x = -100 with width 300 becomes x = 0 with width
    // 200.
    c.width = std::min(m.x + m.width, width) - c.x;
    c.height = std::min(m.y + m.height, height) - c.y;
    // Both sides are zeroed together, so the caller can test the width alone.
    if (c.width <= 0 || c.height <= 0) c.width = c.height = 0;
    return c;
}

static std::vector<MonitorRect> own_monitors(int width, int height, const std::vector<MonitorRect>& monitors) {
    std::vector<MonitorRect> cut;
    for (const MonitorRect& m : monitors) {
        MonitorRect c = cut_to(m, width, height);
        if (c.width > 0) cut.push_back(c);
    }
    std::vector<MonitorRect> own;
    for (std::size_t i = 0; i < cut.size(); ++i) {
        bool aggregate = false, repeated = false;
        for (std::size_t j = 0; j < cut.size(); ++j) {
            if (i == j) continue;
            bool same = cut[i].x == cut[j].x && cut[i].y == cut[j].y && cut[i].width == cut[j].width &&
                        cut[i].height == cut[j].height;
            // Equal rectangles hold each other, so equality is tested first; otherwise mirrored
            // monitors would all be dropped. Only the first of them stays.
            if (same) repeated = repeated || j < i;
            else aggregate = aggregate || holds(cut[i], cut[j]);
        }
        if (!aggregate && !repeated) own.push_back(cut[i]);
    }
    return own;
}

static MonitorLayout whole_area(int width, int height) {
    return {{{width, height}}, {{0, 0, 0, true}}};
}

MonitorLayout lay_out_monitors(int width, int height, const std::vector<MonitorRect>& monitors,
                               bool follows_monitors, bool each) {
    if (!follows_monitors || !each) return whole_area(width, height);
    std::vector<MonitorRect> own = own_monitors(width, height, monitors);
    // A 3840x1080 rectangle beside its two 1920x1080 halves is dropped, leaving two areas that
    // share size index 0.
    if (own.size() < 2) return whole_area(width, height);
    MonitorLayout layout;
    for (const MonitorRect& m : own) {
        PictureSize size{m.width, m.height};
        auto at = std::find(layout.sizes.begin(), layout.sizes.end(), size);
        // Inserting can move the vector's storage, so the iterator is taken anew from the
        // insertion before the index is computed.
        if (at == layout.sizes.end()) at = layout.sizes.insert(layout.sizes.end(), size);
        layout.areas.push_back({m.x, m.y, static_cast<int>(at - layout.sizes.begin()), m.primary});
    }
    return layout;
}
