// On a dense screen, as the desktop's Xft.dpi in the server's resource
// property says, the defaults in pixels grow with it; what the user gave is
// kept. Seen from outside: the cell's pixmap and the readout's height.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include "support/xvfb.h"

namespace {

// What xrdb leaves on the root window; "" for no property at all.
void set_desktop_resources(Display* dpy, const std::string& database) {
    if (database.empty())
        XDeleteProperty(dpy, DefaultRootWindow(dpy), XA_RESOURCE_MANAGER);
    else
        XChangeProperty(dpy, DefaultRootWindow(dpy), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(database.data()), static_cast<int>(database.size()));
    XSync(dpy, False);
}

void end_run(Display* dpy, ProgramRun& program) {
    RunResult run = end_with_sigint(program);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(wait_until([&] { return find_program_window(dpy) == None; }, 10));
}

// A font of the fixed family 24 pixels high (ascent 20, descent 4), every
// glyph a box, in a folder of its own with the list the server reads.
std::string larger_fixed_font_folder() {
    const std::string name = "-Misc-Fixed-Medium-R-Normal--24-240-75-75-C-120-ISO8859-1";
    std::string bdf = "STARTFONT 2.1\nFONT " + name +
                      "\nSIZE 24 75 75\nFONTBOUNDINGBOX 12 24 0 -4\n"
                      "STARTPROPERTIES 2\nFONT_ASCENT 20\nFONT_DESCENT 4\nENDPROPERTIES\nCHARS 95\n";
    for (int c = 32; c < 127; ++c) {
        bdf += "STARTCHAR c" + std::to_string(c) + "\nENCODING " + std::to_string(c) +
               "\nSWIDTH 720 0\nDWIDTH 12 0\nBBX 12 24 0 -4\nBITMAP\n";
        for (int row = 0; row < 24; ++row) bdf += c == 32 ? "0000\n" : row == 2 || row == 21 ? "FFF0\n" : "8010\n";
        bdf += "ENDCHAR\n";
    }
    bdf += "ENDFONT\n";
    std::string folder = temp_dir("dpi-fonts");
    write_file(folder + "/larger.bdf", bdf);
    write_file(folder + "/fonts.dir", "1\nlarger.bdf " + name + "\n");
    return folder;
}

void add_font_folder(Display* dpy, const std::string& folder) {
    int count = 0;
    char** path = XGetFontPath(dpy, &count);
    std::vector<char*> entries(path, path + count);
    std::string added = folder + "/";
    entries.push_back(added.data());
    XSetFontPath(dpy, entries.data(), static_cast<int>(entries.size()));
    XFreeFontPath(path);
    XSync(dpy, False);
}

// The readout's first row and its height in a run on the server: every
// pixel is the background's but for the readout in the top left corner.
struct Rows {
    int top, height;
};

Rows readout_rows(const XvfbServer& server, const std::string& database, const std::vector<std::string>& extra) {
    Display* dpy = server.connection();
    const unsigned long blue = named_pixel(dpy, "#204080");
    set_desktop_resources(dpy, database);
    std::vector<std::string> args = {"-lines", "0", "-circles", "0", "-bg", "#204080", "-fps",
                                     "-max-fps", "20", "-geometry", "400x300+0+0"};
    args.insert(args.end(), extra.begin(), extra.end());
    ProgramRun program(server.name(), args);
    Window shell = wait_for_program_window(dpy, 30);
    Window canvas = shell != None ? first_child(dpy, shell) : None;
    int top = -1, bottom = -1;
    if (canvas != None && wait_until([&] {
            Pixels p = grab_window(dpy, canvas);
            return p.count(blue) != p.values.size() && p.count(blue) > 0;
        }, 30)) {
        Pixels shown = grab_window(dpy, canvas);
        for (int y = 0; y < shown.height; ++y)
            for (int x = 0; x < shown.width; ++x)
                if (shown.at(x, y) != blue) {
                    if (top < 0) top = y;
                    bottom = y;
                }
    }
    end_run(dpy, program);
    return top < 0 ? Rows{-1, 0} : Rows{top, bottom - top + 1};
}

}  // namespace

TEST(Dpi, TheCellGrowsWithTheDesktopsDpiUnlessTheSizeIsGiven) {
    XvfbServer server(640, 480);
    Display* dpy = server.connection();
    struct Case {
        std::string database;
        std::vector<std::string> args;
        int size;
    };
    const std::vector<Case> cases = {
        {"", {}, 80},
        {"Xft.dpi: 96\n", {}, 80},
        {"Xft.dpi: lots\n", {}, 80},
        {"Xft.dpi: 192\n", {}, 160},
        {"Xft.dpi:\t144\nXft.antialias: 1\n", {}, 120},
        {"Xft.dpi: 192\n", {"-size", "80"}, 80},
        {"Xft.dpi: 192\nXPrismoire*size: 70\n", {}, 70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.database + (c.args.empty() ? "" : c.args[0] + " " + c.args[1]));
        set_desktop_resources(dpy, c.database);
        // The server composer keeps every level as a pixmap; the cell's is
        // a square of 2 * size + 3 (the window's, 400 x 400, is even).
        std::vector<std::string> args = {"-compose", "server", "-novsync", "-geometry", "400x400+0+0"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ProgramRun program(server.name(), args);
        Window canvas = wait_for_canvas(dpy, 30);
        ASSERT_NE(canvas, None);
        auto cell_sides = [&] {
            std::vector<int> sides;
            for (auto [w, h] : client_pixmap_sizes(dpy, canvas))
                if (w == h && w % 2 == 1) sides.push_back(w);
            return sides;
        };
        EXPECT_TRUE(wait_until([&] { return cell_sides() == std::vector<int>{2 * c.size + 3}; }, 10))
            << "cells of side " << ::testing::PrintToString(cell_sides());
        end_run(dpy, program);
    }
}

// Where no geometry gives the window's size, it grows as the cell does, so
// that a dense screen shows as many cells as an ordinary one.
TEST(Dpi, TheDefaultWindowGrowsWithTheDesktopsDpiUnlessAGeometryGivesItsSize) {
    XvfbServer server(1024, 1024);
    Display* dpy = server.connection();
    struct Case {
        std::string database;
        std::vector<std::string> args;
        int width, height;
    };
    const std::vector<Case> cases = {
        {"", {}, 400, 400},
        {"Xft.dpi: 144\n", {}, 600, 600},
        {"Xft.dpi: 192\n", {}, 800, 800},
        {"Xft.dpi: 192\n", {"-geometry", "+10+10"}, 800, 800},
        {"Xft.dpi: 192\n", {"-geometry", "300x200"}, 300, 200},
        {"Xft.dpi: 192\nXPrismoire.geometry: 320x240\n", {}, 320, 240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.database + ::testing::PrintToString(c.args));
        set_desktop_resources(dpy, c.database);
        ProgramRun program(server.name(), c.args);
        Window window = wait_for_program_window(dpy, 30);
        ASSERT_NE(window, None);
        XWindowAttributes a = attributes_of(dpy, window);
        EXPECT_EQ(a.width, c.width);
        EXPECT_EQ(a.height, c.height);
        end_run(dpy, program);
    }
}

TEST(Dpi, TheReadoutsTextGrowsWhereTheServerHasALargerFont) {
    // The server's fonts are the test's own: the built-in fixed and the
    // larger one added below. Fonts the machine happens to have (the Type1
    // fonts Ghostscript's packages bring) would change the toolkit's
    // default font.
    XvfbServer server(640, 480, {"-fp", "built-ins"});
    Display* dpy = server.connection();
    add_font_folder(dpy, larger_fixed_font_folder());
    Rows plain = readout_rows(server, "", {});
    ASSERT_GT(plain.height, 5) << "the readout is shown";
    EXPECT_EQ(plain.top, 4);
    Rows same = readout_rows(server, "Xft.dpi: 96\n", {});
    EXPECT_EQ(same.height, plain.height);
    EXPECT_EQ(same.top, plain.top);
    Rows dense = readout_rows(server, "Xft.dpi: 192\n", {});
    EXPECT_GT(dense.height, plain.height);
    EXPECT_LE(dense.height, 2 * plain.height + 2) << "the size nearest to twice the default's, not beyond it";
    EXPECT_EQ(dense.top, 8) << "its margin grows with the screen's density";
    // A font the user named is kept as it is.
    EXPECT_EQ(readout_rows(server, "Xft.dpi: 192\n", {"-fn", "fixed"}).height, readout_rows(server, "", {"-fn", "fixed"}).height);
}

// Where the default font is drawn from outlines, its family has no larger
// size of its own: the server scales it instead.
TEST(Dpi, TheReadoutsOutlineFontIsScaledWhereItsFamilyHasNoLargerSize) {
    const std::string outlines = "/usr/share/fonts/X11/Type1";
    if (access((outlines + "/fonts.dir").c_str(), R_OK) != 0) GTEST_SKIP() << "no outline fonts in " << outlines;
    XvfbServer server(640, 480, {"-fp", outlines + ",built-ins"});
    Rows plain = readout_rows(server, "", {});
    ASSERT_GT(plain.height, 5) << "the readout is shown";
    Rows dense = readout_rows(server, "Xft.dpi: 192\n", {});
    EXPECT_GE(dense.height, 2 * plain.height - 2);
    EXPECT_LE(dense.height, 2 * plain.height + 2);
}
