// Test support: a client's pixmaps told apart by their sizes, the level
// pixmaps of a tiling plan from the rest (the icon, what the toolkit made
// for itself). A count alone cannot tell them apart: frames presented at a
// refresh give the last level a spare, made the first time a frame is
// composed while the one before still waits in the server, and whether that
// has happened yet depends on how busy the machine is.
#pragma once

#include <gtest/gtest.h>
// After gtest: Xlib's None and Bool macros would break its headers.
#include <X11/Xlib.h>

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

// The sizes of pixmaps, each as often as one of that size is held.
using PixmapSizes = std::multiset<std::pair<int, int>>;

// The pixmaps held besides the levels of the plan for a drawing area of
// width x height and a cell of that size: its levels taken out, and with
// them the spare of its last level where there is one. None where one of
// the plan's levels is not held.
std::optional<PixmapSizes> pixmaps_besides_plan(const std::vector<std::pair<int, int>>& held, int width,
                                                int height, int size);

// "48x48 400x400 400x400" for a failure message.
std::string sizes_text(const std::vector<std::pair<int, int>>& sizes);

// Waits until the drawing area `canvas` has that size and its client holds
// the plan's levels for it with `others` besides and nothing more; a
// failure says what was held.
testing::AssertionResult wait_for_plan_pixmaps(Display* dpy, Window shell, Window canvas, int width, int height,
                                               int size, const PixmapSizes& others);
