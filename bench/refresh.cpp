// Frames at the display's refresh against frames back to back, seen from
// outside: the real program in a window as large as the screen of a server
// of that size (1920x1080 and 3840x2160, each on a private Xvfb of its own),
// run three ways in the same rounds, their order turned from round to round:
// - with no options: a frame at each refresh through Present, the composer
//   chosen for the display (-compose auto);
// - -compose server -novsync: the server composer, frames back to back, as
//   the program ran before it waited for the refresh;
// - -novsync: the chosen composer, frames back to back.
// Frames are counted through X Damage and CPU read from /proc/PID/stat as
// in the pacing runs (pacing.cpp); the spin is frames/s times the default
// turn of a frame. Then the run with no options once more at each size, the
// refreshes that showed its frames read from Present's completion events,
// selected on the program's window from the benchmark's own connection.

#include <X11/Xlib.h>

#include <cstdio>
#include <functional>
#include <string>

#include "bench.h"

#ifndef XPRISMOIRE_BENCH_DAMAGE

void run_refresh(bool, int, const Fail&) {
    std::printf("\nFrames at the refresh: left out, the benchmark was built without the X Damage library "
                "(libxdamage-dev)\n");
}

#else

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// The default -speed, 128/64 of a degree a frame.
constexpr double degrees_a_frame = 2.0;

struct Variant {
    std::string name;
    std::vector<std::string> options;
};

// The run with no options first; the ratios are against the second.
const std::vector<Variant>& variants() {
    static const std::vector<Variant> list = {
        {"no options (-vsync, -compose auto)", {}},
        {"-compose server -novsync", {"-compose", "server", "-novsync"}},
        {"-novsync", {"-novsync"}},
    };
    return list;
}

// A private server with a screen of one size, the benchmark's connection to
// it and the runs made there: runs[variant] over the rounds.
struct SizedServer {
    int width = 0, height = 0;
    Server server;
    Display* dpy = nullptr;
    std::vector<std::vector<Span>> runs;
    std::string size() const { return std::to_string(width) + "x" + std::to_string(height); }
};

struct Timing {
    double settle, span;  // seconds
    int rounds;
    int frames;           // completions counted for the refreshes
    const Fail& fail;
};

std::vector<std::string> window_options(const SizedServer& screen, const Variant& v) {
    std::vector<std::string> args = v.options;
    args.insert(args.end(), {"-geometry", screen.size() + "+0+0"});
    return args;
}

// One run of the program in its window: frames and CPU over the span, after
// its first frame and the settling time. A run that failed has no seconds.
Span run_once(const Timing& t, const SizedServer& screen, const Variant& v) {
    return measured_run(screen.dpy, screen.server.pid, window_options(screen, v),
                        "refresh, " + screen.size() + ", " + v.name, {.settle = t.settle, .span = t.span}, t.fail);
}

// Per round, client + server CPU as a share of a core.
double cpu_share(const Span& s) { return (s.client + s.server) / s.seconds; }

// Ratios of each round's run of `which` to the same round's run of the
// server composer back to back.
std::vector<double> ratios_to_server(const SizedServer& screen, std::size_t which) {
    std::vector<double> ratios;
    const auto& mine = screen.runs[which];
    const auto& base = screen.runs[1];
    for (std::size_t k = 0; k < mine.size() && k < base.size(); ++k)
        if (mine[k].seconds > 0 && base[k].seconds > 0 && cpu_share(base[k]) > 0)
            ratios.push_back(cpu_share(mine[k]) / cpu_share(base[k]));
    return ratios;
}

void print_rates(const Timing& t, const std::vector<SizedServer>& screens) {
    std::printf("\nFrames at the refresh against frames back to back: the real program in a window as large "
                "as the screen of a server of that size (-geometry WxH+0+0), frames counted from outside "
                "(X Damage), %d round(s) of %g s each after %g s, the runs' order turned from round to "
                "round; medians of the rounds; CPU in %% of one core; the spin is frames/s times %.0f "
                "degrees, the default turn of a frame; the last column is the median of the rounds' ratios "
                "to -compose server -novsync, with their range:\n\n",
                t.rounds, t.span, t.settle, degrees_a_frame);
    const MarkdownTable table({"size", "run", "frames/s", "spin degrees/s", "client CPU", "server CPU",
                               "client+server", "client+server x -compose server -novsync"});
    for (const SizedServer& screen : screens) {
        for (std::size_t which = 0; which < variants().size(); ++which) {
            std::vector<double> fps, client, server, both;
            for (const Span& s : screen.runs[which]) {
                if (s.seconds <= 0) continue;
                fps.push_back(double(s.frames) / s.seconds);
                client.push_back(100 * s.client / s.seconds);
                server.push_back(100 * s.server / s.seconds);
                both.push_back(100 * cpu_share(s));
            }
            if (fps.empty()) {
                table.row({screen.size(), variants()[which].name, "failed"});
                continue;
            }
            table.row({screen.size(), variants()[which].name, cell("%.1f", median(fps)),
                       cell("%.0f", median(fps) * degrees_a_frame), cell("%.1f%%", median(client)),
                       cell("%.1f%%", median(server)), cell("%.1f%%", median(both)),
                       which == 1 ? "1" : median_text(ratios_to_server(screen, which))});
        }
    }
    std::printf("\nClient+server CPU of the run with no options against -compose server -novsync:");
    for (const SizedServer& screen : screens)
        std::printf(" %s %s;", screen.size().c_str(), median_text(ratios_to_server(screen, 0)).c_str());
    std::printf("\n");
    std::fflush(stdout);
}

// Completions of the program's frames on its window, read on the
// benchmark's connection: those of the settling time after the first are
// passed over, then completions are taken until `frames` were shown; false
// if they did not all come, or not in order.
bool count_refreshes(Display* dpy, Window canvas, double settle, long frames, Completions& counted) {
    PresentCounter present(dpy, canvas);
    if (!present.ready()) return false;
    double start = wall_seconds(), limit = settle + 10 + 3 * double(frames) / 60;
    while (present.completions() == 0 && wall_seconds() - start < limit) {
        present.take(false);
        usleep(1000);
    }
    usleep(useconds_t(settle * 1e6));
    present.take(true);
    present.restart();
    while (present.counted().shown < frames && wall_seconds() - start < limit) {
        present.take(false);
        usleep(1000);
    }
    counted = present.counted();
    return counted.shown >= frames && !counted.backwards;
}

void refreshes_of(const Timing& t, const SizedServer& screen, std::vector<std::vector<std::string>>& rows) {
    std::string name = "refreshes, " + screen.size() + ", " + variants()[0].name;
    Shown shown = start_in_window(screen.dpy, window_options(screen, variants()[0]));
    if (!came_up(name, shown, t.fail)) return;
    Completions r;
    bool counted = count_refreshes(screen.dpy, shown.canvas, t.settle, t.frames, r);
    bool alive = still_running(shown.pid);
    end_program(shown.pid, t.fail);
    if (!alive) t.fail(name + ": the program ended early");
    if (!counted)
        return t.fail(name + ": " + std::to_string(r.shown) + " of " + std::to_string(t.frames) +
                      " frames shown in order");
    rows.push_back({screen.size(), cell("%ld", r.shown), cell("%ld", r.skipped), cell("%llu", r.refreshes),
                    cell("%ld", r.missed(0)), cell("%ld", r.steps[0]), cell("%.1f", r.shown_rate()),
                    cell("%.1f", r.seconds > 0 ? double(r.skipped) / r.seconds : 0.0)});
}

void print_refreshes(const Timing& t, const std::vector<std::vector<std::string>>& rows) {
    std::printf("\nThe run with no options, %d frames shown after %g s, from Present's completion events on "
                "the program's window (selected on the benchmark's own connection). A frame completed as "
                "skipped was replaced by a later one before its refresh and never shown; the refreshes are "
                "the steps of the refresh counter from the frame shown before the first to the last; missed "
                "is the steps beyond 1 between two frames shown, summed: refreshes that showed the frame "
                "before once more; the rates are by the server's clock over the same refreshes:\n\n",
                t.frames, t.settle);
    const MarkdownTable table({"size", "frames shown", "completed as skipped", "refreshes", "missed refreshes",
                               "steps of 0 (two frames shown in one refresh)", "frames shown/s", "skipped/s"});
    for (const std::vector<std::string>& row : rows) table.row(row);
}

// The servers of the sizes, each with the benchmark's connection; a server
// that does not start is noted and left out.
std::vector<SizedServer> open_screens(bool smoke, const Fail& fail) {
    std::vector<SizedServer> screens;
    std::vector<std::pair<int, int>> sizes = {{1920, 1080}, {3840, 2160}};
    if (smoke) sizes = {{400, 400}};
    for (auto [width, height] : sizes) {
        SizedServer screen;
        screen.width = width;
        screen.height = height;
        screen.server = start_server(width, height);
        if (screen.server.name.empty()) {
            fail("refresh: Xvfb of " + screen.size() + " did not start");
            continue;
        }
        screen.dpy = XOpenDisplay(screen.server.name.c_str());
        if (!screen.dpy) {
            fail("refresh: cannot connect to the Xvfb of " + screen.size());
            stop_server(screen.server, fail);
            continue;
        }
        screen.runs.resize(variants().size());
        screens.push_back(std::move(screen));
    }
    return screens;
}

}  // namespace

void run_refresh(bool smoke, int rounds, const Fail& fail) {
    const Timing t = {smoke ? 0.1 : 1.0, smoke ? 0.5 : 5.0, smoke ? 1 : rounds, smoke ? 30 : 600, fail};
    std::vector<SizedServer> screens = open_screens(smoke, fail);
    interleave_rounds(t.rounds, screens.size(), variants().size(), [&](std::size_t s, std::size_t which) {
        screens[s].runs[which].push_back(run_once(t, screens[s], variants()[which]));
    });
    print_rates(t, screens);
    std::vector<std::vector<std::string>> rows;
    for (SizedServer& screen : screens) refreshes_of(t, screen, rows);
    print_refreshes(t, rows);
    for (SizedServer& screen : screens) {
        XCloseDisplay(screen.dpy);
        stop_server(screen.server, fail);
    }
}

#endif  // XPRISMOIRE_BENCH_DAMAGE
