// The window as a window manager and a user see it: its properties, the keys,
// the close request, resizing. Observed from outside with a client of the
// test's own on a private Xvfb.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <csignal>
#include <optional>

#include "support/plan_pixmaps.h"
#include "support/xvfb.h"

namespace {

const std::string example_file = XPRISMOIRE_SOURCE_DIR "/tests/animation/example.dat";

std::string text_property(Display* dpy, Window w, Atom property) {
    XTextProperty text{};
    std::string value;
    if (XGetTextProperty(dpy, w, &text, property) && text.value) value = reinterpret_cast<char*>(text.value);
    if (text.value) XFree(text.value);
    return value;
}

class Running : public testing::Test {
protected:
    void start(const std::vector<std::string>& args, const std::string& workdir = "") {
        // A clock never in the minutes :00 and :30, in which animations
        // start by themselves: only the keys start one here.
        program.emplace(server.name(), args, workdir, std::vector<std::string>{}, XPRISMOIRE_CALM_CLOCK_BINARY);
        canvas = wait_for_canvas(dpy);
        ASSERT_NE(canvas, None);
        shell = find_program_window(dpy);
        // The properties are set after the window appears; wait for the last.
        ASSERT_TRUE(wait_until([&] {
            XWMHints* hints = XGetWMHints(dpy, shell);
            bool has_icon = hints && (hints->flags & IconPixmapHint);
            if (hints) XFree(hints);
            return has_icon;
        }));
    }
    bool frames_change() {
        Pixels first = grab_window(dpy, canvas);
        return wait_until([&] { return grab_window(dpy, canvas).values != first.values; }, 3);
    }
    // Two grabs with frames between them show the same picture.
    bool frames_settle() {
        DamageCounter frames(dpy, canvas);
        return wait_until([&] {
            Pixels a = grab_window(dpy, canvas);
            if (!wait_for_frames(frames, 10, 5)) return false;
            return grab_window(dpy, canvas).values == a.values;
        }, 10);
    }
    void end_with_interrupt() {
        end_with_sigint(*program);
    }

    XvfbServer server{1024, 768};
    Display* dpy = server.connection();
    std::optional<ProgramRun> program;
    Window shell = None, canvas = None;
};

}  // namespace

TEST_F(Running, IntroducesItselfToTheWindowManager) {
    start({});
    EXPECT_EQ(text_property(dpy, shell, XA_WM_NAME), "XPrismoire");
    EXPECT_EQ(text_property(dpy, shell, XA_WM_ICON_NAME), "XPrismoire");
    Atom* protocols = nullptr;
    int count = 0;
    ASSERT_TRUE(XGetWMProtocols(dpy, shell, &protocols, &count));
    ASSERT_EQ(count, 1);
    EXPECT_EQ(protocols[0], XInternAtom(dpy, "WM_DELETE_WINDOW", False));
    XFree(protocols);
    XWMHints* hints = XGetWMHints(dpy, shell);
    ASSERT_NE(hints, nullptr);
    // The icon beside the toolkit's input hint and initial state.
    EXPECT_EQ(hints->flags, IconPixmapHint | InputHint | StateHint);
    EXPECT_TRUE(hints->input);
    EXPECT_EQ(hints->initial_state, NormalState);
    Window root;
    int x, y;
    unsigned int w = 0, h = 0, border, depth = 0;
    ASSERT_TRUE(XGetGeometry(dpy, hints->icon_pixmap, &root, &x, &y, &w, &h, &border, &depth));
    EXPECT_EQ(w, 48u);
    EXPECT_EQ(h, 48u);
    EXPECT_EQ(static_cast<int>(depth), DefaultDepth(dpy, DefaultScreen(dpy)));
    XFree(hints);
    end_with_interrupt();
}

TEST_F(Running, QuitKeyAndCloseRequestEndASecondLater) {
    enum class How { q, shift_q, delete_request };
    // Also during a pause of -wait far longer than the bound: the loop
    // answers them while it waits.
    const struct {
        std::vector<std::string> args;
        double within;
    } runs[] = {{{}, 8.0}, {{"-wait", "5000000"}, 4.0}};
    for (const auto& r : runs)
        for (How how : {How::q, How::shift_q, How::delete_request}) {
            SCOPED_TRACE(r.args.empty() ? "no wait" : "a long wait");
            start(r.args);
            double sent = program->seconds_since_start();
            if (how == How::delete_request)
                send_delete_request(dpy, shell);
            else
                press_key(dpy, canvas, XK_q, how == How::shift_q);
            RunResult run = program->wait();
            EXPECT_EQ(run.status, 0) << static_cast<int>(how) << run.err;
            EXPECT_GE(run.seconds - sent, 1.0);
            EXPECT_LT(run.seconds - sent, r.within);
            program.reset();
        }
}

TEST_F(Running, DumpKeyPrintsTheAnimationsWhileFramesGoOn) {
    std::string dir = temp_dir("dump");
    copy_file(example_file, dir + "/animation.dat");
    start({}, dir);
    press_key(dpy, canvas, XK_d);
    EXPECT_TRUE(wait_until([&] { return program->out_so_far().find("Circle Data : 0 0   \n\n") != std::string::npos &&
                                        program->out_so_far().find("animations[1].pictures[1]") != std::string::npos; }));
    EXPECT_EQ(program->out_so_far().rfind("animations_number = 2\n\n", 0), 0u);
    EXPECT_TRUE(frames_change());
    EXPECT_TRUE(program->running());
    end_with_interrupt();
}

TEST_F(Running, AnimationKeyAttractsAndPictureKeySteps) {
    std::string dir = temp_dir("attract");
    copy_file(example_file, dir + "/animation.dat");
    // Nothing turns or drifts: only the attraction can change the picture.
    start({"-speed", "0", "-change", "0", "-animation-fix", "1"}, dir);
    EXPECT_TRUE(frames_settle());
    press_key(dpy, canvas, XK_a);
    EXPECT_TRUE(frames_change()) << "the elements move towards picture 0";
    EXPECT_TRUE(frames_settle()) << "and come to rest on it";
    Pixels first_picture = grab_window(dpy, canvas);
    press_key(dpy, canvas, XK_p);
    EXPECT_TRUE(frames_change()) << "picture 1 pulls them elsewhere";
    EXPECT_TRUE(frames_settle());
    EXPECT_NE(grab_window(dpy, canvas).values, first_picture.values);
    press_key(dpy, canvas, XK_p);  // past the last picture: playback ends
    EXPECT_TRUE(frames_settle());
    end_with_interrupt();
}

TEST_F(Running, ResizeGivesAFrameFilledToItsEdges) {
    start({});
    XResizeWindow(dpy, shell, 800, 600);
    XSync(dpy, False);
    ASSERT_TRUE(wait_until([&] {
        XWindowAttributes a = attributes_of(dpy, canvas);
        return a.width == 800 && a.height == 600;
    }));
    ASSERT_TRUE(wait_until([&] {
        Pixels frame = grab_window(dpy, canvas);
        // The strips along the right and bottom edges show the pattern too.
        size_t right_colours = 0, bottom_colours = 0;
        std::vector<unsigned long> rs, bs;
        for (int y = 0; y < 600; ++y) rs.push_back(frame.at(799, y));
        for (int x = 0; x < 800; ++x) bs.push_back(frame.at(x, 599));
        std::sort(rs.begin(), rs.end());
        std::sort(bs.begin(), bs.end());
        right_colours = std::unique(rs.begin(), rs.end()) - rs.begin();
        bottom_colours = std::unique(bs.begin(), bs.end()) - bs.begin();
        return frame.width == 800 && right_colours > 3 && bottom_colours > 3;
    }));
    end_with_interrupt();
}

TEST_F(Running, ResizeStormLeavesOnlyTheCurrentPlansPixmaps) {
    // 400 x 400 at size 20: the single plan, 2 level pixmaps; besides them
    // the client holds the icon and what the toolkit made for itself, told
    // apart by their sizes. The server composer holds every level as a
    // pixmap.
    start({"-size", "20", "-compose", "server"});
    XWindowAttributes before = attributes_of(dpy, canvas);
    const std::optional<PixmapSizes> others =
        pixmaps_besides_plan(client_pixmap_sizes(dpy, shell), before.width, before.height, 20);
    ASSERT_TRUE(others) << "the first plan's levels in " << sizes_text(client_pixmap_sizes(dpy, shell));
    for (int i = 0; i < 200; ++i) XResizeWindow(dpy, shell, 300 + (i * 37) % 700, 200 + (i * 53) % 500);
    XResizeWindow(dpy, shell, 1000, 700);  // ends on a stacked plan: 4 levels
    XSync(dpy, False);
    EXPECT_TRUE(wait_for_plan_pixmaps(dpy, shell, canvas, 1000, 700, 20, *others));
    EXPECT_TRUE(frames_change());
    EXPECT_TRUE(program->running());
    RunResult run = end_with_sigint(*program);
    EXPECT_EQ(run.err, "") << "no X error";
}

TEST(RootMode, KeysAreIgnored) {
    XvfbServer server(640, 480);
    Display* dpy = server.connection();
    ProgramRun program(server.name(), {"-root"});
    ASSERT_TRUE(wait_for_frame(dpy, DefaultRootWindow(dpy)));
    DamageCounter frames(dpy, DefaultRootWindow(dpy));
    press_key(dpy, DefaultRootWindow(dpy), XK_q);
    // After q no frame would follow: the program would pause and end.
    EXPECT_TRUE(wait_for_frames(frames, 50, 30));
    EXPECT_TRUE(program.running());
    end_with_sigint(program);
}

TEST_F(Running, WindowsBeyondWhatPixmapsCanHoldKeepRunning) {
    start({});
    // Wider than the 16-bit coordinates of a pixmap: the plan keeps to what
    // fits, the frames go on and no request is refused.
    XResizeWindow(dpy, shell, 40000, 300);
    XSync(dpy, False);
    EXPECT_TRUE(wait_until([&] { return attributes_of(dpy, canvas).width == 40000; }));
    XResizeWindow(dpy, shell, 500, 400);
    XSync(dpy, False);
    EXPECT_TRUE(wait_until([&] { return attributes_of(dpy, canvas).width == 500; }));
    EXPECT_TRUE(frames_change());
    RunResult run = end_with_sigint(*program);
    EXPECT_EQ(run.err, "");
}
