// The tiling's pixmaps: a cell of which the window shows only the middle is
// cut to the window's size, and the frame stays the one the whole cell
// gives. In process, both tilings are composed from the same elements on a
// private Xvfb and their last levels compared; through the real program,
// no pixmap it holds outgrows the window, and with several monitors each
// picture still shows its own middle of the one cell.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "harness/private_xvfb.h"
#include "support/command_line.h"
#include "support/monitor_printers.h"
#include "support/xvfb.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "app/lifecycle.h"
#include "x11/front/x_front.h"
#include "x11/compose/frame.h"
#include "x11/compose/tiling.h"
#include "elements/drift.h"

namespace {

constexpr unsigned seed = 20261218;

Program* program = nullptr;  // made by start_up
XFront* front = nullptr;     // the X front end it runs on

struct Compared {
    std::int32_t angle, picture;
    std::int32_t differing;  // pixels of the picture's last level
    std::int32_t colours;    // in the whole cell's picture
};

struct Outcome {
    std::vector<PictureSize> cells;  // each picture's, as planned
    std::vector<Compared> frames;
    std::string failure;
};

std::vector<std::uint32_t> level_pixels(Display* d, const TileLevel& level) {
    XImage* image = XGetImage(d, level.pixmap, 0, 0, static_cast<unsigned>(level.w),
                              static_cast<unsigned>(level.h), AllPlanes, ZPixmap);
    if (!image) _exit(4);
    std::vector<std::uint32_t> values;
    values.reserve(static_cast<std::size_t>(level.w) * level.h);
    for (int y = 0; y < level.h; ++y)
        for (int x = 0; x < level.w; ++x) values.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y)));
    XDestroyImage(image);
    return values;
}

struct CutCase {
    const char* name;
    int width, height;  // the window; with monitors, the screen, drawn on as the root
    std::vector<std::string> monitors;  // xrandr's geometries, a picture on each
    int size;
    std::vector<PictureSize> cells;  // each picture's cell as planned
    std::vector<int> angles;         // one frame at each, the elements drifting between them
};

// Elements where the pictures show them: each line through a point of the
// largest picture's part of the cell, from anywhere in the square the
// elements start in to as far beyond, and the circles in that part. The
// first circle becomes a blue disc over all of it, which leaves the
// background (red) in the cell's corners: a corner of some copy of the
// whole cell that reached a picture would show there as magenta.
void place_in_pictures(Elements& e, Surface& sf, int width, int height, int size) {
    std::mt19937 random(static_cast<unsigned>(size));
    auto within = [&](double from, double to) { return std::uniform_real_distribution<double>(from, to)(random); };
    for (LineElement& line : e.lines) {
        double qx = within(-width / 2.0, width / 2.0), qy = within(-height / 2.0, height / 2.0);
        line.x1 = within(0, size);
        line.y1 = within(-size / 2.0, size / 2.0);
        line.x2 = 2 * qx - line.x1;
        line.y2 = 2 * qy - line.y1;
    }
    for (CircleElement& circle : e.circles) {
        circle.x = within(-width / 2.0, width / 2.0);
        circle.y = within(-height / 2.0, height / 2.0);
    }
    e.circles.front().x = e.circles.front().y = 0;
    e.circles.front().diameter = width + height;
    XSetForeground(sf.connection.display, sf.gcs.circle_gcs.front(), named_pixel(sf.connection.display, "blue"));
}

void write_or_end(int fd, const void* data, std::size_t n) {
    if (write(fd, data, n) != static_cast<ssize_t>(n)) _exit(5);
}

// The program's start-up planned every picture, and the frame step composes
// them as it does (the pictures beyond the first copy the first one's cell
// where it holds theirs); beside each, a tiling of the same plan with the
// whole cell, composed on its own.
[[noreturn]] void run_child(int fd, const std::string& display_name, const CutCase& c) {
    setenv("DISPLAY", display_name.c_str(), 1);
    std::vector<std::string> args = {"-size", std::to_string(c.size), "-compose", "server", "-novsync",
                                     "-bg", "red", "-lines", "60", "-line-thickness", "25", "-circles", "30",
                                     "-circle-size", "100"};
    if (c.monitors.empty())
        args.insert(args.end(), {"-geometry", std::to_string(c.width) + "x" + std::to_string(c.height) + "+0+0"});
    else
        args.push_back("-root");
    CommandLine line(args);
    front = new XFront;
    program = &start_up(*front, line.argc, line.argv(), {seed, false, nullptr});
    Surface& sf = front->surface;
    std::vector<const Tiling*> pictures = {&front->tiling};
    for (const View& v : front->pictures.others) pictures.push_back(&v.tiling);
    std::int32_t count = static_cast<std::int32_t>(pictures.size());
    write_or_end(fd, &count, sizeof count);
    std::vector<Tiling> whole(pictures.size());
    int largest_w = 0, largest_h = 0;
    for (std::size_t k = 0; k < pictures.size(); ++k) {
        const TileLevel& cell = pictures[k]->levels.front();
        PictureSize shape{cell.w, cell.h};
        write_or_end(fd, &shape, sizeof shape);
        TilingPlan plan = pictures[k]->plan;
        plan.levels.front() = {c.size + 1, c.size + 1, 2 * c.size + 3, 2 * c.size + 3, c.size};
        make_tiling(whole[k], sf, plan);
        largest_w = std::max(largest_w, plan.levels.back().w);
        largest_h = std::max(largest_h, plan.levels.back().h);
    }
    place_in_pictures(program->elements, sf, largest_w, largest_h, c.size);
    FrameLayout layout;
    for (int angle : c.angles) {
        drift_elements(program->elements, angle, 4000, program->random);
        compose_views(front->pictures, sf, front->tiling, *front->composer, program->elements, angle);
        for (std::size_t k = 0; k < pictures.size(); ++k) {
            compose_frame(sf, whole[k], program->elements, angle, layout);
            std::vector<std::uint32_t> got = level_pixels(sf.connection.display, pictures[k]->levels.back());
            std::vector<std::uint32_t> expected = level_pixels(sf.connection.display, whole[k].levels.back());
            Compared compared{angle, static_cast<std::int32_t>(k), 0,
                              static_cast<std::int32_t>(std::set(expected.begin(), expected.end()).size())};
            for (std::size_t i = 0; i < expected.size(); ++i) compared.differing += got[i] != expected[i];
            write_or_end(fd, &compared, sizeof compared);
        }
    }
    _exit(0);
}

Outcome run_cut(const CutCase& c) {
    Outcome outcome;
    // -noreset: xrandr's client leaves before the program's comes.
    PrivateXvfb server = start_private_xvfb(c.width, c.height, 24, {"-noreset"});
    if (server.name.empty()) return {{}, {}, "no server"};
    int fds[2];
    if (!set_monitors(server.name, c.monitors) || pipe(fds) != 0) {
        fail_if_killed(stop_private_xvfb(server));
        return {{}, {}, "no monitors or no pipe"};
    }
    pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        run_child(fds[1], server.name, c);
    }
    close(fds[1]);
    std::vector<char> bytes;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    fail_if_killed(stop_private_xvfb(server));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) outcome.failure = "child failed: " + std::to_string(status);
    std::int32_t count = 0;
    if (bytes.size() < sizeof count) return outcome;
    std::memcpy(&count, bytes.data(), sizeof count);
    std::size_t at = sizeof count;
    for (std::int32_t k = 0; k < count && at + sizeof(PictureSize) <= bytes.size(); ++k, at += sizeof(PictureSize)) {
        PictureSize shape;
        std::memcpy(&shape, bytes.data() + at, sizeof shape);
        outcome.cells.push_back(shape);
    }
    for (; at + sizeof(Compared) <= bytes.size(); at += sizeof(Compared)) {
        Compared compared;
        std::memcpy(&compared, bytes.data() + at, sizeof compared);
        outcome.frames.push_back(compared);
    }
    return outcome;
}

// Every pixmap of the client that owns the window.
void expect_pixmaps_within(Display* dpy, Window owned, int width, int height) {
    std::vector<std::pair<int, int>> sizes = client_pixmap_sizes(dpy, owned);
    EXPECT_FALSE(sizes.empty());
    for (auto [w, h] : sizes) EXPECT_TRUE(w <= width && h <= height) << "a pixmap of " << w << "x" << h;
}

}  // namespace

// Angles 15 and 45 degrees (960 and 2880) turn a corner of some ring's
// copies towards the window's centre, where the whole cell's pixmap stands
// furthest out of its mask. With size 400 in 300 x 300 the first ring's
// hexagons stay out of the window, but at such angles their corners reach
// it: that cell is kept whole. With two monitors, the first picture's cell
// holds the second's, which copies its middle, or the second draws a cell
// of its own.
TEST(CellCut, TheCutCellGivesTheWholeCellsFrame) {
    const std::vector<int> turns = {0, 960, 1000, 2880, 3333, 8640, 20000};
    const std::vector<std::string> larger_first = {"400/106x300/79+0+0", "301/80x201/53+400+0"},
                                   smaller_first = {"301/80x201/53+0+0", "400/106x300/79+301+0"};
    const CutCase cases[] = {
        {"largest cell, no ring", 300, 300, {}, 12443, {{300, 300}}, {960, 2880, 7001}},
        {"odd sides", 301, 299, {}, 5000, {{301, 299}}, {0, 960, 2880, 5555, 11111, 17000}},
        {"wide and low", 1000, 120, {}, 3000, {{1000, 120}}, {0, 960, 2880, 4321, 15000}},
        {"the smallest cell that is cut", 300, 300, {}, 681, {{300, 300}}, turns},
        {"hexagons out of the window, corners in", 300, 300, {}, 400, {{803, 803}}, turns},
        {"two monitors, the larger first", 701, 300, larger_first, 3000, {{400, 300}, {301, 201}}, turns},
        {"two monitors, the smaller first", 701, 300, smaller_first, 3000, {{301, 201}, {400, 300}}, turns},
        {"two monitors, one cell whole", 701, 300, smaller_first, 700, {{301, 201}, {1403, 1403}}, turns},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome outcome = run_cut(c);
        EXPECT_EQ(outcome.failure, "");
        EXPECT_EQ(outcome.cells, c.cells);
        ASSERT_EQ(outcome.frames.size(), c.angles.size() * c.cells.size());
        for (const Compared& f : outcome.frames) {
            EXPECT_EQ(f.differing, 0) << "picture " << f.picture << " at angle " << f.angle;
            EXPECT_GT(f.colours, 4) << "picture " << f.picture << " at angle " << f.angle
                                    << ": elements in it, not the disc alone";
        }
    }
}

// The largest cell in a small window, through the program: before, its cell
// alone was a pixmap of 24889 x 24889, some 2.5 GB in the server, and the
// client composer held it twice more in its own memory. Enough lines that
// some cross the window's middle, which is all of the cell it shows; how
// many do, and so how many colours a frame shows, is the seed's doing.
TEST(CellCut, TheLargestCellMakesNoPixmapLargerThanTheWindow) {
    XvfbServer server(640, 480);
    Display* dpy = server.connection();
    for (const char* composer : {"server", "client", "ring"}) {
        SCOPED_TRACE(composer);
        ProgramRun program(server.name(), {"-geometry", "300x300+0+0", "-size", "12443", "-lines", "10000",
                                           "-compose", composer});
        Window shell = wait_for_program_window(dpy, 30);
        ASSERT_NE(shell, None) << "no window; the program " << (program.running() ? "runs on" : "has ended")
                               << ", and said: " << program.err_so_far();
        Window canvas = first_child(dpy, shell);
        ASSERT_NE(canvas, None);
        // The frames told by the window's paintings, not by their colours:
        // the few lines that cross the window's middle may show no more
        // than a handful, and they turn about that middle, so that one
        // frame can look like the next for a while.
        DamageCounter frames(dpy, canvas);
        EXPECT_TRUE(wait_for_frames(frames, 2, 30)) << "the frames go on";
        expect_pixmaps_within(dpy, canvas, 300, 300);
        // The program's own memory: the toolkit, its buffers of the window's
        // size and its threads, far from the 2.5 GB of one cell.
        EXPECT_LT(process_status_kb(program.pid(), "VmHWM"), 200 * 1024);
        EXPECT_TRUE(program.running());
        end_with_sigint(program, 20);
        // The next composer's window is looked for once this one's is gone.
        ASSERT_TRUE(wait_until([&] { return find_program_window(dpy) == None; }, 10));
    }
}

// Two monitors of different sizes under the program's desktop window, the
// largest cell: each picture's cell is cut to its own size, the smaller
// picture's copied from the larger's, and so the smaller one shows the
// larger one's middle, pixel for pixel, in every frame.
TEST(CellCut, TwoMonitorsShowTheMiddleOfOneCell) {
    XvfbServer server(701, 300, {"-noreset"});
    Display* dpy = server.connection();
    ASSERT_TRUE(set_monitors(server.name(), {"400/106x300/79+0+0", "301/80x201/53+400+0"}));
    ProgramRun program(server.name(), {"-desktop", "-size", "12443", "-lines", "10000"});
    Window shell = wait_for_program_window(dpy, 30);
    ASSERT_NE(shell, None);
    Window root = DefaultRootWindow(dpy);
    ASSERT_TRUE(wait_for_frame(dpy, root, 30));
    auto smaller_is_the_middle = [&](const Pixels& p) {
        for (int y = 0; y < 201; ++y)
            for (int x = 0; x < 301; ++x)
                if (p.at(400 + x, y) != p.at(50 + x, 50 + y)) return false;
        return true;
    };
    Pixels first = grab_window(dpy, root);
    EXPECT_GT(first.distinct(), 5u);
    EXPECT_TRUE(smaller_is_the_middle(first));
    Pixels later = first;
    EXPECT_TRUE(wait_until([&] { return (later = grab_window(dpy, root)).values != first.values; }))
        << "the frames go on";
    EXPECT_TRUE(smaller_is_the_middle(later));
    expect_pixmaps_within(dpy, shell, 701, 300);
    end_with_sigint(program, 20);
}
