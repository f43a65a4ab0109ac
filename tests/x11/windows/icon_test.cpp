/*
 * Checks the icon's XPM text and the ARGB pixels made from it. The first tests read the text line
 * by line against a fixed header, colour list and share of each colour. The later ones let libXpm
 * decode the same text and hold the output of icon_argb against that result, size by size. The
 * last starts the program on a private Xvfb, reads _NET_WM_ICON back through xprop and puts its
 * pixels through the same comparison.
 */
#include "x11/windows/icon_xpm.h"

#include <gtest/gtest.h>
// After gtest: Xlib's None and Bool macros would break its headers.
#include <X11/xpm.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/shell.h"
#include "support/xvfb.h"

namespace {

constexpr int icon_size = 48;
constexpr int colour_count = 15;
constexpr int pixel_count = icon_size * icon_size;
constexpr std::size_t first_row = 1 + colour_count;

constexpr std::array<std::string_view, colour_count> expected_colours = {
    ". c #00fc00", "# c #80cce8", "a c #a020f0", "b c #d8a0d8", "c c #f80000",
    "d c #f800f8", "e c #f820f0", "f c #f820f8", "g c #f8a400", "h c #f8c0c8",
    "i c #f8c0f8", "j c #f8cce8", "k c #f8d400", "l c #f8e0f8", "m c #f8fc00",
};

// Each pixel character's share of the picture, in pixels.
std::map<char, int> pixel_counts() {
    std::map<char, int> counts;
    // A null row adds nothing, so the total then falls short of 2304 and the caller's check of it
    // fails.
    for (std::size_t row = first_row; row < first_row + icon_size; ++row)
        for (const char* p = icon_xpm[row]; p != nullptr && *p != '\0'; ++p)
            ++counts[*p];
    return counts;
}

TEST(IconXpm, EveryLineIsPresent) {
    for (std::size_t i = 0; i < 64; ++i)
        EXPECT_NE(icon_xpm[i], nullptr) << "line " << i;
}

TEST(IconXpm, HeaderGivesSizeColoursAndOneCharacterPerPixel) {
    ASSERT_NE(icon_xpm[0], nullptr);
    EXPECT_STREQ(icon_xpm[0], "    48    48       15            1");
}

// The XPM library reads the data the way the icon pixmap is made from it,
// without needing a display.
TEST(IconXpm, XpmLibraryAcceptsTheData) {
    XpmImage image;
    // The cast is there because libXpm's parameter is not const.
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
        // Building a string_view from a null pointer is undefined, so a missing line has to stop
        // the test here.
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
        const auto bad = pixels.find_first_not_of(declared);
        // The message is built only when this check fails, so pixels[bad] is not evaluated while
        // bad is npos.
        EXPECT_EQ(bad, std::string_view::npos)
            << "row " << row << " column " << bad << ": '" << pixels[bad] << "'";
    }
}

TEST(IconXpm, ColourProportionsStayNearTheDesign) {
    // Bounds are percentages of 2304 pixels. One pixel is 0.0434 %, so a minimum of 0.04 asks for
    // at least one, and a maximum of 1 allows 23.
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
    // Not const: operator[] below inserts 0 for a character the icon lacks, which then fails its
    // minimum.
    auto counts = pixel_counts();
    int total = 0;
    for (const auto& [pixel, count] : counts)
        total += count;
    ASSERT_EQ(total, pixel_count);
    for (const Band& band : bands) {
        const double percent = 100.0 * counts[band.pixel] / pixel_count;
        EXPECT_GE(percent, band.min_percent) << band.colour << " '" << band.pixel << "'";
        EXPECT_LE(percent, band.max_percent) << band.colour << " '" << band.pixel << "'";
    }
}

// The icon's pixels as opaque ARGB, read by the XPM library: a reader of
// its own, not the program's.
std::vector<std::uint32_t> xpm_library_argb() {
    XpmImage image;
    std::vector<std::uint32_t> pixels;
    // Failure gives an empty vector, which a caller can tell by its size.
    if (XpmCreateXpmImageFromData(const_cast<char**>(icon_xpm), &image, nullptr) != XpmSuccess) return pixels;
    for (unsigned i = 0; i < image.width * image.height; ++i) {
        unsigned r = 0, g = 0, b = 0;
        if (std::sscanf(image.colorTable[image.data[i]].c_color, "#%2x%2x%2x", &r, &g, &b) != 3) return {};
        // Alpha is set to 255, then red, green and blue follow: "#f8a400" becomes 0xfff8a400.
        pixels.push_back(0xff000000u | (r << 16) | (g << 8) | b);
    }
    XpmFreeXpmImage(&image);
    return pixels;
}

// Shift 24 selects alpha, 16 red, 8 green and 0 blue.
int channel(std::uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xff); }

// The 48 x 48 pixels are the icon's own; each smaller pixel lies within the
// colours of the part of the icon it covers, and at 16 (three by three
// pixels each) it is their average.
void expect_made_from_the_icon(const std::vector<std::uint32_t>& made, int size,
                               const std::vector<std::uint32_t>& icon) {
    ASSERT_EQ(made.size(), static_cast<std::size_t>(size) * size);
    if (size == icon_size) {
        EXPECT_TRUE(made == icon) << "the 48 x 48 pixels are not the icon's";
        return;
    }
    int wrong = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // The covered block is [x0, x1), its start rounded down and its end up, so partly
            // covered icon pixels count. At size 32, pixel 0 covers columns 0 and 1 and pixel 1
            // covers 1 and 2, sharing column 1; at 16, pixel 1 covers exactly 3 to 5.
            const int x0 = x * icon_size / size, x1 = ((x + 1) * icon_size + size - 1) / size;
            const int y0 = y * icon_size / size, y1 = ((y + 1) * icon_size + size - 1) / size;
            const std::uint32_t pixel = made[static_cast<std::size_t>(y) * size + x];
            bool right = channel(pixel, 24) == 255;
            for (int shift : {16, 8, 0}) {
                int low = 255, high = 0, sum = 0;
                for (int sy = y0; sy < y1; ++sy)
                    for (int sx = x0; sx < x1; ++sx) {
                        const int c = channel(icon[static_cast<std::size_t>(sy) * icon_size + sx], shift);
                        low = std::min(low, c);
                        high = std::max(high, c);
                        sum += c;
                    }
                const int c = channel(pixel, shift);
                right = right && c >= low && c <= high;
                // Only when blocks divide the icon evenly is the plain mean the expected value; at
                // 32 the range test above stands alone.
                if (icon_size % size == 0) {
                    const int cells = (x1 - x0) * (y1 - y0);
                    // Multiplying out avoids losing the fraction. With 9 cells and a sum of 1000,
                    // 111 passes (999, off by 1) and 112 fails (1008, off by 8).
                    right = right && std::abs(c * cells - sum) <= cells / 2;
                }
            }
            // Just the first five wrong pixels are reported, so a wholly wrong size doesn't flood
            // the output.
            if (!right && ++wrong <= 5)
                ADD_FAILURE() << size << " x " << size << ": pixel " << x << "," << y << " is " << std::hex << pixel;
        }
}

}  // namespace

TEST(IconArgb, EverySizeIsMadeFromTheIcon) {
    const std::vector<std::uint32_t> icon = xpm_library_argb();
    ASSERT_EQ(icon.size(), static_cast<std::size_t>(pixel_count));
    ASSERT_EQ(net_wm_icon_sizes[0], icon_size) << "the icon's own size first";
    for (int size : net_wm_icon_sizes) {
        SCOPED_TRACE(size);
        expect_made_from_the_icon(icon_argb(size), size, icon);
    }
    // Sizes below 1 or above the icon's own give no pixels.
    for (int size : {0, -1, icon_size + 1}) EXPECT_TRUE(icon_argb(size).empty()) << size;
}

// What a task bar reads: the property set before the window is mapped,
// read back by xprop, each size's width, height and pixels in turn.
TEST(IconArgb, WindowOffersTheIconInNetWmIcon) {
    XvfbServer server(320, 240);
    ProgramRun program(server.name(), {});
    // Mapped only once its properties are set.
    Display* dpy = server.connection();
    const Window shell_window = wait_for_program_window(dpy);
    ASSERT_NE(shell_window, None);
    ASSERT_TRUE(wait_until([&] { return attributes_of(dpy, shell_window).map_state == IsViewable; }));
    // -notype keeps the type out of the output, so it starts with exactly the head matched below;
    // 32c prints the values as unsigned decimals. Errors from xprop land in read.out and show up
    // in the failure message.
    ShellResult read = shell("xprop -display " + server.name() + " -name XPrismoire -notype -f _NET_WM_ICON 32c " +
                             "_NET_WM_ICON 2>&1");
    end_with_sigint(program);
    ASSERT_EQ(read.status, 0) << read.out;
    const std::string head = "_NET_WM_ICON = ";
    ASSERT_EQ(read.out.rfind(head, 0), 0u) << read.out.substr(0, 200);
    std::string numbers = read.out.substr(head.size());
    std::replace(numbers.begin(), numbers.end(), ',', ' ');
    std::istringstream in(numbers);
    std::vector<unsigned long> values;
    for (unsigned long v; in >> v;) values.push_back(v);

    const std::vector<std::uint32_t> icon = xpm_library_argb();
    std::vector<int> sizes;
    // Each image is width, height, then width * height pixels. For 48, 32 and 16 the walk starts
    // at 0, 2306 and 3332 and ends at 3590.
    for (std::size_t at = 0; at + 2 <= values.size();) {
        const unsigned long width = values[at], height = values[at + 1];
        ASSERT_EQ(width, height) << "at " << at;
        // Must hold before the iterators below are formed, or they would run past the end of
        // values.
        ASSERT_LE(at + 2 + width * height, values.size()) << width << " x " << height << " cut short";
        sizes.push_back(static_cast<int>(width));
        SCOPED_TRACE(width);
        expect_made_from_the_icon(std::vector<std::uint32_t>(values.begin() + at + 2, values.begin() + at + 2 + width * height),
                                  static_cast<int>(width), icon);
        at += 2 + width * height;
    }
    // Also catches a missing, extra or reordered size, and a property from which no image was
    // read.
    EXPECT_EQ(sizes, (std::vector<int>{48, 32, 16}));
}
