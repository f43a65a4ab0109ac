// The paced frames at large sizes: the default run (a frame at each refresh
// through Present, -compose auto) in a window as large as the screen of a
// server of that size, for 1920x1080 up to 7680x4320 and -size 1000, each
// beside the floor of an exact frame at that size (main.cpp's, measured in a
// case process) and the server composer back to back (-compose server
// -novsync); -max-fps 30 at 3840x2160; two monitors side by side under
// -root, a picture on each against one over both; and the default run on
// XWayland under weston's headless backend where both are installed.
//
// The frames shown, those completed as skipped and the refreshes missed are
// read from Present's completion events on the program's window (on the
// root under -root), selected on the benchmark's own connection; the
// frames back to back are counted through X Damage. CPU is read from
// /proc/PID/stat: the program's, the X server's and weston's.

#include <X11/Xlib.h>

#include <cstdio>
#include <functional>
#include <string>

#include "bench.h"

#ifndef XPRISMOIRE_BENCH_DAMAGE

void run_paced(bool, int, const FloorOf&, const Fail&, const std::string&, const std::string&) {
    std::printf("\nPaced frames at large sizes: left out, the benchmark was built without the X Damage "
                "library (libxdamage-dev)\n");
}

#else

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A server of one size with the benchmark's connection to it: an Xvfb of
// its own, or XWayland under weston.
struct PacedServer {
    std::string label;  // the server, as the table names it
    int width = 0, height = 0;
    Server server;
    PrivateXwayland nested;
    bool under_weston = false;
    Display* dpy = nullptr;
    std::string size() const { return std::to_string(width) + "x" + std::to_string(height); }
};

// Opens the Xvfb with any further arguments; false, reported, if it did not start.
bool open_xvfb(PacedServer& screen, const std::vector<std::string>& extra, const Fail& fail) {
    screen.label = "Xvfb";
    screen.server = start_server(screen.width, screen.height, extra);
    if (screen.server.name.empty()) {
        fail("paced: Xvfb of " + screen.size() + " did not start");
        return false;
    }
    screen.dpy = XOpenDisplay(screen.server.name.c_str());
    if (screen.dpy) return true;
    fail("paced: cannot connect to the Xvfb of " + screen.size());
    stop_server(screen.server, fail);
    return false;
}

// weston and its XWayland ended within a limit; what had to be killed is told.
void stop_weston(PrivateXwayland& nested, const Fail& fail) {
    if (std::string trouble = stop_private_xwayland(nested); !trouble.empty()) fail("paced: " + trouble);
}

bool open_weston(PacedServer& screen, const Fail& fail) {
    screen.label = "XWayland (weston headless)";
    screen.under_weston = true;
    std::string why;
    screen.nested = start_private_xwayland(screen.width, screen.height, why);
    if (screen.nested.name.empty()) {
        fail("paced: " + screen.size() + ": " + why);
        return false;
    }
    screen.server = {screen.nested.pid, screen.nested.name};
    screen.dpy = XOpenDisplay(screen.server.name.c_str());
    if (screen.dpy) return true;
    fail("paced: cannot connect to XWayland on " + screen.server.name);
    stop_weston(screen.nested, fail);
    return false;
}

void close_screen(PacedServer& screen, const Fail& fail) {
    if (screen.dpy) XCloseDisplay(screen.dpy);
    screen.dpy = nullptr;
    if (screen.under_weston)
        stop_weston(screen.nested, fail);
    else
        stop_server(screen.server, fail);
}

// What a row is set beside at its size: the floor of an exact frame and
// the server composer back to back, each run in every round.
struct Against {
    std::size_t screen;
    BenchCase floor_case;              // its options are the row's own (-size 1000)
    std::vector<Results> floors;       // over the rounds
    std::vector<Span> server_composer;
};

struct Row {
    std::string name;
    std::size_t screen;
    std::vector<std::string> options;  // besides the window's geometry
    int max_fps = 0;                   // the cap the refreshes missed are counted against
    bool root = false;                 // on the root window, every monitor of the screen
    int against = -1;                  // the floor and server composer it is set against
    std::vector<Span> runs;            // over the rounds
    std::string binary;                // what runs: the program, or the ceiling's client
    int ceiling = -1;                  // the row of the ceiling of Present on its screen
};

struct Plan {
    std::vector<PacedServer> screens;
    std::vector<Row> rows;
    std::vector<Against> against;
    std::string left_out;  // why a part was skipped, one line
};

struct Timing {
    int rounds;
    double settle, span;
};

// The geometry of a window as large as the screen.
std::vector<std::string> in_window(const PacedServer& screen, std::vector<std::string> options) {
    options.insert(options.end(), {"-geometry", screen.size() + "+0+0"});
    return options;
}

Span run_row(const Timing& t, Plan& plan, const Row& row, const Fail& fail) {
    const PacedServer& screen = plan.screens[row.screen];
    RunWatch watch{.settle = t.settle, .span = t.span, .damage = false, .present = true, .root = row.root,
                   .fullscreen = screen.under_weston, .compositor = screen.nested.compositor};
    return measured_run(screen.dpy, screen.server.pid, row.root ? row.options : in_window(screen, row.options),
                        "paced, " + screen.label + ", " + screen.size() + ", " + row.name, watch, fail, row.binary);
}

Span run_server_composer(const Timing& t, Plan& plan, const Against& beside, const Fail& fail) {
    const PacedServer& screen = plan.screens[beside.screen];
    std::vector<std::string> options = beside.floor_case.options;
    options.insert(options.end(), {"-compose", "server", "-novsync"});
    RunWatch watch{.settle = t.settle, .span = t.span, .fullscreen = screen.under_weston,
                   .compositor = screen.nested.compositor};
    return measured_run(screen.dpy, screen.server.pid, in_window(screen, options),
                        "paced, " + screen.label + ", " + beside.floor_case.name + ", -compose server -novsync",
                        watch, fail);
}

// The case process's frames at a size: fewer where each costs more.
int case_frames(int width, int height) { return std::max(20, int(200 * 1920.0 * 1080 / (double(width) * height))); }

// A screen's rows: the ceiling of Present there, the default, and at
// the smaller and the larger sizes the runs that load one side or the
// other (a large cell, many elements, a cap), each beside the default's
// floor and the ceiling.
template <typename AddDefault>
void add_size_rows(Plan& plan, int screen, const AddDefault& add_default, bool smoke, const std::string& other) {
    if (screen < 0) return;
    const PacedServer& s = plan.screens[std::size_t(screen)];
    const std::size_t at = std::size_t(screen);
    plan.rows.push_back({"ready pixmaps presented (the ceiling)", at, {}, 0, false, -1, {}, XPRISMOIRE_CEILING_BINARY, -1});
    const int ceiling = int(plan.rows.size()) - 1;
    int plain = add_default(screen, "no options", {}, case_frames(s.width, s.height));
    plan.rows.back().ceiling = ceiling;
    auto beside_plain = [&](const std::string& name, const std::vector<std::string>& options, int max_fps) {
        plan.rows.push_back({name, at, options, max_fps, false, plain, {}, "", ceiling});
    };
    if (s.width == 1920) {
        add_default(screen, "-size 1000", {"-size", "1000"}, 200);
        plan.rows.back().ceiling = ceiling;
        beside_plain("-lines 5000 -circles 2000", {"-lines", "5000", "-circles", "2000"}, 0);
        beside_plain("-lines 10000 -circles 10000", {"-lines", "10000", "-circles", "10000"}, 0);
    }
    if (s.width == 1920 || s.width == 3840 || smoke) beside_plain("-max-fps 30", {"-max-fps", "30"}, 30);
    if (other.empty()) return;
    // The other build's program on the same rows, beside the same ceiling
    // and floor.
    for (std::size_t k = std::size_t(ceiling) + 1, end = plan.rows.size(); k < end; ++k) {
        Row twin = plan.rows[k];
        twin.name += ", other build";
        twin.binary = other;
        plan.rows.push_back(twin);
    }
}

// Screens, rows and what they are set beside. The smoke run has one small
// screen of each kind.
// "WxH,WxH,...", those that read as sizes.
std::vector<std::pair<int, int>> sizes_of(const std::string& text) {
    std::vector<std::pair<int, int>> sizes;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(',', at);
        std::string one = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        int width = 0, height = 0;
        if (std::sscanf(one.c_str(), "%dx%d", &width, &height) == 2 && width > 0 && height > 0)
            sizes.push_back({width, height});
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return sizes;
}

Plan make_plan(bool smoke, const Fail& fail, const std::string& other, const std::string& only) {
    Plan plan;
    auto add_screen = [&](int width, int height, bool weston, const std::vector<std::string>& extra = {}) {
        PacedServer screen;
        screen.width = width;
        screen.height = height;
        bool open = weston ? open_weston(screen, fail) : open_xvfb(screen, extra, fail);
        if (!open) return -1;
        plan.screens.push_back(std::move(screen));
        return int(plan.screens.size()) - 1;
    };
    // A row of the default run, and what it is set against; returns the latter's index.
    auto add_default = [&](int screen, const std::string& name, const std::vector<std::string>& options, int frames) {
        if (screen < 0) return -1;
        const PacedServer& s = plan.screens[std::size_t(screen)];
        plan.against.push_back(
            {std::size_t(screen), {name + ", " + s.size(), s.width, s.height, options, frames, false}, {}, {}});
        int against = int(plan.against.size()) - 1;
        plan.rows.push_back({name, std::size_t(screen), options, 0, false, against, {}, "", -1});
        return against;
    };
    const std::vector<std::pair<int, int>> sizes =
        !only.empty() ? sizes_of(only)
        : smoke       ? std::vector<std::pair<int, int>>{{480, 270}}
                      : std::vector<std::pair<int, int>>{{1920, 1080}, {2560, 1440}, {3840, 2160},
                                                         {5120, 2880}, {6016, 3384}, {7680, 4320}};
    for (auto [width, height] : sizes)
        add_size_rows(plan, add_screen(width, height, false), add_default, smoke, other);
    if (!only.empty()) return plan;
    // Two equal monitors side by side; xrandr's client leaves before the
    // program's comes, so the server must not reset then.
    int half = smoke ? 240 : 1920, high = smoke ? 270 : 1080;
    int pair = add_screen(2 * half, high, false, {"-noreset"});
    std::string monitor = std::to_string(half) + "/508x" + std::to_string(high) + "/286";
    if (pair >= 0 && !set_monitors(plan.screens[std::size_t(pair)].server.name,
                                   {monitor + "+0+0", monitor + "+" + std::to_string(half) + "+0"})) {
        fail("paced: xrandr could not set two monitors");
        pair = -1;
    }
    if (pair >= 0)
        for (const char* how : {"each", "span"})
            plan.rows.push_back({std::string("-root -monitors ") + how + ", two monitors of " + std::to_string(half) +
                                     "x" + std::to_string(high),
                                 std::size_t(pair), {"-root", "-monitors", how}, 0, true, -1, {}, "", -1});
    if (!xwayland_missing().empty()) {
        plan.left_out = "XWayland under weston's headless backend: left out, weston or Xwayland is not installed.";
        return plan;
    }
    const std::vector<std::pair<int, int>> nested =
        smoke ? std::vector<std::pair<int, int>>{{480, 270}}
              : std::vector<std::pair<int, int>>{{1920, 1080}, {1280, 720}};
    for (auto [width, height] : nested)
        add_default(add_screen(width, height, true), "no options", {}, case_frames(width, height));
    return plan;
}

// Every run of every round, in a fixed order that each round starts
// further on in (interleave_rounds): the rows, then each floor and server
// composer beside them.
void run_rounds_of(const Timing& t, Plan& plan, const FloorOf& floor, const Fail& fail) {
    std::vector<std::function<void()>> runs;
    for (Row& row : plan.rows) {
        Row* r = &row;
        runs.push_back([&, r] { r->runs.push_back(run_row(t, plan, *r, fail)); });
    }
    for (Against& against : plan.against) {
        Against* a = &against;
        runs.push_back([&, a] { a->floors.push_back(floor(plan.screens[a->screen].server, a->floor_case)); });
        runs.push_back([&, a] { a->server_composer.push_back(run_server_composer(t, plan, *a, fail)); });
    }
    interleave_rounds(t.rounds, 1, runs.size(), [&](std::size_t, std::size_t k) { runs[k](); });
}

// ---- the figures of a round ----

double shown_rate(const Span& s) { return s.completions.shown_rate(); }
double skipped_rate(const Span& s) {
    return s.completions.seconds > 0 ? double(s.completions.skipped) / s.completions.seconds : 0;
}
// CPU per frame shown, ms: the CPU over the wall span, the frames over the
// server's clock.
double ms_a_frame(double cpu, const Span& s) { return 1e3 * cpu / s.seconds / shown_rate(s); }
double figure(const Results& r, const char* key) {
    auto it = r.find(key);
    return it == r.end() ? std::nan("") : it->second;
}
double floor_ms(const Results& r) { return 1e3 * (figure(r, "floor_client_cpu") + figure(r, "floor_server_cpu")); }
double floor_fps(const Results& r) { return figure(r, "floor_fps"); }
double back_to_back_ms(const Span& s) { return 1e3 * (s.client + s.server) / double(s.frames); }

bool counted(const Span& s) { return s.seconds > 0 && s.completions.shown > 0; }

std::string one(double v, const char* format = "%.1f") {
    if (!std::isfinite(v)) return "-";
    char text[32];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

// The medians of a row's rounds, and its ratios to the same round's floor
// and server composer.
void print_row(const MarkdownTable& table, const Plan& plan, const Row& row) {
    const PacedServer& screen = plan.screens[row.screen];
    std::vector<double> shown, skipped, missed, client, server, compositor, both, server_ms, x_floor, x_server;
    std::vector<double> of_ceiling, server_x_ceiling, first_frame;
    for (std::size_t r = 0; r < row.runs.size(); ++r) {
        const Span& s = row.runs[r];
        if (!counted(s)) continue;
        shown.push_back(shown_rate(s));
        skipped.push_back(skipped_rate(s));
        missed.push_back(double(s.completions.missed(row.max_fps)) / s.completions.seconds);
        client.push_back(100 * s.client / s.seconds);
        server.push_back(100 * s.server / s.seconds);
        compositor.push_back(100 * s.compositor / s.seconds);
        both.push_back(ms_a_frame(s.client + s.server, s));
        server_ms.push_back(ms_a_frame(s.server, s));
        if (s.to_first_frame >= 0) first_frame.push_back(s.to_first_frame);
        if (row.ceiling >= 0 && r < plan.rows[std::size_t(row.ceiling)].runs.size()) {
            const Span& top = plan.rows[std::size_t(row.ceiling)].runs[r];
            if (counted(top)) {
                of_ceiling.push_back(shown.back() / shown_rate(top));
                server_x_ceiling.push_back(server_ms.back() / ms_a_frame(top.server, top));
            }
        }
        if (row.against < 0) continue;
        const Against& beside = plan.against[std::size_t(row.against)];
        if (r < beside.floors.size() && floor_ms(beside.floors[r]) > 0)
            x_floor.push_back(both.back() / floor_ms(beside.floors[r]));
        if (r < beside.server_composer.size() && beside.server_composer[r].frames > 0)
            x_server.push_back(both.back() / back_to_back_ms(beside.server_composer[r]));
    }
    if (shown.empty()) {
        table.row({screen.label, screen.size(), row.name, "failed"});
        return;
    }
    std::string floor_rate = "-", floor_cpu = "-", server_rate = "-", server_cpu = "-";
    if (row.against >= 0) {
        const Against& beside = plan.against[std::size_t(row.against)];
        std::vector<double> f_rate, f_ms, b_rate, b_ms;
        for (const Results& r : beside.floors)
            if (floor_fps(r) > 0) {
                f_rate.push_back(floor_fps(r));
                f_ms.push_back(floor_ms(r));
            }
        for (const Span& s : beside.server_composer)
            if (s.frames > 0) {
                b_rate.push_back(double(s.frames) / s.seconds);
                b_ms.push_back(back_to_back_ms(s));
            }
        if (!f_rate.empty()) floor_rate = one(median(f_rate)), floor_cpu = one(median(f_ms), "%.2f");
        if (!b_rate.empty()) server_rate = one(median(b_rate)), server_cpu = one(median(b_ms), "%.2f");
    }
    table.row({screen.label, screen.size(), row.name, cell("%.1f", median(shown)), cell("%.1f", median(skipped)),
               cell("%.2f", median(missed)), cell("%.1f%%", median(client)), cell("%.1f%%", median(server)),
               screen.under_weston ? one(median(compositor)) + "%" : "-", cell("%.2f", median(server_ms)),
               cell("%.2f", median(both)), median_text(of_ceiling), median_text(server_x_ceiling),
               median_text(first_frame), floor_rate,
               floor_cpu, median_text(x_floor), server_rate, server_cpu, median_text(x_server)});
}

void print_table(const Timing& t, const Plan& plan) {
    std::printf("\nPaced frames at large sizes: the real program with no options (a frame at each refresh "
                "through Present, -compose auto) in a window as large as the screen of a server of that size "
                "(-geometry WxH+0+0; under weston, made fullscreen by its window manager), %d round(s) of "
                "%g s after %g s, every run of a round in an order turned from round to round; medians of the "
                "rounds. Frames shown, completed as skipped (replaced before their refresh, never shown) and "
                "refreshes missed (beyond those the cap asks for, between two frames shown) from Present's "
                "completion events, a second by the server's clock; CPU in %% of one core, and in ms per frame "
                "shown (the X server's alone, and the client's and the X server's together); weston's CPU "
                "apart. The ceiling of Present on each screen is a client of the benchmark's own that presents pixmaps "
                "ready before it starts, one for each refresh with two in flight, each taken again once idle; "
                "each row's frames shown and server ms a frame are set against its run of the same round. "
                "Seconds to the first frame: from the program's start to the first completion heard on its "
                "window once the benchmark watches it (a refresh or so late where the first came sooner). "
                "Beside each: the floor of an exact frame at that size (the cell drawn and read back, a "
                "ready frame put from shared memory, back to back, in a case process) and -compose server "
                "-novsync back to back (frames counted through X Damage), their frames/s and client + server "
                "ms a frame, and the median of the rounds' ratios of the row's ms a frame shown to theirs, "
                "with their range:\n\n",
                t.rounds, t.span, t.settle);
    const MarkdownTable table({"server", "size", "run", "frames shown/s", "skipped/s", "refreshes missed/s",
                               "client CPU", "server CPU", "weston CPU", "server ms/frame", "client+server ms/frame",
                               "shown x ceiling", "server ms x ceiling", "s to first frame", "floor frames/s", "floor ms/frame", "x floor", "-compose server -novsync frames/s",
                               "its ms/frame", "x it"});
    for (const Row& row : plan.rows) print_row(table, plan, row);
    // The two monitors' rows, each against span.
    std::vector<const Row*> pair;
    for (const Row& row : plan.rows)
        if (row.root) pair.push_back(&row);
    if (pair.size() == 2) {
        std::vector<double> ratio;
        for (std::size_t r = 0; r < pair[0]->runs.size() && r < pair[1]->runs.size(); ++r) {
            const Span &each = pair[0]->runs[r], &span = pair[1]->runs[r];
            if (counted(each) && counted(span)) ratio.push_back(ms_a_frame(each.server, each) / ms_a_frame(span.server, span));
        }
        std::printf("\nServer CPU per frame shown under -root, -monitors each against -monitors span: %s\n",
                    median_text(ratio).c_str());
    }
    if (!plan.left_out.empty()) std::printf("\n%s\n", plan.left_out.c_str());
    std::fflush(stdout);
}

}  // namespace

void run_paced(bool smoke, int rounds, const FloorOf& floor, const Fail& fail, const std::string& other_program,
               const std::string& sizes) {
    const Timing t = {smoke ? 1 : rounds, smoke ? 0.05 : 1.0, smoke ? 0.2 : 5.0};
    Plan plan = make_plan(smoke, fail, other_program, sizes);
    run_rounds_of(t, plan, floor, fail);
    print_table(t, plan);
    for (PacedServer& screen : plan.screens) close_screen(screen, fail);
}

#endif  // XPRISMOIRE_BENCH_DAMAGE
