// xprismoire-bench [--smoke] [--scale F] [--rounds N] [--composers | --pacing | --refresh | --paced]
// xprismoire-bench --against OTHER-BENCH [--floor] [--smoke] [--scale F] [--rounds N]
// xprismoire-bench --frame-cost [--against OTHER-BENCH] [--rounds N] [--scale F] (frame_cost.cpp)
// xprismoire-bench --renderer-check N [--seed S]
// (--help lists the options; options.cpp holds their table.)
//
// Starts a private Xvfb large enough for 3840 x 2160 and, for each case, runs
// the program's real frame step in a fresh process (cases.cpp, case.cpp);
// then the start-up of the real binary to its first visible frame and the
// cost of a slow run at its own pace (start_up_times.cpp), the frame pacing
// of the real binary seen from outside (pacing.cpp), its frames at the
// refresh against frames back to back, on servers of their own
// (refresh.cpp), and the paced frames at sizes up to 7680x4320, on Xvfb and
// on XWayland where it is installed (paced.cpp). Prints Markdown tables.
// --smoke runs a few frames of everything and only checks that it all works.
// Every composer (-compose server, client, ring) is run on the same frame
// cases in N interleaved rounds (default 3); --composers runs only that.
// --pacing runs only the frame pacing, --refresh only the frames at the
// refresh, --paced only the paced frames at large sizes, over N rounds.
// --against runs the frame cases, each in turn by the other build's
// benchmark binary and by this one on the same server, N times in
// alternating order, and sets the two side by side; then every composer and
// the other build's client composer against the floor of an exact frame,
// and both builds' CPU per paced frame (against.cpp). --floor leaves out
// the first table.

#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "bench.h"
#include "renderer_check.h"

namespace {

// ---- the server's raw rate: large OR copies and nothing else ----

double raw_or_copy_rate(Display* dpy, bool smoke) {
    const int w = 1920, h = 1080;
    Window root = DefaultRootWindow(dpy);
    int depth = DefaultDepth(dpy, DefaultScreen(dpy));
    Pixmap from = XCreatePixmap(dpy, root, w, h, unsigned(depth));
    Pixmap to = XCreatePixmap(dpy, root, w, h, unsigned(depth));
    GC gc = XCreateGC(dpy, root, 0, nullptr);
    for (int k = 0; k < 64; ++k) {
        XSetForeground(dpy, gc, 0x10203u * unsigned(k + 1));
        XFillRectangle(dpy, from, gc, (k % 8) * w / 8, (k / 8) * h / 8, w / 8, h / 8);
    }
    XSetFunction(dpy, gc, GXor);
    XSetGraphicsExposures(dpy, gc, False);
    auto batch = [&](int n) {
        for (int k = 0; k < n; ++k) XCopyArea(dpy, from, to, gc, 0, 0, w, h, k % 7, k % 5);
        XSync(dpy, False);
    };
    batch(smoke ? 2 : 20);
    int copies = 0;
    double start = wall_seconds(), limit = smoke ? 0.1 : 1.5;
    while (wall_seconds() - start < limit) {
        batch(10);
        copies += 10;
    }
    double rate = copies * double(w) * h / (wall_seconds() - start);
    XFreeGC(dpy, gc);
    XFreePixmap(dpy, from);
    XFreePixmap(dpy, to);
    XSync(dpy, False);
    return rate;
}

// ---- the driver ----

// Its pictures go beside this binary, in the build directory.
void frame_pacing(BenchRun& run) {
    std::string self = self_path();
    run_pacing(run.dpy, run.server.pid, run.options.smoke, self.substr(0, self.rfind('/')), run.fail);
}

int ignore_errors(Display*, XErrorEvent*) { return 0; }

// The private server and the benchmark's own connection to it; false if
// either fails.
bool open_server(BenchRun& run) {
    run.server = start_server(3840, 2160);
    if (run.server.name.empty()) {
        std::fprintf(stderr, "xprismoire-bench: Xvfb did not start\n");
        return false;
    }
    run.dpy = XOpenDisplay(run.server.name.c_str());
    if (!run.dpy) {
        std::fprintf(stderr, "xprismoire-bench: cannot connect to %s\n", run.server.name.c_str());
        stop_server(run.server, run.fail);
        return false;
    }
    XSetErrorHandler(ignore_errors);
    return true;
}

// The exit status: 1 if any check failed.
int close_down(BenchRun& run) {
    XCloseDisplay(run.dpy);
    stop_server(run.server, run.fail);
    if (run.failures) std::printf("\n%d check(s) failed\n", run.failures);
    return run.failures ? 1 : 0;
}

void run_against(BenchRun& run) {
    std::printf("Server %s, 3840x2160x24; this build against %s, %d round(s)\n\n", run.server.name.c_str(),
                run.options.against.c_str(), run.options.rounds);
    meet_other_build(run);
    if (!run.options.floor_only) compare_against(run);
    floor_against(run);
    paced_against(run);
}

// The whole benchmark, in the order of its tables.
void run_everything(BenchRun& run) {
    CaseRuns done = frame_cases_table(run, raw_or_copy_rate(run.dpy, run.options.smoke));
    exposures_table(done);
    compare_composers(run);
    std::printf("\nRaw OR-copy rate after the cases: %.0f Mpixel/s\n", raw_or_copy_rate(run.dpy, run.options.smoke) / 1e6);
    start_up_from_outside(run);
    start_up_in_process(run);
    slow_run_line(run);
    frame_pacing(run);
    run_refresh(run.options.smoke, run.options.rounds, run.fail);
    run_paced(run.options.smoke, run.options.rounds, floor_on(run), run.fail);
}

void run_asked(BenchRun& run) {
    const BenchOptions& o = run.options;
    if (o.frame_cost_only) {
        // The other build is asked what it knows before its cases run.
        if (!o.against.empty()) meet_other_build(run);
        run_frame_cost(o.smoke, o.scale, o.rounds, o.against,
                       [&run](const Server& on, const BenchCase& one, const std::string& binary) {
                           Results r = run_case(run, one, {binary, "client", false, false, &on});
                           check_case(run, one, r, false);
                           return r;
                       },
                       run.fail);
    } else if (o.paced_only && !o.against.empty()) {
        meet_other_build(run);
        run_paced(o.smoke, o.rounds, floor_on(run), run.fail, run.other.program, o.sizes);
    } else if (!o.against.empty()) {
        run_against(run);
    } else if (o.pacing_only) {
        std::printf("Server %s, 3840x2160x24\n", run.server.name.c_str());
        frame_pacing(run);
    } else if (o.refresh_only) {
        run_refresh(o.smoke, o.rounds, run.fail);
    } else if (o.paced_only) {
        run_paced(o.smoke, o.rounds, floor_on(run), run.fail, "", o.sizes);
    } else if (o.composers_only) {
        std::printf("Server %s, 3840x2160x24\n", run.server.name.c_str());
        compare_composers(run);
    } else {
        run_everything(run);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--run-case") == 0)
        return run_case_process(argc - 2, argv + 2);
    if (argc > 1 && std::strcmp(argv[1], "--startup-steps") == 0)
        return run_startup_process(argc - 2, argv + 2);
    if (argc > 1 && std::strcmp(argv[1], "--renderer-check") == 0)
        return run_renderer_check(argc - 2, argv + 2);
    BenchRun run;
    bool help = false;
    if (!read_bench_options(argc, argv, run.options, help)) return 2;
    if (help) {
        print_bench_usage(stdout);
        return 0;
    }
    run.fail = [&run](const std::string& what) {
        std::fprintf(stderr, "xprismoire-bench: %s\n", what.c_str());
        ++run.failures;
    };
    if (!open_server(run)) return 1;
    run_asked(run);
    return close_down(run);
}
