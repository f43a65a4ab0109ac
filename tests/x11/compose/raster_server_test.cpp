// The frame composed in client memory against the same frame composed by a
// private Xvfb: the mask's scan conversion and whole compositions must agree
// pixel for pixel.
#include <gtest/gtest.h>

#include "geometry/raster.h"
#include "support/xvfb.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The stages' layout at an angle, as a frame makes it.
void lay_out(const TilingPlan& plan, int angle, StagesLayout& layout) {
    Vec2 u0;
    unit_vector(angle, &u0);
    lay_out_stages(plan, u0, layout);
}

// The first two values are the middle index of the next two: at scale 80 the level is 163 pixels
// each way, 0 to 162, and 81 is its middle. Scales 320 and 1280 give 643 and 2563.
LevelShape cell_shape(int scale) { return {scale + 1, scale + 1, 2 * scale + 3, 2 * scale + 3, scale}; }

PixelBuffer read_back(Display* dpy, Drawable d, int w, int h) {
    PixelBuffer buffer;
    buffer.resize(w, h);
    XImage* image = XGetImage(dpy, d, 0, 0, w, h, AllPlanes, ZPixmap);
    if (!image) return buffer;
    // Bits above the depth are padding whose value carries no colour, so they are cleared before
    // comparing; depth 24 gives 0xffffff. Depth 32 is a case of its own because shifting a 32-bit
    // one by 32 is undefined.
    std::uint32_t depth_mask = image->depth >= 32 ? ~0u : (1u << image->depth) - 1;
    // Rows in this layout can be copied whole as 32-bit words on a little-endian host. Other
    // formats go through XGetPixel, which sorts out the byte order and pixel width itself, one
    // call a pixel.
    bool plain = image->bits_per_pixel == 32 && image->byte_order == LSBFirst;
    for (int y = 0; y < h; ++y) {
        std::uint32_t* row = buffer.row(y);
        if (plain) {
            // The source steps by bytes_per_line, which may be more than the 4 * w bytes of
            // pixels.
            std::memcpy(row, image->data + static_cast<std::size_t>(y) * image->bytes_per_line, 4u * w);
            for (int x = 0; x < w; ++x) row[x] &= depth_mask;
        } else {
            for (int x = 0; x < w; ++x) row[x] = static_cast<std::uint32_t>(XGetPixel(image, x, y));
        }
    }
    XDestroyImage(image);
    return buffer;
}

std::size_t differing(const PixelBuffer& a, const PixelBuffer& b) {
    // Buffers of unequal shape count as wholly different, so a wrong size fails the comparison
    // instead of being indexed past an end.
    if (a.width != b.width || a.height != b.height) return a.pixels.size() + b.pixels.size();
    std::size_t count = 0;
    for (std::size_t k = 0; k < a.pixels.size(); ++k) count += a.pixels[k] != b.pixels[k];
    return count;
}

// Pixels [from, to) of a one-bit image row.
void set_bits(std::vector<unsigned char>& row, int from, int to, bool lsb) {
    auto bit = [lsb](int x) { return static_cast<unsigned char>(lsb ? 1u << (x % 8) : 0x80u >> (x % 8)); };
    // The two loops set single pixels until both ends lie on byte boundaries, then memset fills
    // the bytes between. For [5, 19) they set 5 to 7 and 18 down to 16, leaving byte 1. A span
    // within one byte is used up by the loops, and an empty or reversed range sets nothing. Bits
    // are OR-ed in, so the row must start cleared, and from must not be negative.
    for (; from < to && from % 8; ++from) row[from / 8] |= bit(from);
    for (; to > from && to % 8; --to) row[(to - 1) / 8] |= bit(to - 1);
    if (from < to) std::memset(row.data() + from / 8, 0xff, (to - from) / 8);
}

}  // namespace

TEST(Raster, MaskPolygonFillsAsTheServerFillsIt) {
    // Scan conversion does not depend on depth; one-bit pixmaps keep the
    // read-back small. Each server row is compared with the row the spans
    // give, bit for bit.
    XvfbServer server(64, 64);
    Display* dpy = server.connection();
    Window root = DefaultRootWindow(dpy);
    for (int scale : {80, 320, 1280}) {
        LevelShape level = cell_shape(scale);
        Pixmap pixmap = XCreatePixmap(dpy, root, level.w, level.h, 1);
        // Made on the pixmap, not the root, because a GC serves only drawables of its own depth,
        // here 1.
        GC gc = XCreateGC(dpy, pixmap, 0, nullptr);
        XSetFillRule(dpy, gc, EvenOddRule);
        std::vector<unsigned char> expected;
        std::size_t wrong_pixels = 0;
        int wrong_angles = 0;
        for (int angle = 0; angle < full_turn; angle += 128) {
            Vec2 u;
            unit_vector(angle, &u);
            PixelPoint polygon[mask_points_number];
            mask_polygon(level, u, polygon);
            XPoint points[mask_points_number];
            for (int k = 0; k < mask_points_number; ++k) points[k] = {polygon[k].x, polygon[k].y};
            // The pixmap is reused for each angle and its first contents are undefined, so it is
            // wiped to 0 before the polygon is filled with 1.
            XSetForeground(dpy, gc, 0);
            XFillRectangle(dpy, pixmap, gc, 0, 0, level.w, level.h);
            XSetForeground(dpy, gc, 1);
            XFillPolygon(dpy, pixmap, gc, points, mask_points_number, Complex, CoordModeOrigin);
            XImage* image = XGetImage(dpy, pixmap, 0, 0, level.w, level.h, 1, ZPixmap);
            ASSERT_NE(image, nullptr);
            ASSERT_EQ(image->bits_per_pixel, 1);
            ASSERT_EQ(image->bitmap_bit_order, image->byte_order);  // then bytes run left to right
            bool lsb = image->bitmap_bit_order == LSBFirst;
            int whole_bytes = level.w / 8, tail_bits = level.w % 8;
            // Covers the pixels after the last whole byte. A width of 163 is 20 bytes and 3 bits,
            // so the mask is 0x07 with the lowest bit first and 0xe0 otherwise. Bits beyond the
            // width are row padding and must not be compared.
            auto tail_mask = static_cast<unsigned char>(lsb ? (1u << tail_bits) - 1 : 0xffu << (8 - tail_bits));
            std::size_t angle_wrong = 0;
            for (int y = 0; y < level.h; ++y) {
                expected.assign(image->bytes_per_line, 0);
                PixelSpan spans[mask_points_number / 2];
                // A row without spans leaves expected all zero, so anything the server filled
                // there counts as wrong. Spans are clipped to the level before their bits are set.
                int count = polygon_row_spans(polygon, mask_points_number, y, spans);
                for (int k = 0; k < count; ++k)
                    set_bits(expected, std::max(spans[k].begin, 0), std::min(spans[k].end, level.w), lsb);
                const unsigned char* got = reinterpret_cast<unsigned char*>(image->data) +
                                           static_cast<std::size_t>(y) * image->bytes_per_line;
                bool same = std::memcmp(got, expected.data(), whole_bytes) == 0 &&
                            (tail_bits == 0 || ((got[whole_bytes] ^ expected[whole_bytes]) & tail_mask) == 0);
                if (same) continue;
                // Only rows already known to differ are walked pixel by pixel, to count the wrong
                // pixels for the report.
                for (int x = 0; x < level.w; ++x) {
                    unsigned char bit = lsb ? 1u << (x % 8) : 0x80u >> (x % 8);
                    angle_wrong += ((got[x / 8] ^ expected[x / 8]) & bit) != 0;
                }
            }
            XDestroyImage(image);
            wrong_pixels += angle_wrong;
            wrong_angles += angle_wrong > 0;
        }
        // Checked once per scale, after all angles, so a failure gives totals rather than a
        // message for each row.
        EXPECT_EQ(wrong_pixels, 0u) << "scale " << scale << ", at " << wrong_angles << " angles";
        XFreeGC(dpy, gc);
        XFreePixmap(dpy, pixmap);
    }
}

TEST(Raster, ComposedFrameIsTheServersFrame) {
    XvfbServer server(64, 64);
    Display* dpy = server.connection();
    Window root = DefaultRootWindow(dpy);
    int depth = DefaultDepth(dpy, DefaultScreen(dpy));
    GC draw = XCreateGC(dpy, root, 0, nullptr);
    GC mask = XCreateGC(dpy, root, 0, nullptr);
    XSetFillRule(dpy, mask, EvenOddRule);
    // Masking paints 0, which OR leaves out: where one copy is masked, a neighbour's pixels come
    // through unchanged.
    XSetForeground(dpy, mask, 0);
    GC copy = XCreateGC(dpy, root, 0, nullptr);
    XSetFunction(dpy, copy, GXor);
    // Otherwise each XCopyArea would bring back an exposure event, and nothing here reads them.
    XSetGraphicsExposures(dpy, copy, False);
    struct Case {
        int width, height, size;
    };
    // The single plan, then stacked plans with 19 and with 7 last copies.
    for (Case c : {Case{400, 400, 80}, Case{1920, 1080, 20}, Case{400, 400, 5}}) {
        TilingPlan plan = compute_plan(c.width, c.height, c.size);
        std::vector<Pixmap> pixmaps;
        for (const LevelShape& level : plan.levels)
            pixmaps.push_back(XCreatePixmap(dpy, root, level.w, level.h, depth));
        const LevelShape& cell = plan.levels[0];
        // Seeding by the case's size repeats the same shapes on each run with the same C library,
        // so a failure can be reproduced.
        std::srand(c.size);
        StagesLayout layout;
        // Kept from angle to angle and not cleared here, so composing must not depend on what the
        // upper buffers held before.
        std::vector<PixelBuffer> levels(plan.levels.size());
        for (int angle : {0, 1920, 4999, 11520, 17283, -7001}) {
            SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " size " << c.size << " at " << angle);
            // A cell with rectangles, circles and triangles of many colours,
            // some beyond its edges; the upper levels cleared to 0.
            XSetForeground(dpy, draw, 0x204080);
            XFillRectangle(dpy, pixmaps[0], draw, 0, 0, cell.w, cell.h);
            for (int k = 0; k < 12; ++k) {
                XSetForeground(dpy, draw, std::rand() & 0xffffff);
                // Positions run from -4 to 3 beyond the far edge, so some shapes are cut by the
                // cell's border.
                int x = std::rand() % (cell.w + 8) - 4, y = std::rand() % (cell.h + 8) - 4;
                int d = 1 + std::rand() % (cell.w / 2 + 1);
                if (k % 3 == 0) XFillRectangle(dpy, pixmaps[0], draw, x, y, d, d / 2 + 1);
                if (k % 3 == 1) XFillArc(dpy, pixmaps[0], draw, x - d / 2, y - d / 2, d, d, 0, full_turn);
                if (k % 3 == 2) {
                    XPoint t[3] = {{static_cast<short>(x), static_cast<short>(y)},
                                   {static_cast<short>(x + d), static_cast<short>(y + d / 3)},
                                   {static_cast<short>(x + d / 4), static_cast<short>(y + d)}};
                    XFillPolygon(dpy, pixmaps[0], draw, t, 3, Convex, CoordModeOrigin);
                }
            }
            // The copies are OR-ed in, so pixels left from the previous angle would mix into this
            // frame.
            for (std::size_t i = 1; i < pixmaps.size(); ++i) {
                XSetForeground(dpy, draw, 0);
                XFillRectangle(dpy, pixmaps[i], draw, 0, 0, plan.levels[i].w, plan.levels[i].h);
            }
            // Must come before the stages: the first one masks pixmaps[0] in place, while
            // compose_upper_levels needs the cell as it was drawn.
            levels[0] = read_back(dpy, pixmaps[0], cell.w, cell.h);

            // Both sides take the same layout, so a difference comes from masking or copying, not
            // from where the copies were placed.
            lay_out(plan, angle, layout);
            // Each stage masks level i, then ORs its copies into level i + 1, which the next stage
            // masks in turn. The order matters: a level has to be complete before it is masked,
            // and masked before it is copied. The last level is only a destination and stays
            // unmasked.
            for (int i = 0; i < plan.stages_number; ++i) {
                XPoint points[mask_points_number];
                for (int k = 0; k < mask_points_number; ++k)
                    points[k] = {layout.masks[i][k].x, layout.masks[i][k].y};
                XFillPolygon(dpy, pixmaps[i], mask, points, mask_points_number, Complex, CoordModeOrigin);
                for (const CopyCorner& corner : layout.copies[i])
                    XCopyArea(dpy, pixmaps[i], pixmaps[i + 1], copy, 0, 0, plan.levels[i].w, plan.levels[i].h,
                              corner.x, corner.y);
            }
            const LevelShape& last = plan.levels.back();
            PixelBuffer served = read_back(dpy, pixmaps.back(), last.w, last.h);

            compose_upper_levels(plan, layout, levels);
            EXPECT_EQ(differing(levels.back(), served), 0u);
        }
        for (Pixmap p : pixmaps) XFreePixmap(dpy, p);
    }
    XFreeGC(dpy, draw);
    XFreeGC(dpy, mask);
    XFreeGC(dpy, copy);
}
