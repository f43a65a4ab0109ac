/*
 * Compares the cell renderer with a real X server and then times it. The command line is read
 * first, and a bad one ends the run with status 2 before any server is started. The comparison
 * feeds random cases to check_renderer over one connection and adds every chunk into a single
 * tally, printed at the end. The timing needs no server: it draws whole cells into memory through
 * a worker pool. Differences found are printed and do not change the status, which is 0 once the
 * options were good.
 */
#include "renderer_check.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/worker_pool.h"
#include "bench.h"
#include "elements/elements.h"
#include "geometry/plan.h"
#include "harness/renderer_differential.h"
#include "render/cell.h"

namespace {

// The seed of 1 stands when --seed is not given; the count is replaced, since the command line
// must give one.
struct CheckOptions {
    long elements = 1000000;
    std::uint64_t seed = 1;
};

// N first, then --seed S where given.
bool read_check_options(int argc, char** argv, CheckOptions& out) {
    char* end = nullptr;
    if (argc >= 1) out.elements = std::strtol(argv[0], &end, 10);
    // Empty text leaves end at its start and "100x" leaves it at the x, so both are refused. The
    // test of argc comes first because end is still null without an argument.
    bool good = argc >= 1 && end != argv[0] && *end == 0 && out.elements > 0;
    if (good && argc == 3 && std::strcmp(argv[1], "--seed") == 0)
        out.seed = std::strtoull(argv[2], &end, 10), good = *end == 0;
    else if (argc != 1)
        good = false;
    if (!good) std::fprintf(stderr, "xprismoire-bench: --renderer-check takes a count of elements above 0, then --seed S\n");
    return good;
}

// The differential run, by chunks so that the cases need not all be held.
void check_against_server(const CheckOptions& o) {
    Server server = start_server(64, 64);
    Display* d = server.name.empty() ? nullptr : XOpenDisplay(server.name.c_str());
    if (!d) {
        std::printf("renderer check: no private server\n");
        return;
    }
    CaseBounds bounds;
    // One generator runs through all the chunks, so the cases follow from the seed and not from
    // where the chunks are cut.
    std::mt19937_64 random(o.seed);
    DifferentialTally tally;
    double started = wall_seconds();
    constexpr long chunk = 100000;
    for (long at = 0; at < o.elements; at += chunk) {
        std::vector<DifferentialCase> cases;
        // The index runs on across chunks, and the last one may be short: 250,000 elements make
        // chunks of 100,000, 100,000 and 50,000.
        for (long i = at; i < std::min(o.elements, at + chunk); ++i) cases.push_back(random_case(random, i, bounds));
        check_renderer(d, bounds, cases, 64, tally);
    }
    std::printf("Renderer against Xvfb (depth 24, a cell of %d x %d, seed %llu): %ld elements, %ld wrong, %.1f s\n",
                bounds.width, bounds.height, static_cast<unsigned long long>(o.seed), tally.drawn(), tally.wrong(),
                wall_seconds() - started);
    std::printf("%s", tally.report().c_str());
    XCloseDisplay(d);
    stop_server(server, [](const std::string& why) { std::printf("renderer check: %s\n", why.c_str()); });
}

struct SpeedCase {
    const char* name;
    int lines, circles, line_thickness, circle_size, size;
};

// Microseconds a cell, drawn by `threads` threads sharing its rows.
double cell_microseconds(const SpeedCase& c, int threads) {
    Settings s;
    s.lines = c.lines, s.circles = c.circles, s.line_thickness = c.line_thickness, s.circle_size = c.circle_size;
    s.size = c.size;
    Elements e;
    RandomSequence random;
    create_elements(e, s, random, 42);
    LevelShape cell = compute_plan(1920, 1080, c.size).levels.front();
    CellInk ink{0, std::vector<std::uint32_t>(e.lines.size(), 0xff0000u), std::vector<std::uint32_t>(e.circles.size(), 0xff00u)};
    // Each line gets a colour of its own, 0xff0000, 0xff0001 and so on, while the circles share
    // one.
    for (std::size_t i = 0; i < ink.lines.size(); ++i) ink.lines[i] += static_cast<std::uint32_t>(i);
    PixelBuffer buffer;
    buffer.resize(cell.w, cell.h);
    ElementsLayout layout;
    // The threads are started before the clock, so that their creation is not in the figure.
    WorkerPool pool(threads);
    int frames = 0;
    double started = wall_seconds();
    // Runs for at least a second and at least 20 frames: a cell of 100 ms is drawn 20 times over 2
    // s and gives 100,000. The layout is made anew for each frame, at another turn, and is part of
    // the time.
    do {
        lay_out_elements(e, cell.cx, cell.cy, turns_of(frames * 128), layout);
        // Each part writes its own rows of the shared buffer and only reads the layout.
        auto draw = [&](int part, int parts) {
            RowRange rows = part_rows(part, parts, cell.h);
            render_cell_rows(e, layout, ink, DrawTarget{buffer, rows.begin, rows.end});
        };
        pool.run(draw);
        ++frames;
    } while (wall_seconds() - started < 1.0 || frames < 20);
    return (wall_seconds() - started) / frames * 1e6;
}

void renderer_speed() {
    const SpeedCase cases[] = {
        {"default cell (50 lines, 20 circles, -size 80)", 50, 20, 5, 10, 80},
        {"10,000 elements (5,000 lines of width 0-4, 5,000 circles of 0-9)", 5000, 5000, 5, 10, 80},
        {"10,000 elements, -line-thickness 40 -circle-size 80", 5000, 5000, 40, 80, 80},
    };
    int all = static_cast<int>(usable_processors());
    std::printf("\nRenderer speed, microseconds a cell (layout included):\n");
    std::printf("| cell | 1 core | %d cores |\n|---|---|---|\n", all);
    for (const SpeedCase& c : cases)
        std::printf("| %s | %.1f | %.1f |\n", c.name, cell_microseconds(c, 1), cell_microseconds(c, all));
}

}  // namespace

int run_renderer_check(int argc, char** argv) {
    CheckOptions options;
    if (!read_check_options(argc, argv, options)) return 2;
    check_against_server(options);
    renderer_speed();
    return 0;
}
