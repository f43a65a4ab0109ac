// The client composer's shared memory is never left behind: while the real
// program runs with -compose client it holds its segments, and however the
// run ends (q, SIGINT, -quit, the connection cut by the server) none that
// it created is left in the system. And -compose auto takes the client
// composer only where the server shares memory. A large window has the
// frame's rows shared between threads, which end with it however it ends.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <csignal>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/plan.h"
#include "support/xvfb.h"

namespace {

// Segments whose creator is the process, from the system's table (the
// columns of ipcs -m -p): marked for removal or not, a segment is listed
// until its last user lets go.
int segments_created_by(pid_t pid) {
    std::ifstream table("/proc/sysvipc/shm");
    std::string line;
    std::getline(table, line);  // the heading
    int count = 0;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        long key, id, perms, size, cpid;
        if (fields >> key >> id >> perms >> size >> cpid) count += cpid == pid;
    }
    return count;
}

enum class Ending { key_q, interrupt, quit_option, connection_cut };

struct EndingCase {
    const char* name;
    Ending ending;
    int status;
    bool large;  // a window whose frames are shared between threads
};

void PrintTo(const EndingCase& c, std::ostream* os) { *os << c.name; }

class SharedMemory : public testing::TestWithParam<EndingCase> {};

TEST_P(SharedMemory, NoSegmentOutlivesTheRun) {
    const EndingCase& c = GetParam();
    XvfbServer server(c.large ? 1920 : 640, c.large ? 1080 : 480);
    Display* dpy = server.connection();
    std::vector<std::string> args = {"-compose", "client"};
    if (c.large) args.insert(args.end(), {"-geometry", "1600x1000"});
    // With -quit the segments go with the one frame, before the second
    // for which it stays on the screen.
    if (c.ending == Ending::quit_option) args.push_back("-quit");
    ProgramRun program(server.name(), args);
    Window canvas = wait_for_canvas(dpy);
    ASSERT_NE(canvas, None);
    if (c.ending != Ending::quit_option) {
        EXPECT_GE(segments_created_by(program.pid()), 2) << "the cell's and the frame's, while it runs";
    }
    Window shell = find_program_window(dpy);
    switch (c.ending) {
    case Ending::key_q:
        press_key(dpy, canvas, XK_q);
        break;
    case Ending::interrupt:
        program.signal(SIGINT);
        break;
    case Ending::quit_option:
        break;
    case Ending::connection_cut:
        XKillClient(dpy, shell);
        XSync(dpy, False);
        break;
    }
    pid_t pid = program.pid();
    RunResult run = program.wait(10);
    EXPECT_NE(run.status, 128 + SIGABRT) << "not through std::terminate: " << run.err;
    if (c.status == 0) {
        EXPECT_EQ(run.status, 0) << run.err;
    } else {
        EXPECT_NE(run.status, 0);
    }
    EXPECT_TRUE(wait_until([&] { return segments_created_by(pid) == 0; }, 3))
        << segments_created_by(pid) << " segments left behind";
}

INSTANTIATE_TEST_SUITE_P(Endings, SharedMemory,
                         testing::Values(EndingCase{"q", Ending::key_q, 0, false},
                                         EndingCase{"SIGINT", Ending::interrupt, 0, false},
                                         EndingCase{"quit", Ending::quit_option, 0, false},
                                         EndingCase{"ConnectionCut", Ending::connection_cut, 1, false},
                                         EndingCase{"qThreads", Ending::key_q, 0, true},
                                         EndingCase{"SIGINTThreads", Ending::interrupt, 0, true},
                                         EndingCase{"quitThreads", Ending::quit_option, 0, true},
                                         EndingCase{"ConnectionCutThreads", Ending::connection_cut, 1, true}),
                         [](const testing::TestParamInfo<EndingCase>& info) { return std::string(info.param.name); });

// A window that covered the frame and went away leaves the frame as it was,
// not the empty background: the client composer puts the frame on the
// window again at the exposure, as the other composers' background does.
TEST(SharedMemory, AnExposureShowsTheFrameAgain) {
    for (std::string word : {"client", "server"}) {
        SCOPED_TRACE(word);
        XvfbServer server(640, 480);
        Display* dpy = server.connection();
        // One frame a second: the covering comes and goes between two.
        ProgramRun program(server.name(), {"-compose", word, "-max-fps", "1"});
        Window canvas = wait_for_canvas(dpy);
        ASSERT_NE(canvas, None);
        DamageCounter frames(dpy, canvas);
        long seen = frames.count();
        ASSERT_TRUE(wait_until([&] { return frames.count() > seen; }, 5)) << "a new frame";
        Pixels before = grab_window(dpy, canvas);
        int x = 0, y = 0;
        Window child;
        XTranslateCoordinates(dpy, canvas, DefaultRootWindow(dpy), 0, 0, &x, &y, &child);
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.background_pixel = WhitePixel(dpy, DefaultScreen(dpy));
        Window cover = XCreateWindow(dpy, DefaultRootWindow(dpy), x, y, static_cast<unsigned>(before.width),
                                     static_cast<unsigned>(before.height), 0, CopyFromParent, InputOutput,
                                     CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
        XMapWindow(dpy, cover);
        XSync(dpy, False);
        XDestroyWindow(dpy, cover);
        XSync(dpy, False);
        // The exposure reaches the program, which answers it at once.
        ASSERT_TRUE(wait_until([&] { return grab_window(dpy, canvas).values == before.values; }, 0.5))
            << "the frame is back, not the background";
        program.signal(SIGINT);
        EXPECT_EQ(program.wait(10).status, 0);
    }
}

// The client composer tiles in the program's memory, so the server holds no
// pixmaps for the levels between the cell and the last, before a resize or
// after one.
TEST(SharedMemory, TheServerHoldsNoMiddleLevelsForTheClientComposer) {
    XvfbServer server(1920, 1080);
    Display* dpy = server.connection();
    std::map<std::string, int> held;
    for (std::string word : {"server", "client"}) {
        // Back to back: with Present a frame that waits in the server holds
        // a second last level for a while.
        ProgramRun program(server.name(), {"-compose", word, "-size", "20", "-geometry", "1600x1000", "-novsync"});
        Window canvas = wait_for_canvas(dpy);
        ASSERT_NE(canvas, None);
        XWindowAttributes size = attributes_of(dpy, canvas);
        int middle = compute_plan(size.width, size.height, 20).stages_number - 1;
        ASSERT_GE(middle, 1) << "a stacked plan";
        held[word] = client_pixmap_count(dpy, canvas);
        if (word == "client") {
            // Its two frame buffers are shared pixmaps on their segments.
            EXPECT_EQ(held["client"], held["server"] - middle + 2);
            Window shell = find_program_window(dpy);
            XResizeWindow(dpy, shell, 1500, 900);
            XSync(dpy, False);
            EXPECT_TRUE(wait_until([&] { return attributes_of(dpy, canvas).width == 1500; }, 5));
            size = attributes_of(dpy, canvas);
            int after = compute_plan(size.width, size.height, 20).stages_number - 1;
            EXPECT_TRUE(wait_until([&] { return client_pixmap_count(dpy, canvas) == held["client"] - middle + after; }, 5))
                << "after the resize: " << client_pixmap_count(dpy, canvas);
        }
        program.signal(SIGINT);
        EXPECT_EQ(program.wait(10).status, 0);
    }
}

TEST(SharedMemory, AutoTakesTheClientComposerOnlyWhereTheServerSharesMemory) {
    const std::string refusal =
        "xprismoire: -compose client: this display shares no memory with the program; the ring composer takes over\n";
    for (bool shared : {true, false}) {
        SCOPED_TRACE(shared ? "with MIT-SHM" : "without MIT-SHM");
        XvfbServer server(640, 480, shared ? std::vector<std::string>{} : std::vector<std::string>{"-extension", "MIT-SHM"});
        for (std::string word : {"auto", "client"}) {
            SCOPED_TRACE(word);
            ProgramRun program(server.name(), {"-compose", word});
            Window canvas = wait_for_canvas(server.connection());
            ASSERT_NE(canvas, None);
            if (shared) {
                EXPECT_GE(segments_created_by(program.pid()), 2);
            } else {
                EXPECT_EQ(segments_created_by(program.pid()), 0);
            }
            program.signal(SIGINT);
            RunResult run = program.wait(10);
            EXPECT_EQ(run.status, 0);
            // Only a composer asked for by name and refused here is reported.
            EXPECT_EQ(run.err.find(refusal) != std::string::npos, word == "client" && !shared) << run.err;
        }
    }
}

}  // namespace
