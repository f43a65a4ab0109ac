/*
 * Holds a picture as XPM text and turns it into ARGB pixels at its own size or smaller. icon_argb
 * reads the header line, then the colour lines into a table indexed by key character, then the
 * rows into a full-size picture, which it returns as it is or averages down. Each stage relies on
 * the checks of the one before, and text that fails a check gives an empty result instead of a
 * partial picture. Nothing is kept between calls, so each call parses the text again.
 */
#include "x11/windows/icon_xpm.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// A small kaleidoscope: a red six-pointed star round a gold core, between
// its points magenta circles, framed by a gold and a green ring, on a
// purple honeycomb. Symmetric under both mirrors of the grid.
const char* const icon_xpm[64] = {
    "    48    48       15            1",
    ". c #00fc00",
    "# c #80cce8",
    "a c #a020f0",
    "b c #d8a0d8",
    "c c #f80000",
    "d c #f800f8",
    "e c #f820f0",
    "f c #f820f8",
    "g c #f8a400",
    "h c #f8c0c8",
    "i c #f8c0f8",
    "j c #f8cce8",
    "k c #f8d400",
    "l c #f8e0f8",
    "m c #f8fc00",
    "ddaaaaaaakkkaaaaaaddddddddddddaaaaaakkkaaaaaaadd",
    "addaaaaaakkaaaaaaa............aaaaaaakkaaaaaadda",
    "addaaaaaaaaaaaa........##........aaaaaaaaaaaadda",
    "aaddaaaaaaaaa.......kkk##kkk.......aaaaaaaaaddaa",
    "aaaddaaaaaa.....kkkkkkkllkkkkkkk.....aaaaaaddaaa",
    "aaaddaaaaa....kkkkkkkahcchakkkkkkk....aaaaaddaaa",
    "aaaaddaaa....kkkkaaaaaccccaaaaakkkk....aaaddaaaa",
    "aaaadddd...kkkkaaaaaahcccchaaaaaakkkk...ddddaaaa",
    "aaaaddd...kkkkeeeeaaaccccccaaaeeeekkkk...dddaaaa",
    "aaaadd...kkkaediddeahcccccchaeddideakkk...ddaaaa",
    "aaadd...kkkaaeddfdehcccccccchedfddeaakkk...ddaaa",
    "aaad...kkkaaaeddddehccccccccheddddeaaakkk...daaa",
    "aadd...kkaaaaaeeeehccccccccccheeeeaaaaakk...ddaa",
    "add..#hhhhhhhhhhhbccccccccccccbhhhhhhhhhhh#..dda",
    "add..khlcccccccccccccccccccccccccccccccclhk..dda",
    "dd...kkcccccccccccccccccccccccccccccccccckk...dd",
    "dd..kkkhcccccccccccccccccccccccccccccccchkkk..dd",
    "ad..kkaahcccccccccccccccccccccccccccccchaakk..da",
    "a...kkaahcccccccccccjggggggjccccccccccchaakk...a",
    "a...kkaaahcccccccccggggggggggccccccccchaaakk...a",
    "a..kkkaaaacccccccccggkkkkkkggcccccccccaaaakkk..a",
    "a..kkaaeeehcccccccgggkkkkkkgggcccccccheeeaakk..a",
    "a..kkaedddehccccccggkkkkkkkkggcccccchedddeakk..a",
    "a..kkedifdebcccccjgkkkkmmkkkkgjcccccbedfidekk..a",
    "a..kkedifdebcccccjgkkkkmmkkkkgjcccccbedfidekk..a",
    "a..kkaedddehccccccggkkkkkkkkggcccccchedddeakk..a",
    "a..kkaaeeehcccccccgggkkkkkkgggcccccccheeeaakk..a",
    "a..kkkaaaacccccccccggkkkkkkggcccccccccaaaakkk..a",
    "a...kkaaahcccccccccggggggggggccccccccchaaakk...a",
    "a...kkaahcccccccccccjggggggjccccccccccchaakk...a",
    "ad..kkaahcccccccccccccccccccccccccccccchaakk..da",
    "dd..kkkhcccccccccccccccccccccccccccccccchkkk..dd",
    "dd...kkcccccccccccccccccccccccccccccccccckk...dd",
    "add..khlcccccccccccccccccccccccccccccccclhk..dda",
    "add..#hhhhhhhhhhhbccccccccccccbhhhhhhhhhhh#..dda",
    "aadd...kkaaaaaeeeehccccccccccheeeeaaaaakk...ddaa",
    "aaad...kkkaaaeddddehccccccccheddddeaaakkk...daaa",
    "aaadd...kkkaaeddfdehcccccccchedfddeaakkk...ddaaa",
    "aaaadd...kkkaediddeahcccccchaeddideakkk...ddaaaa",
    "aaaaddd...kkkkeeeeaaaccccccaaaeeeekkkk...dddaaaa",
    "aaaadddd...kkkkaaaaaahcccchaaaaaakkkk...ddddaaaa",
    "aaaaddaaa....kkkkaaaaaccccaaaaakkkk....aaaddaaaa",
    "aaaddaaaaa....kkkkkkkahcchakkkkkkk....aaaaaddaaa",
    "aaaddaaaaaa.....kkkkkkkllkkkkkkk.....aaaaaaddaaa",
    "aaddaaaaaaaaa.......kkk##kkk.......aaaaaaaaaddaa",
    "addaaaaaaaaaaaa........##........aaaaaaaaaaaadda",
    "addaaaaaakkaaaaaaa............aaaaaaakkaaaaaadda",
    "ddaaaaaaakkkaaaaaaddddddddddddaaaaaakkkaaaaaaadd",
};

std::vector<std::uint32_t> icon_argb(int size) {
    int width = 0, height = 0, colours = 0, per_pixel = 0;
    // The header must account for the whole array: here 1 + 15 + 48 = 64 lines. That keeps the
    // indexing of colour lines and rows below inside icon_xpm, so a colour or row added to the
    // picture needs the header and the array's length changed with it.
    if (std::sscanf(icon_xpm[0], "%d %d %d %d", &width, &height, &colours, &per_pixel) != 4 || per_pixel != 1 ||
        width <= 0 || width != height || colours <= 0 ||
        1 + colours + height != static_cast<int>(sizeof icon_xpm / sizeof icon_xpm[0]) || size < 1 || size > width)
        return {};
    // "k c #rrggbb", or "k c None" for a transparent pixel.
    std::uint32_t colour_of[256] = {};
    // Tells a key defined as None, whose colour is 0, from a key that no colour line defines.
    bool known[256] = {};
    for (int i = 1; i <= colours; ++i) {
        const char* line = icon_xpm[i];
        // Unsigned, so that a character above 127 cannot become a negative index.
        const auto key = static_cast<unsigned char>(line[0]);
        unsigned r, g, b;
        // A colour line is exactly 11 characters: the key, " c #" and six digits. The length is
        // tested because %2x would also accept a single digit.
        if (std::strlen(line) >= 5 && std::strcmp(line + 1, " c None") == 0)
            colour_of[key] = 0;
        else if (std::strlen(line) == 11 && std::sscanf(line + 1, " c #%2x%2x%2x", &r, &g, &b) == 3)
            colour_of[key] = 0xff000000u | (r << 16) | (g << 8) | b;
        else
            return {};
        known[key] = true;
    }
    std::vector<std::uint32_t> source(static_cast<std::size_t>(width) * width);
    for (int y = 0; y < width; ++y) {
        const char* row = icon_xpm[1 + colours + y];
        // Checked before the row is read, so that row[x] stays within the string.
        if (static_cast<int>(std::strlen(row)) != width) return {};
        for (int x = 0; x < width; ++x) {
            const auto key = static_cast<unsigned char>(row[x]);
            if (!known[key]) return {};
            source[static_cast<std::size_t>(y) * width + x] = colour_of[key];
        }
    }
    // From here on size is smaller than width, so a made pixel spans more than one source pixel.
    if (size == width) return source;

    // In units of 1 / (width * size) of the icon's side, a source pixel spans
    // size units and a pixel made here spans width: whole overlaps only.
    auto overlap = [&](int made, int from) {
        // With width 48 and size 32, made pixel 1 spans 48 to 96. Source pixel 1 spans 32 to 64
        // and overlaps it by 16, source pixel 2 spans 64 to 96 and overlaps it by 32; together
        // they fill the 48 units.
        const int low = std::max(made * width, from * size), high = std::min((made + 1) * width, (from + 1) * size);
        return std::max(0, high - low);
    };
    std::vector<std::uint32_t> made(static_cast<std::size_t>(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            std::uint64_t alpha = 0, channel[3] = {};
            // Starts at the source row holding the made pixel's top edge and stops at the first
            // row that begins at or below its bottom edge. With size 32 and y = 1 that is 48 / 32
            // = 1, then row 2, as 3 * 32 is no longer below 96. Columns go the same way.
            for (int sy = y * width / size; sy < width && sy * size < (y + 1) * width; ++sy)
                for (int sx = x * width / size; sx < width && sx * size < (x + 1) * width; ++sx) {
                    // The shared area of the two pixels. At size 16 a made pixel covers 3 x 3
                    // source pixels of weight 16 * 16 = 256 each, 2304 in all.
                    const std::uint64_t weight = static_cast<std::uint64_t>(overlap(x, sx)) * overlap(y, sy);
                    const std::uint32_t pixel = source[static_cast<std::size_t>(sy) * width + sx];
                    // Opacity enters the weight of the colour too, so a transparent pixel's zero
                    // colour does not darken the edges.
                    const std::uint64_t a = weight * (pixel >> 24);
                    alpha += a;
                    for (int c = 0; c < 3; ++c) channel[c] += a * ((pixel >> (16 - 8 * c)) & 0xff);
                }
            // The weights of one made pixel add up to width * width, so this divisor gives the
            // mean opacity; adding half of it rounds to nearest. Half covered by opaque pixels:
            // (1152 * 255 + 1152) / 2304 = 128.
            const std::uint64_t area = static_cast<std::uint64_t>(width) * width;
            std::uint32_t argb = static_cast<std::uint32_t>((alpha + area / 2) / area) << 24;
            // Colours are divided by the summed opacity, not by the area, so they come out
            // unmultiplied by alpha. Where all the covered pixels are transparent that sum is 0:
            // the division is skipped and the pixel stays 0.
            if (alpha > 0)
                for (int c = 0; c < 3; ++c)
                    argb |= static_cast<std::uint32_t>((channel[c] + alpha / 2) / alpha) << (16 - 8 * c);
            made[static_cast<std::size_t>(y) * size + x] = argb;
        }
    return made;
}
