// The screen's monitors and their refresh, read from RandR (or Xinerama):
// the monitors' areas, for a picture on each; the outputs' areas and their
// modes' rates, for the rate the window is paced at without Present
// (base/pacing picks the monitor that holds most of it); and the watch on
// RandR's notifications of their changes.
#pragma once

#include "x11/windows/surface.h"

double window_refresh_hz(const Surface& sf);

#include <vector>

#include "geometry/monitors.h"

// The screen's monitors: RandR's (1.5 and later), else Xinerama's screens;
// empty where neither lists any.
std::vector<MonitorRect> read_monitors(const Surface& sf);

// RandR's notifications on the root window (a monitor added, removed or
// resized, the screen resized) call `changed` with its data. Monitors that a
// client sets (xrandr --setmonitor) come and go without any notification, so
// where the pictures follow the monitors they are also read again once a
// second, and a list that differs from the last one read calls `changed` too.
struct MonitorWatch {
    int event_base = -1;  // RandR's; -1: not watched
    int look_fd = -1;     // the once-a-second timer; -1: not looking
    std::vector<MonitorRect> seen;  // the monitors as last read
    const Surface* surface = nullptr;
    void (*changed)(void* data) = nullptr;
    void* data = nullptr;
};
void watch_monitors(MonitorWatch& watch, const Surface& sf, bool look_again);
