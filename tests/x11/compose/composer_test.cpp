// The composers give the same pixels: the same seed and frames are shown
// once by the server composer and once by another, each in a child that
// runs the program's front end on a private Xvfb, and the window is read
// back after every frame. Single and stacked plans, several angles per run,
// screens of every depth the server offers with 8, 16 or 32 bits per pixel;
// the large frames shared between threads.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "harness/private_xvfb.h"
#include "support/command_line.h"
#include "support/confine.h"
#include "support/xvfb.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "app/lifecycle.h"
#include "x11/front/x_front.h"
#include "base/worker_pool.h"
#include "x11/compose/composer.h"
#include "x11/compose/tiling.h"
#include "x11/windows/surface.h"

namespace {

constexpr unsigned seed = 20261218;

bool write_all(int fd, const void* data, std::size_t n) {
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        ssize_t k = write(fd, p, n);
        if (k <= 0) return false;
        p += k;
        n -= static_cast<std::size_t>(k);
    }
    return true;
}

// The drawing area as it is on the screen: width, height, then one value
// per pixel.
Program* program = nullptr;  // made by start_up
XFront* front = nullptr;     // the X front end it runs on

void send_window(int fd) {
    const Surface& surface = front->surface;
    XSync(surface.connection.display, False);
    XImage* image = XGetImage(surface.connection.display, surface.windows.canvas_window, 0, 0, surface.windows.width,
                              surface.windows.height, AllPlanes, ZPixmap);
    if (!image) _exit(4);
    std::vector<std::uint32_t> values(static_cast<std::size_t>(surface.windows.width) * surface.windows.height + 2);
    values[0] = static_cast<std::uint32_t>(surface.windows.width);
    values[1] = static_cast<std::uint32_t>(surface.windows.height);
    for (int y = 0; y < surface.windows.height; ++y)
        for (int x = 0; x < surface.windows.width; ++x)
            values[2 + static_cast<std::size_t>(y) * surface.windows.width + x] =
                static_cast<std::uint32_t>(XGetPixel(image, x, y));
    XDestroyImage(image);
    if (!write_all(fd, values.data(), values.size() * sizeof values[0])) _exit(5);
}

// The composer's name and its threads, each frame as shown, then the window once more after
// the composer is closed: the last frame must stay.
[[noreturn]] void run_child(int fd, const std::string& display_name, std::vector<std::string> args, int frames,
                           bool system_v) {
    if (system_v && !deny_memory_files()) _exit(6);
    setenv("DISPLAY", display_name.c_str(), 1);
    CommandLine line(args);
    front = new XFront;
    program = &start_up(*front, line.argc, line.argv(), {seed, false, nullptr});
    // The window mapped, as the program's loop sees it before its frames go
    // on: until then a window of its own counts as unseen.
    while (!front->surface.windows.mapped) XtAppProcessEvent(front->surface.connection.app_context, XtIMXEvent);
    Composer& composer = *front->composer;
    char name[16] = {};
    std::strncpy(name, composer.word, sizeof name - 1);
    if (!write_all(fd, name, sizeof name)) _exit(5);
    std::int32_t threads = composer.threads();
    if (!write_all(fd, &threads, sizeof threads)) _exit(5);
    for (int i = 0; i < frames; ++i) {
        frame_step(program);
        // Frames follow one another here, so a composer may hold the frame
        // back until the next one; the loop's pause would show it. A frame
        // presented is seen once the server has shown it.
        composer.finish(front->surface, front->tiling);
        front->wait_until_shown();
        send_window(fd);
    }
    composer.close(front->surface, front->tiling);
    XClearWindow(front->surface.connection.display, front->surface.windows.canvas_window);
    send_window(fd);
    _exit(0);
}

struct Shown {
    std::string composer;
    int threads = 0;  // the client composer's, 0 for another
    std::vector<std::vector<std::uint32_t>> frames;  // each with its width and height first
    std::string failure;
};

// `system_v`: in a process that has no anonymous memory files, so that the
// client composer shares System V segments.
Shown run_composer(const std::string& display_name, std::vector<std::string> args, int frames,
                   bool system_v = false) {
    Shown shown;
    int fds[2];
    if (pipe(fds) != 0) return {"", 0, {}, "no pipe"};
    pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        run_child(fds[1], display_name, args, frames, system_v);
    }
    close(fds[1]);
    std::vector<char> bytes;
    char buffer[1 << 16];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) shown.failure = "child failed: " + std::to_string(status);
    if (bytes.size() < 20) return shown;
    shown.composer.assign(bytes.data(), strnlen(bytes.data(), 16));
    std::int32_t threads;
    std::memcpy(&threads, bytes.data() + 16, sizeof threads);
    shown.threads = threads;
    std::size_t at = 20;
    while (at + 8 <= bytes.size()) {
        std::uint32_t size[2];
        std::memcpy(size, bytes.data() + at, 8);
        std::size_t count = std::size_t{size[0]} * size[1] + 2;
        if (at + count * 4 > bytes.size()) break;
        std::vector<std::uint32_t> frame(count);
        std::memcpy(frame.data(), bytes.data() + at, count * 4);
        shown.frames.push_back(std::move(frame));
        at += count * 4;
    }
    return shown;
}

template <class Pixel>
std::size_t differing(const std::vector<Pixel>& a, const std::vector<Pixel>& b) {
    if (a.size() != b.size()) return a.size() + b.size();
    std::size_t count = 0;
    for (std::size_t k = 0; k < a.size(); ++k) count += a[k] != b[k];
    return count;
}

struct Case {
    const char* name;
    const char* composer;  // the word of -compose, compared with the server composer's
    int width, height, depth;  // the screen
    std::vector<std::string> args;
    int frames;
    bool shared = false;  // enough work for several threads, where the machine has them
    std::vector<std::string> monitors = {};  // xrandr's geometries, side by side: a picture on each
};

// Large -speed values turn the picture far between frames, so each run
// shows many angles; the stacked plans take the root at their screen size.
const Case cases[] = {
    {"single plan", "client", 640, 480, 24, {"-speed", "1999"}, 6},
    {"single plan, depth 16", "client", 640, 480, 16, {"-speed", "-2711", "-size", "60"}, 5},
    {"four stages", "client", 640, 480, 24, {"-size", "5", "-speed", "3001"}, 4},
    // Paced frames stream the frame out past the caches, on one thread.
    {"paced, stacked", "client", 1283, 1001, 24, {"-root", "-size", "20", "-speed", "2221", "-wait", "20000"}, 3},
    {"four stages, depth 16", "client", 640, 480, 16, {"-size", "5", "-speed", "1920"}, 4},
    {"stacked, 19 points last", "client", 1920, 1080, 24, {"-root", "-size", "20", "-speed", "4999"}, 3, true},
    {"stacked, depth 16", "client", 1920, 1080, 16, {"-root", "-size", "20", "-speed", "1920"}, 2, true},
    // Rows that do not split evenly between the threads.
    {"stacked, odd size", "client", 1283, 1001, 24, {"-root", "-size", "20", "-speed", "-3331"}, 3, true},
    {"single plan, large", "client", 1283, 1001, 24, {"-root", "-size", "90", "-speed", "2221"}, 3, true},
    // A cell cut to the window, whose middle is all that the window shows;
    // enough lines that many cross it.
    {"cell cut to the window", "client", 640, 480, 24, {"-size", "3000", "-lines", "2000", "-speed", "2221"}, 3},
    // The ring composer's cores are cut to each angle: small and odd steps,
    // steps near a sixth of a turn, and small cells whose cores vanish.
    {"ring, single plan", "ring", 640, 480, 24, {"-speed", "1999"}, 6},
    {"ring, single plan, small steps", "ring", 640, 480, 24, {"-speed", "7"}, 4},
    {"ring, single plan, depth 16", "ring", 640, 480, 16, {"-speed", "-2711", "-size", "60"}, 5},
    {"ring, four stages", "ring", 640, 480, 24, {"-size", "5", "-speed", "3001"}, 4},
    {"ring, four stages, depth 16", "ring", 640, 480, 16, {"-size", "5", "-speed", "3839"}, 4},
    {"ring, tiny cells", "ring", 640, 480, 24, {"-size", "3", "-speed", "1111"}, 3},
    {"ring, cell cut to the window", "ring", 640, 480, 24, {"-size", "3000", "-lines", "2000", "-speed", "2221"}, 3},
    {"ring, stacked, 19 points last", "ring", 1920, 1080, 24, {"-root", "-size", "20", "-speed", "4999"}, 3},
    {"ring, stacked, depth 16", "ring", 1920, 1080, 16, {"-root", "-size", "20", "-speed", "-6913"}, 3},
    // Depth 8: PseudoColor, a pixel is a colormap cell in one byte.
    {"single plan, depth 8", "client", 640, 480, 8, {"-speed", "1999"}, 4},
    {"stacked, depth 8", "client", 1920, 1080, 8, {"-root", "-size", "20", "-speed", "4999"}, 2, true},
    {"ring, single plan, depth 8", "ring", 640, 480, 8, {"-speed", "-2711", "-size", "60"}, 4},
    {"ring, stacked, depth 8", "ring", 1920, 1080, 8, {"-root", "-size", "20", "-speed", "1920"}, 2},
    // Depth 15: two bytes a pixel, the top bit not the pixel's.
    {"single plan, depth 15", "client", 640, 480, 15, {"-speed", "-2711", "-size", "60"}, 4},
    {"stacked, depth 15", "client", 1920, 1080, 15, {"-root", "-size", "20", "-speed", "-6913"}, 2, true},
    {"ring, single plan, depth 15", "ring", 640, 480, 15, {"-speed", "1999"}, 4},
    {"ring, stacked, depth 15", "ring", 1920, 1080, 15, {"-root", "-size", "20", "-speed", "4999"}, 2},
    // Depth 30: four bytes a pixel, ten bits a colour, the top two not the pixel's.
    {"single plan, depth 30", "client", 640, 480, 30, {"-speed", "3001", "-size", "60"}, 4},
    {"stacked, depth 30", "client", 1920, 1080, 30, {"-root", "-size", "20", "-speed", "1920"}, 2, true},
    {"ring, single plan, depth 30", "ring", 640, 480, 30, {"-speed", "-2711"}, 4},
    {"ring, stacked, depth 30", "ring", 1920, 1080, 30, {"-root", "-size", "20", "-speed", "-3331"}, 2},
    // A picture per monitor: equal ones share a frame, another size has
    // its own plan, from the one cell.
    {"two monitors", "client", 2560, 720, 24, {"-root", "-size", "30", "-speed", "1999"}, 3, true,
     {"1280/339x720/190+0+0", "1280/339x720/190+1280+0"}},
    {"two monitor sizes", "client", 2280, 720, 24, {"-root", "-size", "30", "-speed", "-2711"}, 3, true,
     {"1280/339x720/190+0+0", "1000/265x720/190+1280+0"}},
    {"ring, two monitor sizes", "ring", 2280, 720, 24, {"-root", "-size", "30", "-speed", "-2711"}, 3, false,
     {"1280/339x720/190+0+0", "1000/265x720/190+1280+0"}},
};

class ComposerPixels : public testing::TestWithParam<std::size_t> {};

void expect_same_frames(const Shown& expected, const Shown& got, int frames) {
    EXPECT_EQ(expected.failure, "");
    EXPECT_EQ(got.failure, "");
    EXPECT_EQ(expected.composer, "server");
    ASSERT_EQ(expected.frames.size(), static_cast<std::size_t>(frames + 1));
    ASSERT_EQ(got.frames.size(), expected.frames.size());
    for (std::size_t f = 0; f < expected.frames.size(); ++f) {
        SCOPED_TRACE(testing::Message() << "frame " << f << (f == expected.frames.size() - 1 ? " (closed)" : ""));
        std::set<std::uint32_t> colours(expected.frames[f].begin() + 2, expected.frames[f].end());
        EXPECT_GT(colours.size(), 8u) << "a frame, not an empty window";
        EXPECT_EQ(differing(expected.frames[f], got.frames[f]), 0u);
    }
    EXPECT_EQ(differing(got.frames.back(), got.frames[got.frames.size() - 2]), 0u) << "the last frame stays";
}

// The reference is the server composer with frames back to back, each
// shown as the window's background; every composer gives its pixels both
// so and presented at the refresh, the server composer too.
TEST_P(ComposerPixels, ShowsTheServerComposersPixels) {
    const Case& c = cases[GetParam()];
    // -noreset: the children come one after the other, and a server that
    // resets when its only client leaves refuses the next while it does.
    PrivateXvfb server = start_private_xvfb(c.width, c.height, c.depth, {"-noreset"});
    ASSERT_FALSE(server.name.empty());
    ASSERT_TRUE(set_monitors(server.name, c.monitors));
    auto with = [&](std::vector<std::string> extra) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    };
    Shown expected = run_composer(server.name, with({"-compose", "server", "-novsync"}), c.frames);
    for (const char* pacing : {"-novsync", "-vsync"}) {
        SCOPED_TRACE(pacing);
        Shown got = run_composer(server.name, with({"-compose", c.composer, pacing}), c.frames);
        EXPECT_EQ(got.composer, c.composer);
        // At the refresh every case's window is small enough for one thread.
        if (std::string(c.composer) == "client") {
            if (c.shared && usable_processors() > 1 && std::string(pacing) == "-novsync")
                EXPECT_GT(got.threads, 1);
            else
                EXPECT_EQ(got.threads, 1);
        }
        expect_same_frames(expected, got, c.frames);
    }
    Shown presented = run_composer(server.name, with({"-compose", "server", "-vsync"}), c.frames);
    SCOPED_TRACE("server composer, presented");
    expect_same_frames(expected, presented, c.frames);
    fail_if_killed(stop_private_xvfb(server));
}

// auto, and client asked for by name, take the client composer where the
// server shares memory, and the ring composer where it cannot, with the
// same pixels either way, and through System V segments as through
// anonymous files.
TEST(ComposerChoice, TheRingComposerTakesOverWhereNoMemoryIsShared) {
    struct Server {
        std::vector<std::string> options;
        const char* taken;
    };
    for (const Server& s : {Server{{"-noreset"}, "client"}, Server{{"-noreset", "-extension", "MIT-SHM"}, "ring"}}) {
        PrivateXvfb server = start_private_xvfb(640, 480, 24, s.options);
        ASSERT_FALSE(server.name.empty());
        Shown expected = run_composer(server.name, {"-speed", "2222", "-compose", "server"}, 3);
        for (const char* word : {"auto", "client"})
            for (bool system_v : {false, true}) {
                SCOPED_TRACE(std::string(word) + " taking " + s.taken + (system_v ? ", System V" : ""));
                Shown got = run_composer(server.name, {"-speed", "2222", "-compose", word}, 3, system_v);
                EXPECT_EQ(got.composer, s.taken);
                expect_same_frames(expected, got, 3);
            }
        fail_if_killed(stop_private_xvfb(server));
    }
}

// From outside, through the program as it is run: -root -quit with one
// seed leaves the same wallpaper whichever composer of the table made it,
// shown at once or at the refresh. The cases above compare every frame of
// a front end started in process; this goes the whole way, the seed given
// on the command line, the composer chosen by its word at start-up and the
// frame kept as the root's background.
struct WallpaperCase {
    const char* name;
    int width, height, depth;  // the screen
    std::vector<std::string> args;
    std::vector<std::string> monitors = {};  // xrandr's geometries
};

const WallpaperCase wallpaper_cases[] = {
    {"single plan", 640, 480, 24, {}},
    {"stacked, depth 16", 1920, 1080, 16, {"-size", "20"}},
    {"four stages, depth 8", 1283, 1001, 8, {"-size", "5"}},
    {"cell cut to the screen, depth 30", 640, 480, 30, {"-size", "3000", "-lines", "2000"}},
    {"two monitor sizes", 2280, 720, 24, {"-size", "30"}, {"1280/339x720/190+0+0", "1000/265x720/190+1280+0"}},
    {"over two monitors", 2280, 720, 15, {"-size", "30", "-monitors", "span"},
     {"1280/339x720/190+0+0", "1000/265x720/190+1280+0"}},
};

class ComposerWallpaper : public testing::TestWithParam<std::size_t> {};

TEST_P(ComposerWallpaper, OneSeedLeavesOneWallpaperWhicheverComposerMadeIt) {
    const WallpaperCase& c = wallpaper_cases[GetParam()];
    XvfbServer server(c.width, c.height, {}, c.depth);
    ASSERT_TRUE(set_monitors(server.name(), c.monitors));
    Display* dpy = server.connection();
    auto wallpaper = [&](const std::string& word, const char* pacing) {
        std::vector<std::string> args = {"-root", "-quit", "-seed", "42", "-compose", word, pacing};
        args.insert(args.end(), c.args.begin(), c.args.end());
        RunResult run = run_program(server.name(), args, 60);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "") << "the composer asked for, nothing refused";
        return grab_window(dpy, DefaultRootWindow(dpy));
    };
    const Pixels expected = wallpaper("server", "-novsync");
    EXPECT_GT(expected.distinct(), 8u) << "a frame, not an empty root";
    for (const std::string& word : composer_words())
        for (const char* pacing : {"-novsync", "-vsync"}) {
            SCOPED_TRACE(word + " " + pacing);
            EXPECT_EQ(differing(wallpaper(word, pacing).values, expected.values), 0u);
        }
}

// A case's name as GoogleTest takes it: its letters and digits.
std::string test_name(const char* name) {
    std::string out;
    for (const char* p = name; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) out += *p;
    return out;
}

INSTANTIATE_TEST_SUITE_P(Screens, ComposerWallpaper, testing::Range<std::size_t>(0, std::size(wallpaper_cases)),
                         [](const testing::TestParamInfo<std::size_t>& run) {
                             return test_name(wallpaper_cases[run.param].name);
                         });

INSTANTIATE_TEST_SUITE_P(Plans, ComposerPixels, testing::Range<std::size_t>(0, std::size(cases)),
                         [](const testing::TestParamInfo<std::size_t>& run) {
                             return test_name(cases[run.param].name);
                         });

}  // namespace
