// The client composer draws the cell itself: a client frame sends what
// showing it needs and nothing of the cell, neither the elements' drawing
// nor a read-back of it, every request of the frames recorded in a child.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/child_frames.h"
#include "support/request_stream.h"
#include "support/xvfb.h"

#include <X11/Xlib.h>

namespace {

constexpr int frames = 60;
constexpr unsigned char poly_segment = 66, poly_fill_arc = 71, shm_get_image = 4;

// The frames' requests that draw or read back a cell.
std::int32_t cell_requests(const RequestStream& stream, Display* d) {
    int shm = 0, event = 0, error = 0;
    XQueryExtension(d, "MIT-SHM", &shm, &event, &error);
    std::int32_t count = 0;
    for (RequestSpan span : split_requests(stream.bytes)) {
        const unsigned char* r = &stream.bytes[static_cast<std::size_t>(span.offset)];
        count += r[0] == poly_segment || r[0] == poly_fill_arc || (r[0] == shm && r[1] == shm_get_image);
    }
    return count;
}

}  // namespace

TEST(ClientCell, FramesSendNoDrawingOfTheCellAndNoReadBack) {
    for (std::vector<std::string> args : {std::vector<std::string>{"-compose", "client", "-novsync"},
                                          std::vector<std::string>{"-compose", "client", "-fps"}}) {
        SCOPED_TRACE(args.back());
        XvfbServer server(640, 480);
        args.insert(args.end(), {"-geometry", "320x240+0+0", "-line-thickness", "9"});
        std::optional<std::int32_t> count = figure_of_frames(server.name(), args, 20260101, frames, cell_requests);
        ASSERT_TRUE(count);
        EXPECT_EQ(*count, 0) << "requests for the cell in " << frames << " frames";
    }
}
