/*
 * Reads an RGB PNG through libpng's simplified API and packs each pixel into one number.
 */
#include "support/png_pixels.h"

#include <png.h>

#include <cstdio>
#include <vector>

std::optional<Pixels> read_png(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
    if (image.format != PNG_FORMAT_RGB) {
        // Beginning the read has allocated libpng's state, which must be freed when leaving early;
        // png_image_finish_read frees it itself.
        png_image_free(&image);
        return std::nullopt;
    }
    std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return std::nullopt;
    Pixels p;
    p.width = static_cast<int>(image.width);
    p.height = static_cast<int>(image.height);
    // Three bytes make a pixel: 0x12, 0x34, 0x56 become 0x123456.
    for (std::size_t k = 0; k + 2 < bytes.size(); k += 3)
        p.values.push_back(static_cast<unsigned long>(bytes[k]) << 16 | static_cast<unsigned long>(bytes[k + 1]) << 8 |
                           bytes[k + 2]);
    return p;
}
