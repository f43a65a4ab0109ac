// Where Present paces the frames, its completions are the pacing: a frame's
// requests go out without waiting for a reply, so that on a slow network a
// round trip a frame does not cap the rate. The program's own start-up and
// frame step run in a child on a private Xvfb, every request they send
// recorded, and the round trips (the GetInputFocus of XSync) counted.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/child_frames.h"
#include "support/request_stream.h"
#include "support/xvfb.h"

#include <X11/Xlib.h>

namespace {

constexpr unsigned seed = 20261219;
constexpr int frames = 120;
constexpr unsigned char get_input_focus = 43;

std::int32_t round_trips(const RequestStream& stream, Display*) {
    std::int32_t count = 0;
    for (RequestSpan span : split_requests(stream.bytes))
        count += stream.bytes[static_cast<std::size_t>(span.offset)] == get_input_focus;
    return count;
}

}  // namespace

// The readout's milliseconds are measured once a second; the first frame
// is checked with two.
TEST(RoundTrips, PresentedFramesWaitForNoReply) {
    const std::vector<std::vector<std::string>> runs = {
        {"-compose", "ring"},
        {"-compose", "ring", "-fps"},
        {"-compose", "server", "-fps", "-max-fps", "30"},
        {"-compose", "client", "-fps"},
    };
    for (const std::vector<std::string>& args : runs) {
        std::string name;
        for (const std::string& a : args) name += a + " ";
        SCOPED_TRACE(name);
        XvfbServer server(640, 480);
        std::vector<std::string> with = args;
        with.insert(with.end(), {"-geometry", "320x240+0+0"});
        std::optional<std::int32_t> count = figure_of_frames(server.name(), with, seed, frames, round_trips);
        ASSERT_TRUE(count);
        EXPECT_LE(*count, 8) << "round trips in " << frames << " frames";
    }
}
