// Where the pictures go on a screen of several monitors: each monitor gets a
// kaleidoscope of its own, centred on it, in the part of the drawing area it
// covers; monitors of one size share one composed frame, so the areas name
// the distinct sizes they are drawn from. One area, the whole drawing area,
// where there is one monitor, where pictures span the screen, or where the
// window is not the screen's (only the root and the desktop window follow
// the monitors).
#pragma once

#include <vector>

struct MonitorRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool primary = false;
    bool operator==(const MonitorRect&) const = default;
};

struct PictureSize {
    int width = 0, height = 0;
    bool operator==(const PictureSize&) const = default;
};

struct PictureArea {
    int x = 0, y = 0;  // in the drawing area
    int size_index = 0;  // into MonitorLayout::sizes
    bool primary = false;
    bool operator==(const PictureArea&) const = default;
};

struct MonitorLayout {
    std::vector<PictureSize> sizes;  // distinct, in the order first met
    std::vector<PictureArea> areas;  // one per monitor, in the monitors' order
    bool operator==(const MonitorLayout&) const = default;
    // More than one picture: the frame is gathered from the areas.
    bool several() const { return areas.size() > 1; }
};

// The layout for a drawing area of width x height. `follows_monitors` is
// whether the window is the screen's (the root or a desktop window) and
// `each` whether -monitors asks for one picture per monitor. A monitor is
// cut to the drawing area; one that lies outside it, or holds another
// monitor whole (a monitor standing for the whole screen beside the ones it
// is made of), draws nothing of its own.
MonitorLayout lay_out_monitors(int width, int height, const std::vector<MonitorRect>& monitors,
                               bool follows_monitors, bool each);
