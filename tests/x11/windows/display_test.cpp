// The window roles as the server sees them: the own window's size, and the
// root window mode that makes no window of its own.
#include <gtest/gtest.h>

#include <csignal>

#include "support/xvfb.h"

namespace {

struct SizeCase {
    std::vector<std::string> args;
    int width, height;
};

}  // namespace

TEST(Window, SizeFollowsTheToolkitGeometry) {
    XvfbServer server(1024, 768);
    for (const SizeCase& c : std::vector<SizeCase>{{{}, 400, 400}, {{"-geometry", "640x300"}, 640, 300}}) {
        ProgramRun program(server.name(), c.args);
        Window shell = wait_for_program_window(server.connection());
        ASSERT_NE(shell, None);
        XWindowAttributes shell_attributes = attributes_of(server.connection(), shell);
        EXPECT_EQ(shell_attributes.width, c.width);
        EXPECT_EQ(shell_attributes.height, c.height);
        Window canvas = first_child(server.connection(), shell);
        ASSERT_NE(canvas, None);
        // The frames fill the label's window to its edges.
        ASSERT_TRUE(wait_for_frame(server.connection(), canvas));
        Pixels frame = grab_window(server.connection(), canvas);
        EXPECT_EQ(frame.width, c.width);
        EXPECT_EQ(frame.height, c.height);
        end_with_sigint(program);
    }
}

TEST(Window, RootModeMakesNoWindowOfItsOwn) {
    XvfbServer server(640, 480);
    ProgramRun program(server.name(), {"-root"});
    Display* dpy = server.connection();
    Window root = DefaultRootWindow(dpy);
    ASSERT_TRUE(wait_for_frame(dpy, root));
    EXPECT_EQ(find_program_window(dpy), None);
    end_with_sigint(program);
}
