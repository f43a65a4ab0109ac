// xprismoire-bench [--smoke] [--scale F] [--rounds N] [--pacing | --composers | --refresh | --paced]
// xprismoire-bench --frame-cost [--against OTHER-BENCH] [--rounds N] [--scale F] (frame_cost.cpp)
// xprismoire-bench --against OTHER-BENCH [--floor] [--rounds N] [--scale F]
//
// Starts a private Xvfb large enough for 3840 x 2160 and, for each case, runs
// the program's real frame step in a fresh process (see case.cpp); then the
// start-up of the real binary to its first visible frame, the cost of a
// slow run at its own pace (-wait), the frame pacing of the real binary
// seen from outside (pacing.cpp), and its frames at the refresh against
// frames back to back, on servers of their own (refresh.cpp), and the paced
// frames at sizes up to 7680x4320, on Xvfb and on XWayland where it is
// installed (paced.cpp). Prints one Markdown table row per case.
// --smoke runs a few frames of everything and only checks that it all works.
// Every composer (-compose server, client, ring) is run on the same frame
// cases in N interleaved rounds (default 3); --composers runs only that.
// --pacing runs only the frame pacing, --refresh only the frames at the
// refresh, --paced only the paced frames at large sizes, over N rounds. --against runs only the frame cases,
// each in turn by the other build's benchmark binary and by this one on the
// same server, N times in alternating order, and sets the two side by side;
// then the client composer of both against the floor of an exact frame, and
// both builds' CPU per paced frame. --floor leaves out the first table.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bench.h"
#include "x11/compose/composer.h"

namespace {

bool smoke = false;
double scale = 1.0;
Server server;
int failures = 0;

void fail(const std::string& what) {
    std::fprintf(stderr, "xprismoire-bench: %s\n", what.c_str());
    ++failures;
}

std::string self_path() {
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "xprismoire-bench";
    path[n] = 0;
    return path;
}

// Runs a process of this binary in the given mode with DISPLAY set to the
// private server (or another); what it writes to fd 3 comes back as
// key-value figures.
Results run_mode(const std::vector<std::string>& args, const std::string& binary = "", const Server& on = server) {
    int fds[2];
    Results results;
    if (pipe(fds) != 0) return results;
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        dup2(fds[1], 3);
        if (fds[1] != 3) close(fds[1]);
        setenv("DISPLAY", on.name.c_str(), 1);
        setenv("BENCH_EXEC_TIME", std::to_string(wall_seconds()).c_str(), 1);
        std::string self = binary.empty() ? self_path() : binary;
        std::vector<std::string> all = {"xprismoire-bench"};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(self.c_str(), argv.data());
        _exit(127);
    }
    close(fds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, std::size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    std::istringstream lines(text);
    std::string key;
    double value;
    while (lines >> key >> value) results[key] = value;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !results.count("done"))
        results.erase("done");
    return results;
}

// ---- the server's raw rate: large OR copies and nothing else ----

double raw_or_copy_rate(Display* dpy) {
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

}  // namespace

// ---- the real binary ----

pid_t spawn_program(const std::vector<std::string>& args, const std::string& display, const std::string& binary) {
    std::string program = binary.empty() ? std::string(XPRISMOIRE_BINARY) : binary;
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        // Where an installed program finds its animation file; the default
        // run reads it at start-up.
        if (chdir(XPRISMOIRE_SOURCE_DIR "/data") != 0) _exit(126);
        setenv("DISPLAY", display.empty() ? server.name.c_str() : display.c_str(), 1);
        std::vector<std::string> all = {program};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    return pid;
}

bool still_running(pid_t pid) {
    siginfo_t info{};
    return waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

// Ends a program this benchmark started; returns its peak RSS in kB. One
// that does not end within a limit of SIGTERM is killed, and that fails.
long end_program(pid_t pid) {
    kill(pid, SIGTERM);
    int status = 0;
    rusage usage{};
    const double limit = 10, start = wall_seconds();
    pid_t done = 0;
    while ((done = wait4(pid, &status, WNOHANG, &usage)) == 0 && wall_seconds() - start < limit) usleep(10000);
    if (done == 0) {
        kill(pid, SIGKILL);
        wait4(pid, &status, 0, &usage);
        fail("the program (pid " + std::to_string(pid) + ") did not end within 10 s of SIGTERM; killed with SIGKILL");
    }
    return usage.ru_maxrss;
}

namespace {

// ---- the frame cases, one process each ----

std::vector<BenchCase> cases() {
    return {
        {"defaults 400x400", 400, 400, {}, 1500, true},
        {"defaults 1920x1080", 1920, 1080, {}, 200, true},
        {"defaults 3840x2160", 3840, 2160, {}, 60, true},
        {"-size 20, 1920x1080", 1920, 1080, {"-size", "20"}, 300, false},
        {"defaults 2560x1440", 2560, 1440, {}, 120, false},
        {"-lines 500 -circles 200, 1920x1080", 1920, 1080, {"-lines", "500", "-circles", "200"},
         150, false},
    };
}

// One case process. `compose` is the word given with -compose (none: the
// server composer); `bound` runs the bare loop beside the frames, which
// sends the server composer's requests and so is meaningful only for it.
// Whether another build's benchmark passes its program -novsync: builds
// from before frames were paced at the refresh know no such word, and their
// frames are back to back without it.
bool knows_vsync_words(const std::string& bench_binary) {
    FILE* file = std::fopen(bench_binary.c_str(), "rb");
    if (!file) return false;
    const std::string word = "novsync";
    std::string carried;
    char buffer[1 << 16];
    bool found = false;
    for (std::size_t n; !found && (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
        std::string text = carried + std::string(buffer, n);
        found = text.find(word) != std::string::npos;
        carried = text.substr(text.size() - std::min(text.size(), word.size()));
    }
    std::fclose(file);
    return found;
}

// The other build of --against, where there is one, and what its words are.
std::string other_bench;
bool other_knows_vsync = true;

Results run_case(const BenchCase& one, const std::string& binary = "", const std::string& compose = "",
                 bool bound = true, bool floor = false, const Server& on = server) {
    int frames = smoke ? 4 : std::max(10, int(one.frames * scale));
    bool exposures = one.exposures && compose.empty();
    std::vector<std::string> args = {
        "--run-case", "--result-fd", "3", "--server-pid", std::to_string(on.pid),
        "--warmup", std::to_string(smoke ? 2 : std::max(5, frames / 10)),
        "--frames", std::to_string(frames),
        "--bound-frames", std::to_string(bound ? frames : 0),
        "--lag-frames", std::to_string(smoke ? 6 : frames),
        "--rounds", std::to_string(smoke ? 1 : 4),
        "--exposure-rounds", std::to_string(exposures ? (smoke ? 1 : 3) : 0)};
    // Only this build's case process knows the floor.
    if (floor) args.insert(args.end(), {"--floor-frames", std::to_string(frames)});
    args.insert(args.end(), {"--", "xprismoire"});
    args.insert(args.end(), one.options.begin(), one.options.end());
    // Frames back to back: the composers' own speed, not the display's
    // refresh; without a word, the server composer, whose requests the bare
    // loop sends.
    args.insert(args.end(), {"-compose", compose.empty() ? "server" : compose});
    if (binary.empty() || other_knows_vsync) args.push_back("-novsync");
    args.push_back("-geometry");
    args.push_back(std::to_string(one.width) + "x" + std::to_string(one.height));
    return run_mode(args, binary, on);
}

double get(const Results& r, const char* key) {
    auto it = r.find(key);
    return it == r.end() ? std::nan("") : it->second;
}

void print_case(const BenchCase& one, const Results& r, double raw_rate) {
    double fps = get(r, "fps");
    double copied = get(r, "pixels_copies");
    double pixels = get(r, "pixels_fills") + copied + get(r, "pixels_clear");
    double client = get(r, "client_cpu"), srv = get(r, "server_cpu");
    // In a very short run the server's clock ticks (10 ms) may not have moved.
    if (!(srv > 0)) srv = std::nan("");
    std::printf("| %s | %d | %.1f | %.3f | %.2f | %.1f%% | %.0f | %.0f | %.0f | %.2f (%.2f) "
                "| %.1f | %.2f | %.0f | %.0f%% | %.0f / %.1f / %.1f | %.0f / %.0f | %.1f |\n",
                one.name.c_str(), int(get(r, "stages")), fps, client * 1e3, srv * 1e3,
                100 * client / srv, get(r, "requests"), get(r, "bytes"), get(r, "events"),
                pixels / 1e6, copied / 1e6, get(r, "bound_fps"), fps / get(r, "bound_fps"),
                pixels * fps / 1e6, 100 * pixels * fps / raw_rate, get(r, "lag_max"),
                get(r, "lag_mean"), get(r, "drain_frames"), get(r, "late_max") * 1e3,
                get(r, "late_mean") * 1e3, get(r, "rss_kb") / 1024);
    std::fflush(stdout);
}

void check_case(const BenchCase& one, const Results& r, bool bound = true) {
    if (!r.count("done")) return fail(one.name + ": the case process failed");
    for (const char* key : {"fps", "requests", "bytes", "pixels_copies"})
        if (!(get(r, key) > 0)) return fail(one.name + ": no figure for " + key);
    if (!(get(r, "lag_heard") == get(r, "lag_frames")))
        fail(one.name + ": the server's progress was not heard for every frame");
    // Whole pixmaps are copied, so no copy needs an exposure event; any that
    // come are work for the server and the client for nothing.
    if (get(r, "events") != 0)
        fail(one.name + ": the frames make the server send exposure events");
    if (!bound) return;
    if (!(get(r, "bound_fps") > 0)) return fail(one.name + ": no figure for bound_fps");
    // The bound sends the frame's requests plus one round trip; the program
    // sends the same, with or without a round trip of its own.
    double extra = get(r, "bound_requests") - get(r, "requests");
    if (extra < -0.001 || extra > 1.001)
        fail(one.name + ": the bare frames do not send the program's requests");
}

// The floor of an exact frame for the case, measured beside this build's
// client composer in its case process, on the given server.
Results floor_on(const Server& on, const BenchCase& one) {
    Results r = run_case(one, "", "client", false, true, on);
    check_case(one, r, false);
    if (r.count("done") && !(get(r, "floor_fps") > 0)) fail(one.name + ": no figure for the floor");
    return r;
}

using CaseRuns = std::vector<std::pair<BenchCase, Results>>;

// The first table: every frame case, its figures set against the server's
// raw rate measured just before.
CaseRuns frame_cases_table(Display* dpy) {
    double raw_before = raw_or_copy_rate(dpy);
    std::printf("Server %s, 3840x2160x24; raw OR-copy rate %.0f Mpixel/s\n\n", server.name.c_str(),
                raw_before / 1e6);
    std::printf("| case | stages | frames/s | client ms/frame | server ms/frame | client/server "
                "| requests/frame | bytes/frame | events/frame | Mpixel/frame (copied) | bound frames/s "
                "| achieved/bound | Mpixel/s | of raw OR-copy | lag frames max / mean / at end "
                "| lag ms max / mean | peak RSS MB |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    std::fflush(stdout);
    CaseRuns done;
    for (const BenchCase& one : cases()) {
        Results r = run_case(one);
        check_case(one, r);
        print_case(one, r, raw_before);
        done.emplace_back(one, r);
    }
    return done;
}

// The copies' graphics exposures, from the cases that ran them on and off.
void exposures_table(const CaseRuns& done) {
    std::printf("\nThe copies' graphics exposures, on and off in alternating rounds of one process:\n\n"
                "| case | exposures | frames/s | client ms/frame | server ms/frame | events/frame |\n"
                "|---|---|---|---|---|---|\n");
    for (const auto& [one, r] : done) {
        if (!one.exposures) continue;
        for (const char* tag : {"on", "off"}) {
            std::string p = std::string("exposures_") + tag + "_";
            std::printf("| %s | %s | %.1f | %.3f | %.2f | %.0f |\n", one.name.c_str(), tag,
                        get(r, (p + "fps").c_str()), get(r, (p + "client_cpu").c_str()) * 1e3,
                        get(r, (p + "server_cpu").c_str()) * 1e3, get(r, (p + "events").c_str()));
        }
    }
}

// ---- the start-up ----


// Seconds from the exec of the real program to its first frame on the
// screen: its shell appears on the root window, and the screen there is
// read until it shows many colours (before the first frame the window is
// one plain colour).
double time_to_first_frame(Display* dpy) {
    Window root = DefaultRootWindow(dpy);
    XSelectInput(dpy, root, SubstructureNotifyMask);
    XSync(dpy, True);
    double start = wall_seconds();
    pid_t pid = spawn_program({});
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
    end_program(pid);
    XSync(dpy, True);
    return shown;
}

// The real binary's start-up, seen from outside, over several runs.
void start_up_from_outside(Display* dpy) {
    std::vector<double> startups;
    for (int k = 0; k < (smoke ? 1 : 7); ++k) {
        double t = time_to_first_frame(dpy);
        if (t < 0) fail("the program showed no frame");
        else startups.push_back(t);
    }
    if (startups.empty()) return;
    std::sort(startups.begin(), startups.end());
    std::printf("Start-up, exec to first frame on the screen (defaults, %zu runs): median %.1f ms, "
                "fastest %.1f ms, slowest %.1f ms\n", startups.size(),
                startups[startups.size() / 2] * 1e3, startups.front() * 1e3,
                startups.back() * 1e3);
}

// Each start-up step's times and requests, over the runs that worked.
struct StepRuns {
    std::map<std::string, std::vector<double>> seconds, requests;
};

StepRuns start_up_step_runs(const std::vector<const char*>& names) {
    StepRuns runs;
    for (int k = 0; k < (smoke ? 1 : 7); ++k) {
        Results r = run_mode({"--startup-steps"});
        if (!r.count("done")) {
            fail("the start-up steps did not run");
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

// The same start-up in this binary, step by step (median of the runs).
void start_up_in_process() {
    const std::vector<const char*> names = {"exec", "settings", "open_display", "create_gcs",
                                            "plan_tiling", "create_elements", "load_animations",
                                            "handlers_and_wm", "first_frame"};
    StepRuns runs = start_up_step_runs(names);
    if (!runs.seconds.empty()) print_start_up_steps(names, runs);
}

// ---- the slow run ----

struct SlowRun {
    double client_share = 0, server_share = 0;
    long rss_kb = 0;
};

// The program left to run at its own pace (-wait): CPU of the client and of
// the server as a share of one core, after start-up.
SlowRun slow_run(const std::vector<std::string>& args, double settle, double seconds) {
    SlowRun run;
    pid_t pid = spawn_program(args);
    usleep(useconds_t(settle * 1e6));
    double t0 = wall_seconds(), c0 = process_cpu_seconds(pid), s0 = process_cpu_seconds(server.pid);
    usleep(useconds_t(seconds * 1e6));
    double t1 = wall_seconds(), c1 = process_cpu_seconds(pid), s1 = process_cpu_seconds(server.pid);
    run.client_share = (c1 - c0) / (t1 - t0);
    run.server_share = (s1 - s0) / (t1 - t0);
    run.rss_kb = end_program(pid);
    if (c0 < 0 || c1 < 0) fail("the slow run ended early");
    return run;
}

void slow_run_line() {
    SlowRun slow = slow_run({"-geometry", "1920x1080", "-wait", "33333"}, smoke ? 0.5 : 1.5,
                            smoke ? 1.0 : 6.0);
    std::printf("Slow run (1920x1080, -wait 33333): client %.1f%% + server %.1f%% = %.1f%% "
                "of one core; client peak RSS %.1f MB\n", 100 * slow.client_share,
                100 * slow.server_share, 100 * (slow.client_share + slow.server_share),
                double(slow.rss_kb) / 1024);
}

// ---- the frame pacing (pacing.cpp) ----

// Its pictures go beside this binary, in the build directory.
void frame_pacing(Display* dpy) {
    std::string self = self_path();
    run_pacing(dpy, server.pid, smoke, self.substr(0, self.rfind('/')), fail);
}

// ---- this build against another ----

double mean_of(const std::vector<Results>& runs, const char* key) {
    double sum = 0;
    for (const Results& r : runs) sum += get(r, key);
    return runs.empty() ? std::nan("") : sum / double(runs.size());
}

// Every frame case run by the other build's benchmark and by this one, in
// turn on the same server: other, this; this, other; ... so that a change in
// the machine's load falls on both alike. Ratios are this one over the other.
void compare_against(const std::string& other, int rounds) {
    std::printf("| case | stages | requests/frame other / this | frames/s other | frames/s this "
                "| this/other | client ms/frame other | client ms/frame this | this/other "
                "| server ms/frame other | server ms/frame this | achieved/bound other / this |\n"
                "|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    std::fflush(stdout);
    for (const BenchCase& one : cases()) {
        std::vector<Results> theirs, ours;
        std::vector<double> fps_ratio, cpu_ratio;
        for (int round = 0; round < rounds; ++round) {
            Results a, b;
            if (round % 2 == 0) {
                a = run_case(one, other);
                b = run_case(one);
            } else {
                b = run_case(one);
                a = run_case(one, other);
            }
            check_case(one, a);
            check_case(one, b);
            theirs.push_back(a);
            ours.push_back(b);
            fps_ratio.push_back(get(b, "fps") / get(a, "fps"));
            cpu_ratio.push_back(get(b, "client_cpu") / get(a, "client_cpu"));
        }
        std::printf("| %s | %.0f | %.0f / %.0f | %.1f | %.1f | %s | %.3f | %.3f | %s | %.2f | %.2f "
                    "| %.2f / %.2f |\n",
                    one.name.c_str(), mean_of(ours, "stages"), mean_of(theirs, "requests"),
                    mean_of(ours, "requests"), mean_of(theirs, "fps"), mean_of(ours, "fps"),
                    ratio_text(fps_ratio).c_str(), mean_of(theirs, "client_cpu") * 1e3,
                    mean_of(ours, "client_cpu") * 1e3, ratio_text(cpu_ratio).c_str(),
                    mean_of(theirs, "server_cpu") * 1e3, mean_of(ours, "server_cpu") * 1e3,
                    mean_of(theirs, "fps") / mean_of(theirs, "bound_fps"),
                    mean_of(ours, "fps") / mean_of(ours, "bound_fps"));
        std::fflush(stdout);
    }
}

// Every composer against the floor of an exact frame (measured in this
// build's client composer's case process, in the same rounds as its
// frames), and the other build's client composer, in interleaved rounds:
// the other build first in even rounds, last in odd ones, this build's
// composers turned by one from round to round.
std::vector<BenchCase> floor_cases() {
    return {
        {"defaults 1920x1080", 1920, 1080, {}, 200, false},
        {"defaults 2560x1440", 2560, 1440, {}, 120, false},
        {"defaults 3840x2160", 3840, 2160, {}, 90, false},
        {"-size 1000, 1920x1080", 1920, 1080, {"-size", "1000"}, 200, false},
    };
}

std::vector<double> of_runs(const std::vector<Results>& runs, const std::function<double(const Results&)>& f) {
    std::vector<double> values;
    for (const Results& r : runs) values.push_back(f(r));
    return values;
}

void floor_against(const std::string& other, int rounds) {
    const std::vector<std::string> words = composing_words();
    const std::size_t client = std::size_t(std::find(words.begin(), words.end(), "client") - words.begin());
    std::printf("\nEvery composer against the floor of an exact frame (the cell drawn and read back whole, "
                "a ready frame put from shared memory, one after the other; \"frame written\": the same with "
                "every pixel of the frame written again before each put, on one thread), %d interleaved round(s); "
                "medians with the rounds' range; ratios are of the same round's runs; CPU in ms per frame; "
                "\"x server\" is against this build's server composer:\n\n"
                "| case | composer | frames/s | x floor | x server | client CPU | server CPU |\n"
                "|---|---|---|---|---|---|---|\n",
                rounds);
    std::fflush(stdout);
    for (const BenchCase& one : floor_cases()) {
        // runs[0..words) this build's composers, runs[words] the other build's client composer
        std::vector<std::vector<Results>> runs(words.size() + 1);
        for (int round = 0; round < rounds; ++round) {
            auto other_run = [&] {
                Results r = run_case(one, other, "client", false);
                check_case(one, r, false);
                runs[words.size()].push_back(r);
            };
            if (round % 2 == 0) other_run();
            for (std::size_t k = 0; k < words.size(); ++k) {
                std::size_t which = (k + std::size_t(round)) % words.size();
                Results r = run_case(one, "", words[which], false, which == client);
                check_case(one, r, false);
                if (which == client && !(get(r, "floor_fps") > 0)) fail(one.name + ": no figure for the floor");
                runs[which].push_back(r);
            }
            if (round % 2 == 1) other_run();
        }
        const std::vector<Results>& floors = runs[client];
        auto fps = [](const Results& r) { return get(r, "fps"); };
        auto ms = [](const std::vector<Results>& list, const char* key) {
            return ratio_text(of_runs(list, [key](const Results& r) { return get(r, key) * 1e3; }));
        };
        std::printf("| %s | floor | %s | 1 | - | %s | %s |\n", one.name.c_str(),
                    ratio_text(of_runs(floors, [](const Results& r) { return get(r, "floor_fps"); })).c_str(),
                    ms(floors, "floor_client_cpu").c_str(), ms(floors, "floor_server_cpu").c_str());
        std::vector<double> written_x_floor;
        for (const Results& r : floors) written_x_floor.push_back(get(r, "floor_written_fps") / get(r, "floor_fps"));
        std::printf("| %s | floor, frame written | %s | %s | - | %s | %s |\n", one.name.c_str(),
                    ratio_text(of_runs(floors, [](const Results& r) { return get(r, "floor_written_fps"); })).c_str(),
                    ratio_text(written_x_floor).c_str(), ms(floors, "floor_written_client_cpu").c_str(),
                    ms(floors, "floor_written_server_cpu").c_str());
        for (std::size_t w = 0; w <= words.size(); ++w) {
            const std::vector<Results>& mine = runs[w];
            std::vector<double> x_floor, x_server;
            for (std::size_t k = 0; k < mine.size() && k < floors.size(); ++k) {
                x_floor.push_back(fps(mine[k]) / get(floors[k], "floor_fps"));
                if (k < runs[0].size()) x_server.push_back(fps(mine[k]) / fps(runs[0][k]));
            }
            std::string name = w < words.size() ? words[w] : "client, other build";
            std::printf("| %s | %s | %s | %s | %s | %s | %s |\n", one.name.c_str(), name.c_str(),
                        ratio_text(of_runs(mine, fps)).c_str(), ratio_text(x_floor).c_str(),
                        ratio_text(x_server).c_str(), ms(mine, "client_cpu").c_str(), ms(mine, "server_cpu").c_str());
        }
        std::fflush(stdout);
    }
}

// ---- every composer on the same frames ----

std::vector<BenchCase> composer_cases() {
    return {
        {"defaults 400x400", 400, 400, {}, 1500, false},
        {"defaults 1920x1080", 1920, 1080, {}, 200, false},
        {"-size 20, 1920x1080", 1920, 1080, {"-size", "20"}, 300, false},
        {"defaults 2560x1440", 2560, 1440, {}, 120, false},
        {"defaults 3840x2160", 3840, 2160, {}, 90, false},
    };
}

// Each frame case with each composer, a fresh case process each time, in
// rounds: every round runs every case with every composer of the composers'
// table, the first row's (the server composer) first, their order
// turned by one from round to round, so that a change in the machine's load
// falls on all alike. Ratios are against the server composer's run of the
// same case in the same round: the median of the rounds, with their range.
void compare_composers(int rounds) {
    std::vector<BenchCase> list = composer_cases();
    const std::vector<std::string> composer_words = composing_words();
    const int composers = static_cast<int>(composer_words.size());
    // runs[case][composer][round]
    std::vector<std::vector<std::vector<Results>>> runs(list.size(),
                                                        std::vector<std::vector<Results>>(composer_words.size()));
    for (int round = 0; round < rounds; ++round)
        for (std::size_t c = 0; c < list.size(); ++c)
            for (int k = 0; k < composers; ++k) {
                int which = (k + round) % composers;
                const BenchCase& one = list[c];
                bool on_server = which == 0;
                Results r = run_case(one, "", composer_words[which].c_str(), on_server);
                std::string name = one.name + ", -compose " + composer_words[which];
                BenchCase named = one;
                named.name = name;
                check_case(named, r, on_server);
                if (r.count("done") && get(r, "composer") != which)
                    fail(name + ": the program composed with another composer");
                runs[c][std::size_t(which)].push_back(r);
            }
    std::printf("\nEvery composer on the same cases, %d round(s), a fresh process for each run, the "
                "composers' order turned from round to round. Means over the rounds; \"x server\" is "
                "the median of the rounds' ratios to the server composer's run of the same round, with their "
                "range; frames/s has the rounds' range too:\n\n"
                "| case | composer | threads | frames/s | frames/s x server | client ms/frame "
                "| server ms/frame | client+server ms/frame | CPU/frame x server | requests/frame "
                "| bytes/frame | achieved/bound | lag frames max / mean / at end | lag ms max / mean "
                "| peak RSS MB | level pixmaps MB (server) | client composer's buffers MB |\n"
                "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n",
                rounds);
    auto cpu = [](const Results& r) { return get(r, "client_cpu") + get(r, "server_cpu"); };
    for (std::size_t c = 0; c < list.size(); ++c) {
        const std::vector<Results>& base = runs[c][0];
        for (int which = 0; which < composers; ++which) {
            const std::vector<Results>& mine = runs[c][std::size_t(which)];
            std::vector<double> fps_ratio, cpu_ratio;
            double lag_max = 0;
            for (std::size_t k = 0; k < mine.size() && k < base.size(); ++k) {
                fps_ratio.push_back(get(mine[k], "fps") / get(base[k], "fps"));
                cpu_ratio.push_back(cpu(mine[k]) / cpu(base[k]));
            }
            for (const Results& r : mine) lag_max = std::max(lag_max, get(r, "lag_max"));
            double late_max = 0;
            for (const Results& r : mine) late_max = std::max(late_max, get(r, "late_max"));
            std::string bound = "-";
            if (which == 0) {
                char text[32];
                std::snprintf(text, sizeof text, "%.2f", mean_of(mine, "fps") / mean_of(mine, "bound_fps"));
                bound = text;
            }
            double client = mean_of(mine, "client_cpu"), srv = mean_of(mine, "server_cpu");
            double fps_low = INFINITY, fps_high = 0;
            for (const Results& r : mine) {
                fps_low = std::min(fps_low, get(r, "fps"));
                fps_high = std::max(fps_high, get(r, "fps"));
            }
            char fps_text[64];
            std::snprintf(fps_text, sizeof fps_text, "%.1f (%.1f to %.1f)", mean_of(mine, "fps"), fps_low, fps_high);
            std::printf("| %s | %s | %.0f | %s | %s | %.3f | %.2f | %.2f | %s | %.0f | %.0f | %s "
                        "| %.0f / %.1f / %.1f | %.0f / %.0f | %.1f | %.1f | %.1f |\n",
                        list[c].name.c_str(), composer_words[which].c_str(), std::max(1.0, mean_of(mine, "client_threads")),
                        fps_text, which == 0 ? "1" : ratio_text(fps_ratio).c_str(), client * 1e3,
                        srv * 1e3, (client + srv) * 1e3, which == 0 ? "1" : ratio_text(cpu_ratio).c_str(),
                        mean_of(mine, "requests"), mean_of(mine, "bytes"), bound.c_str(), lag_max,
                        mean_of(mine, "lag_mean"), mean_of(mine, "drain_frames"), late_max * 1e3,
                        mean_of(mine, "late_mean") * 1e3, mean_of(mine, "rss_kb") / 1024,
                        mean_of(mine, "pixmaps_bytes") / 1e6,
                        mean_of(mine, "client_buffers_bytes") / 1e6);
        }
        std::fflush(stdout);
    }
}

// ---- the driver ----

struct DriverOptions {
    bool smoke = false;
    double scale = 1.0;
    std::string against;
    int rounds = 3;
    bool pacing_only = false, composers_only = false, refresh_only = false, paced_only = false;
    bool floor_only = false;  // with --against: only the floor and the paced frames
    bool frame_cost_only = false;  // with --against, the other build's beside this one's
};

// False, with the usage printed, if the command line cannot be read.
bool read_driver_options(int argc, char** argv, DriverOptions& options) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--smoke") == 0) options.smoke = true;
        else if (std::strcmp(argv[i], "--scale") == 0 && i + 1 < argc) options.scale = std::atof(argv[++i]);
        else if (std::strcmp(argv[i], "--pacing") == 0) options.pacing_only = true;
        else if (std::strcmp(argv[i], "--composers") == 0) options.composers_only = true;
        else if (std::strcmp(argv[i], "--refresh") == 0) options.refresh_only = true;
        else if (std::strcmp(argv[i], "--paced") == 0) options.paced_only = true;
        else if (std::strcmp(argv[i], "--floor") == 0) options.floor_only = true;
        else if (std::strcmp(argv[i], "--frame-cost") == 0) options.frame_cost_only = true;
        else if (std::strcmp(argv[i], "--against") == 0 && i + 1 < argc) options.against = argv[++i];
        else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
            options.rounds = std::max(1, std::atoi(argv[++i]));
        else {
            std::fprintf(stderr, "usage: xprismoire-bench [--smoke] [--scale F] [--rounds N] "
                                 "[--pacing | --composers | --refresh | --paced | --frame-cost]\n"
                                 "       xprismoire-bench --against OTHER-BENCH [--floor] [--rounds N] [--scale F]\n");
            return false;
        }
    }
    return true;
}

int ignore_errors(Display*, XErrorEvent*) { return 0; }

// The private server and the benchmark's own connection to it; none if
// either fails.
Display* open_server() {
    server = start_server(3840, 2160);
    if (server.name.empty()) {
        std::fprintf(stderr, "xprismoire-bench: Xvfb did not start\n");
        return nullptr;
    }
    Display* dpy = XOpenDisplay(server.name.c_str());
    if (!dpy) {
        std::fprintf(stderr, "xprismoire-bench: cannot connect to %s\n", server.name.c_str());
        stop_server(server, fail);
        return nullptr;
    }
    XSetErrorHandler(ignore_errors);
    return dpy;
}

// The exit status: 1 if any check failed.
int close_down(Display* dpy) {
    XCloseDisplay(dpy);
    stop_server(server, fail);
    if (failures) std::printf("\n%d check(s) failed\n", failures);
    return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--run-case") == 0)
        return run_case_process(argc - 2, argv + 2);
    if (argc > 1 && std::strcmp(argv[1], "--startup-steps") == 0)
        return run_startup_process(argc - 2, argv + 2);
    DriverOptions options;
    if (!read_driver_options(argc, argv, options)) return 2;
    smoke = options.smoke;
    scale = options.scale;
    Display* dpy = open_server();
    if (!dpy) return 1;

    if (options.frame_cost_only) {
        run_frame_cost(smoke, scale, options.rounds, options.against, [](const Server& on, const BenchCase& one,
                                                                          const std::string& binary) {
            Results r = run_case(one, binary, "client", false, false, on);
            check_case(one, r, false);
            return r;
        }, fail);
    } else if (!options.against.empty()) {
        std::printf("Server %s, 3840x2160x24; this build against %s, %d round(s)\n\n", server.name.c_str(),
                    options.against.c_str(), options.rounds);
        other_bench = options.against;
        other_knows_vsync = knows_vsync_words(other_bench);
        if (!other_knows_vsync)
            std::printf("The other build knows no -novsync: its frames are back to back without it.\n\n");
        if (!options.floor_only) compare_against(options.against, options.rounds);
        floor_against(options.against, smoke ? 1 : options.rounds);
        paced_against(dpy, server.pid, options.against, smoke, smoke ? 1 : options.rounds, other_knows_vsync, fail);
    } else if (options.pacing_only) {
        std::printf("Server %s, 3840x2160x24\n", server.name.c_str());
        frame_pacing(dpy);
    } else if (options.refresh_only) {
        run_refresh(smoke, options.rounds, fail);
    } else if (options.paced_only) {
        run_paced(smoke, options.rounds, floor_on, fail);
    } else if (options.composers_only) {
        std::printf("Server %s, 3840x2160x24\n", server.name.c_str());
        compare_composers(smoke ? 1 : options.rounds);
    } else {
        // The whole benchmark, in the order of its tables.
        CaseRuns done = frame_cases_table(dpy);
        exposures_table(done);
        compare_composers(smoke ? 1 : options.rounds);
        std::printf("\nRaw OR-copy rate after the cases: %.0f Mpixel/s\n", raw_or_copy_rate(dpy) / 1e6);
        start_up_from_outside(dpy);
        start_up_in_process();
        slow_run_line();
        frame_pacing(dpy);
        run_refresh(smoke, options.rounds, fail);
        run_paced(smoke, options.rounds, floor_on, fail);
    }
    return close_down(dpy);
}
