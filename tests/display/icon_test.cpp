/*
 * Checks an XPM icon held as an array of text lines, without needing an X server. The array is one
 * header, then 15 colour lines, then 48 rows of pixels, and the constants below carry that layout
 * into the tests. Most tests compare the text itself, one passes it through libXpm, and the last
 * counts pixels to see that the colours keep their shares. A change to the icon's size or palette
 * must be made in the data, the constants and the expected tables together.
 */
#include "display/icon_xpm.h"

#include <gtest/gtest.h>
// After gtest: Xlib's None and Bool macros would break its headers.
#include <X11/xpm.h>

#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>

namespace {

constexpr int icon_size = 48;
constexpr int colour_count = 15;
constexpr int pixel_count = icon_size * icon_size;
constexpr std::size_t first_row = 1 + colour_count;

// Order matters, as each entry is compared with the colour line at the same place. The first
// character of an entry is the one that stands for the colour in the rows.
constexpr std::array<std::string_view, colour_count> expected_colours = {
    ". c #00fc00", "# c #80cce8", "a c #a020f0", "b c #d8a0d8", "c c #f80000",
    "d c #f800f8", "e c #f820f0", "f c #f820f8", "g c #f8a400", "h c #f8c0c8",
    "i c #f8c0f8", "j c #f8cce8", "k c #f8d400", "l c #f8e0f8", "m c #f8fc00",
};

// Each pixel character's share of the picture, in pixels.
std::map<char, int> pixel_counts() {
    std::map<char, int> counts;
    // A null row is passed over, which leaves the total short instead of crashing.
    for (std::size_t row = first_row; row < first_row + icon_size; ++row)
        for (const char* p = icon_xpm[row]; p != nullptr && *p != '\0'; ++p)
            ++counts[*p];
    return counts;
}

TEST(IconXpm, EveryLineIsPresent) {
    // 64 is 1 header + 15 colours + 48 rows.
    for (std::size_t i = 0; i < 64; ++i)
        EXPECT_NE(icon_xpm[i], nullptr) << "line " << i;
}

TEST(IconXpm, HeaderGivesSizeColoursAndOneCharacterPerPixel) {
    ASSERT_NE(icon_xpm[0], nullptr);
    // Compared as exact text, so the padding between the numbers counts as well.
    EXPECT_STREQ(icon_xpm[0], "    48    48       15            1");
}

// The XPM library reads the data the way the icon pixmap is made from it,
// without needing a display.
TEST(IconXpm, XpmLibraryAcceptsTheData) {
    XpmImage image;
    // libXpm takes the lines as char**, hence the cast.
    ASSERT_EQ(XpmCreateXpmImageFromData(const_cast<char**>(icon_xpm), &image, nullptr),
              XpmSuccess);
    EXPECT_EQ(image.width, static_cast<unsigned>(icon_size));
    EXPECT_EQ(image.height, static_cast<unsigned>(icon_size));
    EXPECT_EQ(image.cpp, 1u);
    EXPECT_EQ(image.ncolors, static_cast<unsigned>(colour_count));
    XpmFreeXpmImage(&image);
}

TEST(IconXpm, ColourLinesAreExactAndInOrder) {
    for (std::size_t i = 0; i < expected_colours.size(); ++i) {
        // Must stop the test here, since a string_view cannot be made from a null pointer.
        ASSERT_NE(icon_xpm[1 + i], nullptr);
        EXPECT_EQ(std::string_view(icon_xpm[1 + i]), expected_colours[i])
            << "colour line " << i;
    }
}

TEST(IconXpm, RowsAreSquareAndUseOnlyDeclaredColours) {
    std::string declared;
    for (std::string_view line : expected_colours)
        declared += line.front();
    for (int row = 0; row < icon_size; ++row) {
        const char* text = icon_xpm[first_row + row];
        ASSERT_NE(text, nullptr) << "row " << row;
        std::string_view pixels(text);
        EXPECT_EQ(pixels.size(), static_cast<std::size_t>(icon_size)) << "row " << row;
        // npos when each character is declared; the message that indexes with it is built only if
        // the expectation fails.
        const auto bad = pixels.find_first_not_of(declared);
        EXPECT_EQ(bad, std::string_view::npos)
            << "row " << row << " column " << bad << ": '" << pixels[bad] << "'";
    }
}

TEST(IconXpm, ColourProportionsStayNearTheDesign) {
    struct Band {
        char pixel;
        const char* colour;
        double min_percent;
        double max_percent;
    };
    // Red and purple dominate, gold and green follow, magenta after them;
    // the three tints a little, the rest only as highlights.
    const Band bands[] = {
        {'c', "red", 18, 32},      {'a', "purple", 18, 32},
        {'k', "gold", 9, 20},      {'.', "green", 9, 20},
        {'d', "magenta", 6, 14},   {'e', "pink-magenta", 1, 7},
        {'g', "orange", 1, 7},     {'h', "rose", 1, 7},
        {'#', "light blue", 0.04, 1}, {'b', "plum", 0.04, 1},
        {'f', "violet", 0.04, 1},  {'i', "pale violet", 0.04, 1},
        {'j', "pale rose", 0.04, 1}, {'l', "lavender", 0.04, 1},
        {'m', "yellow", 0.04, 1},
    };
    auto counts = pixel_counts();
    int total = 0;
    for (const auto& [pixel, count] : counts)
        total += count;
    // Checked first, because missing or surplus pixels would distort the percentages.
    ASSERT_EQ(total, pixel_count);
    for (const Band& band : bands) {
        // A character that never occurs is added here with a count of 0 and then fails its
        // minimum.
        const double percent = 100.0 * counts[band.pixel] / pixel_count;
        EXPECT_GE(percent, band.min_percent) << band.colour << " '" << band.pixel << "'";
        EXPECT_LE(percent, band.max_percent) << band.colour << " '" << band.pixel << "'";
    }
}

}  // namespace
