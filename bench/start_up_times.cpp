// The real binary's start-up, from outside and step by step in a process
// of this binary (startup.cpp), and its cost left to run at its own pace.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <set>

#include "bench.h"

namespace {

// Seconds from the exec of the real program to its first frame on the
// screen: its shell appears on the root window, and the screen there is
// read until it shows many colours (before the first frame the window is
// one plain colour).
double time_to_first_frame(BenchRun& run) {
    Display* dpy = run.dpy;
    Window root = DefaultRootWindow(dpy);
    XSelectInput(dpy, root, SubstructureNotifyMask);
    XSync(dpy, True);
    double start = wall_seconds();
    pid_t pid = spawn_program({}, run.server.name);
    double shown = -1;
    Window shell = 0;
    while (wall_seconds() - start < 10 && shown < 0) {
        while (XPending(dpy)) {
            XEvent event;
            XNextEvent(dpy, &event);
            if (event.type == MapNotify && !event.xmap.override_redirect) shell = event.xmap.window;
        }
        if (!shell) {
            usleep(200);
            continue;
        }
        XWindowAttributes at{};
        if (!XGetWindowAttributes(dpy, shell, &at) || at.map_state != IsViewable) continue;
        XImage* image = XGetImage(dpy, root, at.x, at.y, unsigned(at.width), unsigned(at.height),
                                  AllPlanes, ZPixmap);
        double now = wall_seconds();
        if (!image) continue;
        std::set<unsigned long> colours;
        for (int y = 0; y < at.height; y += 4)
            for (int x = 0; x < at.width; x += 4) colours.insert(XGetPixel(image, x, y));
        XDestroyImage(image);
        if (colours.size() >= 6) shown = now - start;
    }
    XSelectInput(dpy, root, NoEventMask);
    end_program(pid, run.fail);
    XSync(dpy, True);
    return shown;
}

}  // namespace

// Over several runs.
void start_up_from_outside(BenchRun& run) {
    std::vector<double> startups;
    for (int k = 0; k < (run.options.smoke ? 1 : 7); ++k) {
        double t = time_to_first_frame(run);
        if (t < 0) run.fail("the program showed no frame");
        else startups.push_back(t);
    }
    if (startups.empty()) return;
    std::sort(startups.begin(), startups.end());
    std::printf("Start-up, exec to first frame on the screen (defaults, %zu runs): median %.1f ms, "
                "fastest %.1f ms, slowest %.1f ms\n", startups.size(),
                startups[startups.size() / 2] * 1e3, startups.front() * 1e3,
                startups.back() * 1e3);
}

namespace {

// Each start-up step's times and requests, over the runs that worked.
struct StepRuns {
    std::map<std::string, std::vector<double>> seconds, requests;
};

StepRuns start_up_step_runs(BenchRun& run, const std::vector<const char*>& names) {
    StepRuns runs;
    for (int k = 0; k < (run.options.smoke ? 1 : 7); ++k) {
        Results r = run_bench_mode({"--startup-steps"}, run.server);
        if (!r.count("done")) {
            run.fail("the start-up steps did not run");
            break;
        }
        for (const char* name : names) runs.seconds[name].push_back(get(r, name));
        for (const char* name : names)
            runs.requests[name].push_back(get(r, (std::string(name) + "_requests").c_str()));
    }
    return runs;
}

// The median of each step; the exec makes no requests of its own.
void print_start_up_steps(const std::vector<const char*>& names, StepRuns& runs) {
    std::printf("Start-up steps in-process (median ms, requests):");
    for (const char* name : names) {
        auto& v = runs.seconds[name];
        auto& q = runs.requests[name];
        std::sort(v.begin(), v.end());
        std::sort(q.begin(), q.end());
        if (std::string(name) == "exec")
            std::printf(" %s %.1f;", name, v[v.size() / 2] * 1e3);
        else
            std::printf(" %s %.1f (%.0f);", name, v[v.size() / 2] * 1e3, q[q.size() / 2]);
    }
    std::printf("\n");
}

}  // namespace

// The same start-up in this binary, step by step (median of the runs).
void start_up_in_process(BenchRun& run) {
    const std::vector<const char*> names = {"exec", "settings", "open_display", "create_gcs",
                                            "plan_tiling", "create_elements", "load_animations",
                                            "handlers_and_wm", "first_frame"};
    StepRuns runs = start_up_step_runs(run, names);
    if (!runs.seconds.empty()) print_start_up_steps(names, runs);
}

// ---- the slow run ----

namespace {

struct SlowRun {
    double client_share = 0, server_share = 0;
    long rss_kb = 0;
};

// The program left to run at its own pace (-wait): CPU of the client and of
// the server as a share of one core, after start-up.
SlowRun slow_run(BenchRun& run, const std::vector<std::string>& args, double settle, double seconds) {
    SlowRun slow;
    pid_t pid = spawn_program(args, run.server.name);
    usleep(useconds_t(settle * 1e6));
    double t0 = wall_seconds(), c0 = process_cpu_seconds(pid), s0 = process_cpu_seconds(run.server.pid);
    usleep(useconds_t(seconds * 1e6));
    double t1 = wall_seconds(), c1 = process_cpu_seconds(pid), s1 = process_cpu_seconds(run.server.pid);
    slow.client_share = (c1 - c0) / (t1 - t0);
    slow.server_share = (s1 - s0) / (t1 - t0);
    slow.rss_kb = end_program(pid, run.fail);
    if (c0 < 0 || c1 < 0) run.fail("the slow run ended early");
    return slow;
}

}  // namespace

void slow_run_line(BenchRun& run) {
    const bool smoke = run.options.smoke;
    SlowRun slow = slow_run(run, {"-geometry", "1920x1080", "-wait", "33333"}, smoke ? 0.5 : 1.5, smoke ? 1.0 : 6.0);
    std::printf("Slow run (1920x1080, -wait 33333): client %.1f%% + server %.1f%% = %.1f%% "
                "of one core; client peak RSS %.1f MB\n", 100 * slow.client_share,
                100 * slow.server_share, 100 * (slow.client_share + slow.server_share),
                double(slow.rss_kb) / 1024);
}
