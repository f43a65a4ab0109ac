// The client composer's shared memory is never left behind: while the real
// program runs with -compose client it holds its shared buffers (anonymous
// files handed to the server, or System V segments where it has no such
// files), and however the run ends (q, SIGINT, -quit, the connection cut by
// the server, a signal at any moment) no segment that it created is left in
// the system. And -compose auto takes the client composer only where the
// server shares memory. A large window has the frame's rows shared between
// threads, which end with it however it ends.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "geometry/plan.h"
#include "support/confine.h"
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

// Whether the process has made a segment yet: as soon as one is seen, the
// run is likely in the moment between making it and marking it for
// removal, where a signal that ends the process would leave it for good.
bool has_segment(pid_t pid) {
    std::ifstream table("/proc/sysvipc/shm");
    std::string line;
    std::getline(table, line);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        long key, id, perms, size, cpid;
        if (fields >> key >> id >> perms >> size >> cpid && cpid == pid) return true;
    }
    return false;
}

// The anonymous files the process has mapped to share with the server.
int memory_files_mapped_by(pid_t pid) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::string line;
    int count = 0;
    while (std::getline(maps, line)) count += line.find("/memfd:xprismoire") != std::string::npos;
    return count;
}

void without_memory_files() {
    if (!deny_memory_files()) _exit(125);
}

enum class Ending { key_q, interrupt, quit_option, connection_cut };

struct EndingCase {
    const char* name;
    Ending ending;
    int status;
    bool large;     // a window whose frames are shared between threads
    bool system_v;  // no anonymous memory files: System V segments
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
    ProgramRun program(server.name(), args, "", {}, XPRISMOIRE_BINARY,
                       c.system_v ? without_memory_files : std::function<void()>{});
    Window canvas = wait_for_canvas(dpy);
    ASSERT_NE(canvas, None);
    if (c.ending != Ending::quit_option) {
        int segments = segments_created_by(program.pid()), files = memory_files_mapped_by(program.pid());
        EXPECT_GE(c.system_v ? segments : files, 2) << "the cell's and the frame's, while it runs";
        EXPECT_EQ(c.system_v ? files : segments, 0) << "one way of sharing";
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
                         testing::Values(EndingCase{"q", Ending::key_q, 0, false, false},
                                         EndingCase{"SIGINT", Ending::interrupt, 0, false, false},
                                         EndingCase{"quit", Ending::quit_option, 0, false, false},
                                         EndingCase{"ConnectionCut", Ending::connection_cut, 1, false, false},
                                         EndingCase{"qThreads", Ending::key_q, 0, true, false},
                                         EndingCase{"SIGINTThreads", Ending::interrupt, 0, true, false},
                                         EndingCase{"quitThreads", Ending::quit_option, 0, true, false},
                                         EndingCase{"ConnectionCutThreads", Ending::connection_cut, 1, true, false},
                                         EndingCase{"qSystemV", Ending::key_q, 0, false, true},
                                         EndingCase{"SIGINTSystemV", Ending::interrupt, 0, false, true},
                                         EndingCase{"quitSystemV", Ending::quit_option, 0, false, true},
                                         EndingCase{"ConnectionCutSystemV", Ending::connection_cut, 1, true, true}),
                         [](const testing::TestParamInfo<EndingCase>& run) { return std::string(run.param.name); });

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
        end_with_sigint(program, 10);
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
        end_with_sigint(program, 10);
    }
}

TEST(SharedMemory, AutoTakesTheClientComposerOnlyWhereTheServerSharesMemory) {
    const std::string why = "this display shares no memory with the program; the ring composer takes over\n";
    for (bool shared : {true, false}) {
        SCOPED_TRACE(shared ? "with MIT-SHM" : "without MIT-SHM");
        XvfbServer server(640, 480, shared ? std::vector<std::string>{} : std::vector<std::string>{"-extension", "MIT-SHM"});
        for (std::string word : {"auto", "client"}) {
            SCOPED_TRACE(word);
            ProgramRun program(server.name(), {"-compose", word});
            Window canvas = wait_for_canvas(server.connection());
            ASSERT_NE(canvas, None);
            if (shared) {
                EXPECT_GE(memory_files_mapped_by(program.pid()), 2);
            } else {
                EXPECT_EQ(memory_files_mapped_by(program.pid()), 0);
            }
            EXPECT_EQ(segments_created_by(program.pid()), 0);
            RunResult run = end_with_sigint(program, 10);
            // The composer that does not take the frames is said, whether it
            // was asked for by name or passed over by auto; none where it works.
            const std::string line =
                (word == "client" ? "xprismoire: -compose client: " : "xprismoire: the client composer: ") + why;
            EXPECT_EQ(run.err.find(line) != std::string::npos, !shared) << run.err;
            EXPECT_EQ(run.err.find("takes over") == std::string::npos, shared) << run.err;
        }
    }
}

// Why the client composer hands over, in its line: a display without
// MIT-SHM, or one reached over TCP, which cannot attach the program's memory
// (nor take a descriptor) when the client composer is asked for by name,
// and which auto, the default, does not try. Either way the frames are
// composed without shared memory. Memory the program cannot have is the
// memory limit test's.
TEST(SharedMemory, TheLineSaysWhyMemoryIsNotShared) {
    struct Case {
        std::vector<std::string> server_options;
        bool over_tcp;
        std::vector<std::string> args;
        const char* line;
    };
    const Case cases[] = {
        {{"-extension", "MIT-SHM"},
         false,
         {"-compose", "client"},
         "xprismoire: -compose client: this display shares no memory with the program; the ring composer takes over"},
        {{"-listen", "tcp"},
         true,
         {"-compose", "client"},
         "xprismoire: -compose client: the server cannot attach the program's shared memory; the ring composer takes "
         "over"},
        {{"-extension", "MIT-SHM"},
         false,
         {},
         "xprismoire: the client composer: this display shares no memory with the program; the ring composer takes "
         "over"},
        {{"-listen", "tcp"},
         true,
         {},
         "xprismoire: the client composer: this display is reached over the network and shares no memory with the "
         "program; the ring composer takes over"},
        {{"-listen", "tcp"},
         true,
         {"-compose", "auto"},
         "xprismoire: the client composer: this display is reached over the network and shares no memory with the "
         "program; the ring composer takes over"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        XvfbServer server(640, 480, c.server_options);
        std::string display = c.over_tcp ? "localhost" + server.name() : server.name();
        ProgramRun program(display, c.args);
        ASSERT_NE(wait_for_canvas(server.connection()), None);
        EXPECT_EQ(memory_files_mapped_by(program.pid()), 0);
        EXPECT_EQ(segments_created_by(program.pid()), 0);
        RunResult run = end_with_sigint(program, 10);
        EXPECT_EQ(run.err, std::string(c.line) + "\n");
    }
}

// Ending signals at moments spread by a seeded generator, the same from run
// to run so that a failure comes again: most in the first instants of
// start-up (before the program's handlers are set, where a signal ends the
// process at once, and where the first buffers are made), others while
// frames run, some during a storm of resizes that rebuilds the shared
// buffers again and again: no run leaves a segment, whichever way memory is
// shared. A hundred runs, four at a time.
TEST(SharedMemory, SignalsAtAnyMomentLeaveNoSegment) {
    XvfbServer server(1024, 768);
    Display* dpy = server.connection();
    std::mt19937 random(11);  // seeded: each run of the test waits the same delays
    std::vector<pid_t> runs;
    for (int batch = 0; batch < 25; ++batch) {
        std::vector<std::unique_ptr<ProgramRun>> programs;
        for (int j = 0; j < 4; ++j)
            programs.push_back(std::make_unique<ProgramRun>(
                server.name(), std::vector<std::string>{"-compose", "client", "-size", "20"}, "",
                std::vector<std::string>{}, XPRISMOIRE_BINARY,
                j % 2 ? without_memory_files : std::function<void()>{}));
        if (batch % 5 == 4) {
            Window shell = wait_for_program_window(dpy, 20);
            for (int i = 0; shell != None && i < 200; ++i)
                XResizeWindow(dpy, shell, 200 + (i * 37) % 900, 150 + (i * 53) % 600);
            XFlush(dpy);
        }
        for (std::size_t j = 0; j < programs.size(); ++j) {
            // One run in each batch is hit as soon as its first segment is seen.
            if (j == 1) {
                pid_t pid = programs[j]->pid();
                auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
                while (!has_segment(pid) && std::chrono::steady_clock::now() < end) continue;
            } else {
                usleep(static_cast<useconds_t>(random() % (j < 2 ? 150000 : 400000)));
            }
            programs[j]->signal((batch + static_cast<int>(j)) % 3 == 0 ? SIGTERM : SIGINT);
        }
        for (std::size_t j = 0; j < programs.size(); ++j) {
            int signal = (batch + static_cast<int>(j)) % 3 == 0 ? SIGTERM : SIGINT;
            runs.push_back(programs[j]->pid());
            RunResult run = programs[j]->wait(10);
            // Before the handlers are set the signal ends the process itself.
            EXPECT_TRUE(run.status == 0 || run.status == 128 + signal)
                << batch << "/" << j << ": " << run.status << " " << run.err;
        }
    }
    int left = 0;
    for (pid_t pid : runs) left += segments_created_by(pid);
    EXPECT_EQ(left, 0) << "segments left behind by the runs";
}

}  // namespace
