/*
 * Converts between XImage memory and 32-bit buffer rows along two paths. Formats whose units are
 * 8, 16 or 32 bits in host order get a hook that handles a range of rows, and others get an empty
 * hook, which tells the caller to use the per-pixel functions.
 */
#include "x11/compose/pixel_formats.h"

#include <X11/Xutil.h>

#include <bit>
#include <cstddef>
#include <cstdint>

namespace {

constexpr int host_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;

// The bits of a unit that the depth uses: the rest are not the pixel's.
std::uint32_t depth_mask(const XImage* image) {
    // Shifting a 32-bit value by 32 is undefined, hence the separate case. Depth 24 gives
    // 0x00ffffff, which drops the padding byte of a 32-bit unit.
    return image->depth >= 32 ? ~0u : (1u << image->depth) - 1;
}

template <typename Unit>
void widen_rows(const XImage* image, PixelBuffer& buffer, int row_begin, int row_end) {
    std::uint32_t mask = depth_mask(image);
    for (int y = row_begin; y < row_end; ++y) {
        // Rows are found by bytes_per_line, not by width, since an image row may end in padding.
        const Unit* from = reinterpret_cast<const Unit*>(image->data + static_cast<std::size_t>(y) * image->bytes_per_line);
        std::uint32_t* to = buffer.row(y);
        for (int x = 0; x < buffer.width; ++x) to[x] = from[x] & mask;
    }
}

template <typename Unit>
void narrow_rows(const PixelBuffer& buffer, XImage* image, int row_begin, int row_end) {
    for (int y = row_begin; y < row_end; ++y) {
        Unit* to = reinterpret_cast<Unit*>(image->data + static_cast<std::size_t>(y) * image->bytes_per_line);
        const std::uint32_t* from = buffer.row(y);
        // The cast keeps the low bits: 0x00012345 becomes 0x2345 in a 16-bit unit.
        for (int x = 0; x < buffer.width; ++x) to[x] = static_cast<Unit>(from[x]);
    }
}

// The hooks' calls: `image` is the XImage that the hook was made for.
template <typename Unit>
void widen_part(void* image, PixelBuffer& level, int row_begin, int row_end) {
    widen_rows<Unit>(static_cast<const XImage*>(image), level, row_begin, row_end);
}

template <typename Unit>
void narrow_part(void* image, PixelBuffer& level, int row_begin, int row_end) {
    narrow_rows<Unit>(level, static_cast<XImage*>(image), row_begin, row_end);
}

// The size of the units that a format stores in the program's own byte
// order, or 0.
int native_unit_bits(const XImage* image) {
    // One-byte units have no byte order, so they count as native whatever the image says. Packed
    // 24-bit pixels yield 0.
    bool native = image->byte_order == host_order || image->bits_per_pixel == 8;
    int bits = image->bits_per_pixel;
    return native && (bits == 32 || bits == 16 || bits == 8) ? bits : 0;
}

}  // namespace

LevelRowsHook widen_hook(XImage* image) {
    // The hook keeps the image pointer, so the image must outlive its use.
    switch (native_unit_bits(image)) {
    case 32: return {widen_part<std::uint32_t>, image};
    case 16: return {widen_part<std::uint16_t>, image};
    case 8: return {widen_part<std::uint8_t>, image};
    default: return {};
    }
}

LevelRowsHook narrow_hook(XImage* image) {
    switch (native_unit_bits(image)) {
    case 32: return {narrow_part<std::uint32_t>, image};
    case 16: return {narrow_part<std::uint16_t>, image};
    case 8: return {narrow_part<std::uint8_t>, image};
    default: return {};
    }
}

void image_to_buffer_by_pixel(XImage* image, PixelBuffer& buffer) {
    std::uint32_t mask = depth_mask(image);
    for (int y = 0; y < buffer.height; ++y)
        for (int x = 0; x < buffer.width; ++x)
            buffer.row(y)[x] = static_cast<std::uint32_t>(XGetPixel(image, x, y)) & mask;
}

void buffer_to_image_by_pixel(const PixelBuffer& buffer, XImage* image) {
    for (int y = 0; y < buffer.height; ++y)
        for (int x = 0; x < buffer.width; ++x) XPutPixel(image, x, y, buffer.row(y)[x]);
}

// The stride must be a whole number of 32-bit units for rows to be addressed as such.
bool in_place(const XImage* image) { return native_unit_bits(image) == 32 && image->bytes_per_line % 4 == 0; }
