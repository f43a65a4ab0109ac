// Drawing into a window that another client made, as screensaver daemons ask.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>

#include "x11/windows/embed.h"
#include "support/xvfb.h"

namespace {

// Counts the distinct pixel values in the rightmost column and the bottom row. std::unique drops
// only neighbouring duplicates, so the values are sorted first; the corner pixel, pushed twice,
// still counts once. A window showing just its background gives 1. The frame must be at least one
// pixel wide and high.
size_t edge_colours(const Pixels& frame) {
    std::vector<unsigned long> edge;
    for (int y = 0; y < frame.height; ++y) edge.push_back(frame.at(frame.width - 1, y));
    for (int x = 0; x < frame.width; ++x) edge.push_back(frame.at(x, frame.height - 1));
    std::sort(edge.begin(), edge.end());
    return std::unique(edge.begin(), edge.end()) - edge.begin();
}

}  // namespace

TEST(Embed, DrawsIntoTheGivenWindowAndFollowsItsSize) {
    XvfbServer server(1024, 768);
    Display* dpy = server.connection();
    char hex[32], decimal[32];
    struct Case {
        std::vector<std::string> args;
        bool by_variable;
    };
    // The id reaches the program once in decimal through the environment and once in hexadecimal
    // through the option. "HEX" holds its place until the window exists.
    for (const Case& c : {Case{{"-root"}, true}, Case{{"-window-id", "HEX"}, false}}) {
        Window daemon_window = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 10, 10, 300, 200, 0, 0, 0);
        XMapWindow(dpy, daemon_window);
        // The program is another client: the window must exist on the server before it looks the
        // id up, not wait in Xlib's request buffer.
        XSync(dpy, False);
        std::snprintf(hex, sizeof hex, "0x%lx", daemon_window);
        std::snprintf(decimal, sizeof decimal, "%lu", daemon_window);
        std::vector<std::string> args = c.args;
        for (auto& a : args)
            if (a == "HEX") a = hex;
        std::vector<std::string> env;
        if (c.by_variable) env.push_back(std::string("XSCREENSAVER_WINDOW=") + decimal);
        ProgramRun program(server.name(), args, "", env);
        ASSERT_TRUE(wait_for_frame(dpy, daemon_window)) << (c.by_variable ? "variable" : "option");
        EXPECT_EQ(find_program_window(dpy), None) << "no window of its own";
        XResizeWindow(dpy, daemon_window, 520, 380);
        XSync(dpy, False);
        // The right column (x = 519) and bottom row (y = 379) lie outside the old 300 x 200, so
        // several colours there can't be left from frames of that size. The width is tested first,
        // which skips the count on a grab of another width.
        EXPECT_TRUE(wait_until([&] {
            Pixels frame = grab_window(dpy, daemon_window);
            return frame.width == 520 && edge_colours(frame) > 3;
        })) << "the frames fill the window's new size";
        // The program ends before its window is destroyed, so it never draws into a window that is
        // gone, and its error output must be empty.
        RunResult run = end_with_sigint(program);
        EXPECT_EQ(run.err, "");
        XDestroyWindow(dpy, daemon_window);
    }
}

TEST(Embed, AWrongIdGetsAMessageNotAnXError) {
    XvfbServer server(640, 480);
    Display* dpy = server.connection();
    XSetWindowAttributes nothing{};
    // An InputOnly window must have depth 0 and border width 0, or the server refuses it with
    // BadMatch.
    Window input_only = XCreateWindow(dpy, DefaultRootWindow(dpy), 0, 0, 100, 100, 0, 0, InputOnly,
                                      CopyFromParent, 0, &nothing);
    XSync(dpy, False);
    char input_only_id[32];
    std::snprintf(input_only_id, sizeof input_only_id, "0x%lx", input_only);
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> env;
        std::string message;
    };
    // An id that names no window, by option and by variable, then text that is no number, then a
    // window that exists but can't be drawn in. Each message repeats the id as it was written.
    const std::vector<Case> cases = {
        {{"-window-id", "0x1fffff0"}, {}, "xprismoire: window id 0x1fffff0: no such window on this display\n"},
        {{"-root"}, {"XSCREENSAVER_WINDOW=4242"}, "xprismoire: window id 4242: no such window on this display\n"},
        {{"-window-id", "screen"}, {},
         "xprismoire: window id \"screen\": expected a decimal or 0x hexadecimal window id\n"},
        {{"-window-id", input_only_id}, {},
         std::string("xprismoire: window id ") + input_only_id + ": an input-only window, which cannot be drawn in\n"},
    };
    for (const Case& c : cases) {
        RunResult run = run_program(server.name(), c.args, 20, "", c.env);
        EXPECT_EQ(run.status, 2);
        // Compared whole, so an Xlib error report beside the message would fail too.
        EXPECT_EQ(run.err, c.message);
    }
}
