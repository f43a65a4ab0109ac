// What desktops are given: the menu entry, checked by the freedesktop.org
// validator, and the icon file made at build time, read back by an
// independent PNG reader and compared pixel by pixel with the icon the
// program's own window shows.
#include <gtest/gtest.h>
// After gtest: Xlib's None and Bool macros would break its headers.
#include <X11/xpm.h>

#include <cstdio>
#include <string>

#include "x11/windows/icon_xpm.h"
#include "support/shell.h"

TEST(DesktopEntry, PassesTheValidatorWithoutAHint) {
    ShellResult result = shell("desktop-file-validate " + quoted(XPRISMOIRE_SOURCE_DIR "/data/xprismoire.desktop") + " 2>&1");
    EXPECT_EQ(result.status, 0) << result.out;
    EXPECT_EQ(result.out, "");
}

TEST(DesktopIcon, PngHoldsTheProgramsIcon) {
    XpmImage image;
    ASSERT_EQ(XpmCreateXpmImageFromData(const_cast<char**>(icon_xpm), &image, nullptr), XpmSuccess);
    const std::string png = XPRISMOIRE_BUILD_DIR "/xprismoire.png";
    ShellResult size = shell("identify -format '%w %h' " + quoted(png) + " 2>&1");
    EXPECT_EQ(size.out, std::to_string(image.width) + " " + std::to_string(image.height));
    ShellResult rgba = shell("convert " + quoted(png) + " -depth 8 rgba:-");
    ASSERT_EQ(rgba.status, 0);
    ASSERT_EQ(rgba.out.size(), std::size_t{image.width} * image.height * 4);

    int wrong = 0;
    for (unsigned i = 0; i < image.width * image.height; ++i) {
        unsigned r = 0, g = 0, b = 0;
        const char* colour = image.colorTable[image.data[i]].c_color;
        ASSERT_EQ(std::sscanf(colour, "#%2x%2x%2x", &r, &g, &b), 3) << colour;
        const auto* pixel = reinterpret_cast<const unsigned char*>(rgba.out.data()) + 4 * i;
        if (pixel[0] != r || pixel[1] != g || pixel[2] != b || pixel[3] != 255) {
            if (++wrong <= 5)
                ADD_FAILURE() << "pixel " << i % image.width << "," << i / image.width << " is not " << colour;
        }
    }
    XpmFreeXpmImage(&image);
}
