// Test support: the program's start-up and its frame steps run in a child
// process on a private server, as main() runs them but with the seed
// fixed and no animation file, every request of the frames recorded; the
// parent gets one figure the child makes of them.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/request_stream.h"

// What the child makes of the frames' requests, with its connection.
using RequestFigure = std::int32_t (*)(const RequestStream& stream, Display* display);

// `frames` frame steps, each seen through (until the frame presented is
// shown), once the window is mapped. Nothing where the child failed, and
// the test fails with its status.
std::optional<std::int32_t> figure_of_frames(const std::string& display_name, const std::vector<std::string>& args,
                                             unsigned seed, int frames, RequestFigure figure);
