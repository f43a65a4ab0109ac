// The frame pacing, seen from outside: the real program on the benchmark's
// server, its frames counted through the X Damage extension on the window
// that shows them, its CPU time and the server's read from /proc/PID/stat.
//
// - frames/s and CPU with -max-fps 30 and without a cap, at 400x400 and
//   1920x1080, in alternating rounds; at 1920x1080 under the cap with each
//   composer (-compose server, client, ring);
// - CPU while nobody can see the window: its shell unmapped, covered whole by
//   another window, or the -window-id window unmapped;
// - the frame rate the benchmark counts beside the one -fps shows, with the
//   readout's corner saved as a picture to be read by eye.
// Without a cap the program now shows a frame at every refresh; the runs
// without a cap ask for -novsync, so that they stay frames back to back, as
// fast as they come. The capped runs keep the default: every second refresh.

#include <X11/Xlib.h>

#include <cstdio>
#include <string>

#include "bench.h"
#include "x11/compose/composer.h"

#ifndef XPRISMOIRE_BENCH_DAMAGE

void run_pacing(Display*, pid_t, bool, const std::string&, const Fail&) {
    std::printf("\nFrame pacing: left out, the benchmark was built without the X Damage library "
                "(libxdamage-dev)\n");
}

void paced_against(const BenchRun&) {
    std::printf("\nPaced frames against the other build: left out, the benchmark was built without the X "
                "Damage library (libxdamage-dev)\n");
}

#else

#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <cstdio>
#include <string>
#include <vector>

#include "bench.h"
#include "harness/client_message.h"

// ---- the real program in a window, seen from outside ----

FrameCounter::FrameCounter(Display* dpy, Window window) : dpy_(dpy), window_(window) {
    int error_base = 0;
    // The server assigns extension event numbers at run time, so event_base_ has to be filled here
    // before the destructor or count() can recognise a damage event.
    XDamageQueryExtension(dpy_, &event_base_, &error_base);
    // Raw rectangles give a report for each drawing operation. The other report levels hold back
    // further events until the damage is subtracted, which this class does not do.
    damage_ = XDamageCreate(dpy_, window_, XDamageReportRawRectangles);
    XSync(dpy_, False);
}

// Once the server has handled the destroy request, reports already sent for this window may still
// sit in the queue. They are drained so that a later counter on the same connection does not have
// to wade through them. The drawable of a damage event stands where other events have their
// window, so the check by window finds it.
FrameCounter::~FrameCounter() {
    XDamageDestroy(dpy_, damage_);
    XSync(dpy_, False);
    XEvent event;
    while (XCheckTypedWindowEvent(dpy_, window_, event_base_ + XDamageNotify, &event)) {
    }
}

// Returns the running total since construction, not the frames since the last call, so callers
// subtract two readings. With sync the server is waited for, and everything it reported before
// answering is counted. Without it only the reports that have already arrived are taken, at less
// cost.
long FrameCounter::count(bool sync) {
    if (sync) XSync(dpy_, False);
    XEvent event;
    while (XCheckTypedEvent(dpy_, event_base_ + XDamageNotify, &event)) {
        const auto& damage = *reinterpret_cast<XDamageNotifyEvent*>(&event);
        // XCheckTypedEvent has already taken the event off the queue, so a report for another
        // damage object is dropped here and not kept for its owner. Two counters should not be
        // read in turn on one connection.
        if (damage.damage != damage_) continue;
        // A rectangle is a frame if it covers at least half of the window. In a 400x400 window
        // (160000 pixels) a 400x200 rectangle has 80000, and twice that reaches 160000, so it
        // counts. A 200x24 patch has 4800 and does not.
        double painted = double(damage.area.width) * damage.area.height;
        double whole = double(damage.geometry.width) * damage.geometry.height;
        if (2 * painted >= whole) ++frames_;
    }
    return frames_;
}

namespace {

// XQueryTree lists children from the bottom of the stack up, so with several children this is the
// lowest. The result is 0 when there are none or the query fails, and callers test for that.
Window only_child(Display* dpy, Window w) {
    Window root = 0, parent = 0, *children = nullptr, child = 0;
    unsigned n = 0;
    if (XQueryTree(dpy, w, &root, &parent, &children, &n) && n > 0) child = children[0];
    if (children) XFree(children);
    return child;
}

// Under a window manager the window mapped on the root is its frame, and
// the program's shell is inside it.
Window program_shell(Display* dpy, Window mapped) {
    auto is_program = [dpy](Window w) {
        XClassHint hint{};
        if (!XGetClassHint(dpy, w, &hint)) return false;
        // The program's, or the ceiling's client's beside it.
        bool program = hint.res_class && (std::string(hint.res_class) == "XPrismoire" ||
                                          std::string(hint.res_class) == "PresentCeiling");
        XFree(hint.res_name);
        XFree(hint.res_class);
        return program;
    };
    if (is_program(mapped)) return mapped;
    Window root = 0, parent = 0, *children = nullptr, shell = 0;
    unsigned n = 0;
    if (XQueryTree(dpy, mapped, &root, &parent, &children, &n))
        for (unsigned k = 0; k < n && !shell; ++k)
            if (is_program(children[k])) shell = children[k];
    if (children) XFree(children);
    return shell;
}

}  // namespace

Shown start_in_window(Display* dpy, const std::vector<std::string>& args, const std::string& binary) {
    Shown shown;
    Window root = DefaultRootWindow(dpy);
    // The root is watched before the program is spawned, and the sync makes sure that the server
    // knows it. Otherwise a quick program could map its window before the selection took effect,
    // and its MapNotify would be lost.
    XSelectInput(dpy, root, SubstructureNotifyMask);
    XSync(dpy, False);
    shown.pid = spawn_program(args, DisplayString(dpy), binary);
    double start = wall_seconds();
    while (!shown.shell && wall_seconds() - start < 10) {
        XEvent event;
        if (XCheckTypedWindowEvent(dpy, root, MapNotify, &event)) {
            // Override-redirect windows bypass the window manager and are not taken for a shell. A
            // window of some other program leaves the shell at 0, so the loop runs on until the
            // right one appears or ten seconds have passed.
            if (!event.xmap.override_redirect) shown.shell = program_shell(dpy, event.xmap.window);
        } else {
            usleep(1000);
        }
    }
    // The selection is undone and what is left of its events is thrown away, so that the next
    // start on this connection cannot take an old MapNotify for its own.
    XSelectInput(dpy, root, NoEventMask);
    XSync(dpy, False);
    XEvent event;
    while (XCheckWindowEvent(dpy, root, SubstructureNotifyMask, &event)) {
    }
    // The canvas is the window that the counters watch. It stays unset if no shell was found or
    // the shell has no child yet, and came_up judges the start by it alone.
    if (shown.shell) shown.canvas = only_child(dpy, shown.shell);
    return shown;
}

bool came_up(const std::string& name, const Shown& shown, const Fail& fail) {
    if (shown.canvas) return true;
    fail(name + ": the program's window did not appear");
    end_program(shown.pid, fail);
    return false;
}

// The count has to exceed `beyond`: with 0 the first frame is enough, and with an earlier total
// only a newer frame will do. The server is asked about every 10 ms, so the moment of return is no
// finer than that.
bool wait_for_frames(FrameCounter& counter, long beyond, double limit) {
    double start = wall_seconds();
    while (wall_seconds() - start < limit) {
        if (counter.count(true) > beyond) return true;
        usleep(10000);
    }
    return false;
}

// Times and frames are summed so that rates can be taken from the totals: 150 frames in 5 s and
// 140 in 5 s give 290 / 10 = 29 frames/s. One run that ended early leaves alive false for the
// whole sum.
void Span::add(const Span& other) {
    seconds += other.seconds;
    client += other.client;
    server += other.server;
    compositor += other.compositor;
    frames += other.frames;
    completions.add(other.completions);
    alive = alive && other.alive;
}

// The reports are read every 50 ms so that they do not pile up; the waits
// for the server are at the two ends only.
Span measure(FrameCounter* counter, pid_t pid, pid_t server_pid, double seconds, const Beside& beside) {
    Span span;
    long f0 = counter ? counter->count(true) : 0;
    if (beside.present) {
        beside.present->take(true);
        beside.present->restart();
    }
    double t0 = wall_seconds(), c0 = process_cpu_seconds(pid), s0 = process_cpu_seconds(server_pid);
    double w0 = beside.compositor > 0 ? process_cpu_seconds(beside.compositor) : 0;
    while (wall_seconds() - t0 < seconds) {
        usleep(50000);
        if (counter) counter->count(false);
        if (beside.present) beside.present->take(false);
    }
    long f1 = counter ? counter->count(true) : 0;
    double t1 = wall_seconds(), c1 = process_cpu_seconds(pid), s1 = process_cpu_seconds(server_pid);
    double w1 = beside.compositor > 0 ? process_cpu_seconds(beside.compositor) : 0;
    if (beside.present) {
        beside.present->take(true);
        span.completions = beside.present->counted();
    }
    span.seconds = t1 - t0;
    span.client = c1 - c0;
    span.server = s1 - s0;
    span.compositor = w1 - w0;
    span.frames = f1 - f0;
    span.alive = c0 >= 0 && c1 >= 0 && still_running(pid);
    return span;
}

namespace {

// As a pager asks it of the window manager: the window fullscreen.
void ask_fullscreen(Display* dpy, Window shell) {
    const long add = 1, from_application = 1;
    // The request goes to the root window with the substructure masks because the window manager
    // is the client that listens there; the program itself is not addressed. The values are the
    // action, the property to add, no second property, and the source of the request.
    send_client_message(dpy, shell, DefaultRootWindow(dpy), SubstructureNotifyMask | SubstructureRedirectMask,
                        "_NET_WM_STATE",
                        {add, long(XInternAtom(dpy, "_NET_WM_STATE_FULLSCREEN", False)), 0, from_application});
}

// The window manager resizes the window in its own time, so the size is polled. It is compared at
// least once, even with a limit of 0, and both width and height have to match the default screen.
bool as_large_as_the_screen(Display* dpy, Window w, double limit) {
    double start = wall_seconds();
    do {
        XWindowAttributes at{};
        if (XGetWindowAttributes(dpy, w, &at) && at.width == DisplayWidth(dpy, DefaultScreen(dpy)) &&
            at.height == DisplayHeight(dpy, DefaultScreen(dpy)))
            return true;
        usleep(10000);
    } while (wall_seconds() - start < limit);
    return false;
}

// The Present counterpart of wait_for_frames: the completions are taken in at least once before
// the limit is looked at, and the first one ends the wait.
bool wait_for_completion(PresentCounter& present, double limit) {
    double start = wall_seconds();
    do {
        present.take(true);
        if (present.completions() > 0) return true;
        usleep(10000);
    } while (wall_seconds() - start < limit);
    return false;
}

// The program's window made ready as the watch asks; false, with the
// failure reported, if it could not be.
bool ready_window(Display* dpy, const Shown& shown, const std::string& name, const RunWatch& watch,
                  const Fail& fail) {
    if (watch.root) {
        if (shown.pid > 0) return true;
        fail(name + ": the program did not start");
        return false;
    }
    if (!came_up(name, shown, fail)) return false;
    if (!watch.fullscreen) return true;
    ask_fullscreen(dpy, shown.shell);
    if (as_large_as_the_screen(dpy, shown.canvas, 5)) return true;
    fail(name + ": the window manager did not make the window as large as the screen");
    end_program(shown.pid, fail);
    return false;
}

}  // namespace

Span measured_run(Display* dpy, pid_t server_pid, const std::vector<std::string>& args, const std::string& name,
                  const RunWatch& watch, const Fail& fail,
                  const std::string& binary) {
    Shown shown;
    const double started = wall_seconds();
    if (watch.root) {
        shown.pid = spawn_program(args, DisplayString(dpy), binary);
        shown.canvas = DefaultRootWindow(dpy);
    } else {
        shown = start_in_window(dpy, args, binary);
    }
    if (!ready_window(dpy, shown, name, watch, fail)) return {};
    Span s;
    {
        std::unique_ptr<FrameCounter> frames;
        std::unique_ptr<PresentCounter> present;
        if (watch.damage) frames = std::make_unique<FrameCounter>(dpy, shown.canvas);
        if (watch.present) present = std::make_unique<PresentCounter>(dpy, shown.canvas);
        bool first = true;
        if (present && !present->ready()) fail(name + ": the server has no Present extension");
        else if (frames) first = wait_for_frames(*frames, 0, 10);
        else if (present) first = wait_for_completion(*present, 10);
        if (!first) fail(name + ": the program showed no frame");
        const double to_first_frame = wall_seconds() - started;
        usleep(useconds_t(watch.settle * 1e6));
        s = measure(frames.get(), shown.pid, server_pid, watch.span, {present.get(), watch.compositor});
        if (first) s.to_first_frame = to_first_frame;
    }
    end_program(shown.pid, fail);
    bool counted = watch.damage ? s.frames > 0 : s.completions.shown > 0;
    if (!s.alive || !counted) {
        fail(name + ": no frame was counted, or the program ended early");
        return {};
    }
    return s;
}

namespace {

// The share is of one core: 1.5 s of CPU over 5 s gives 30.0%. A program busy in several threads
// can exceed 100%.
std::string percent(double cpu, double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f%%", 100 * cpu / seconds);
    return text;
}

// What every pacing run is given: the benchmark's connection and server,
// and how long it lets the program settle and measures it.
struct PacingSetup {
    Display* dpy;
    pid_t server_pid;
    bool smoke;
    double settle, span;  // seconds
    int rounds;
    const Fail& fail;
};

// ---- the cap, against no cap, in alternating rounds ----

struct Paced {
    // For the composer rows the text after the last space has to be the composer's word, since
    // print_composers_under_cap cuts it out of the name.
    std::string name;
    int width, height;
    std::vector<std::string> options;
    Span total;
};

// One run of the program in its window, added to the run's total.
void run_in_window(const PacingSetup& p, Paced& one) {
    std::vector<std::string> args = one.options;
    args.insert(args.end(), {"-geometry", std::to_string(one.width) + "x" + std::to_string(one.height)});
    Shown shown = start_in_window(p.dpy, args);
    if (!came_up(one.name, shown, p.fail)) return;
    {
        FrameCounter counter(p.dpy, shown.canvas);
        if (!wait_for_frames(counter, 0, 10)) p.fail(one.name + ": the program showed no frame");
        usleep(useconds_t(p.settle * 1e6));
        Span s = measure(&counter, shown.pid, p.server_pid, p.span);
        if (!s.alive) p.fail(one.name + ": the program ended early");
        one.total.add(s);
    }
    end_program(shown.pid, p.fail);
}

void print_cap_table(const PacingSetup& p, const std::vector<Paced>& paced) {
    std::printf("\nFrame pacing, the real program in a window, frames counted from outside (X Damage), "
                "%d round(s) of %.0f s each, alternating; -max-fps 30 at every second refresh (-vsync, "
                "the default), no cap with -novsync (frames back to back):\n\n",
                p.rounds, p.span);
    const MarkdownTable table(
        {"run", "frames/s", "client CPU", "server CPU", "client+server", "client ms/frame", "server ms/frame"});
    for (const Paced& one : paced) {
        const Span& t = one.total;
        table.row({one.name, cell("%.1f", double(t.frames) / t.seconds), percent(t.client, t.seconds),
                   percent(t.server, t.seconds), percent(t.client + t.server, t.seconds),
                   cell("%.2f", 1e3 * t.client / double(t.frames)), cell("%.2f", 1e3 * t.server / double(t.frames))});
    }
}

// The composers under the same cap (every row between the first two and the
// last), against the server composer: client
// plus server CPU as a share of a core, over the same rounds. The
// program's CPU time in /proc/PID/stat is that of all its threads.
void print_composers_under_cap(const std::vector<Paced>& paced) {
    // Row 2 is the reference because cap_against_no_cap puts two 400x400 rows first and then the
    // composers, starting with the server composer. Changing the order of that list changes what
    // this divides by.
    const Span& server = paced[2].total;
    double server_share = (server.client + server.server) / server.seconds;
    std::printf("\nUnder -max-fps 30 (-vsync) at 1920x1080, client+server CPU against the server composer's:");
    for (std::size_t k = 2; k + 1 < paced.size(); ++k) {
        const Span& t = paced[k].total;
        double share = (t.client + t.server) / t.seconds;
        // The text after the last space is printed, so "-max-fps 30, 1920x1080, -compose ring"
        // appears as "ring". With a server composer share of 0.15 and a share of 0.12 here, the
        // figure is 0.80; the server composer's own is 1.00.
        std::printf(" %s %.2f;", paced[k].name.c_str() + paced[k].name.rfind(' ') + 1, share / server_share);
    }
    std::printf("\n");
    std::fflush(stdout);
}

void cap_against_no_cap(const PacingSetup& p) {
    std::vector<Paced> paced = {
        {"-max-fps 30, 400x400", 400, 400, {"-max-fps", "30"}, {}},
        {"no cap, -novsync, 400x400", 400, 400, {"-novsync"}, {}},
    };
    // Every composer of the table, the server composer first.
    for (const std::string& word : composing_words())
        paced.push_back({"-max-fps 30, 1920x1080, -compose " + word, 1920, 1080, {"-max-fps", "30", "-compose", word}, {}});
    paced.push_back({"no cap, -novsync, 1920x1080", 1920, 1080, {"-novsync"}, {}});
    interleave_rounds(p.rounds, 1, paced.size(), [&](std::size_t, std::size_t k) { run_in_window(p, paced[k]); });
    print_cap_table(p, paced);
    print_composers_under_cap(paced);
}

// ---- nobody can see the window ----

struct Hidden {
    std::string name;
    std::vector<std::string> options;
    // Selects both how the program is started and how it is hidden and shown again. unmap_given is
    // the one case in which the benchmark creates the window that the program draws in.
    enum { unmap_shell, cover, unmap_given } how;
};

// The program of one hidden run, and the windows the benchmark made for it.
struct HiddenRun {
    Shown shown;
    // These stay 0 unless the run created the window, and the code that shows and cleans up relies
    // on that to know what to destroy.
    Window given = 0, cover = 0;
};

// In a window of its own, or with -window-id in one the benchmark made.
HiddenRun start_hidden_run(Display* dpy, const Hidden& one) {
    HiddenRun run;
    std::vector<std::string> args = one.options;
    if (one.how == Hidden::unmap_given) {
        run.given = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1920, 1080, 0, 0, 0);
        XMapWindow(dpy, run.given);
        XSync(dpy, False);
        args.insert(args.end(), {"-window-id", std::to_string(run.given)});
        run.shown.pid = spawn_program(args, DisplayString(dpy));
        run.shown.canvas = run.given;
    } else {
        run.shown = start_in_window(dpy, args);
    }
    return run;
}

// Takes the program's window out of sight as the run says: unmapped, or
// covered whole by a larger window.
void hide(Display* dpy, const Hidden& one, HiddenRun& run) {
    switch (one.how) {
    case Hidden::unmap_shell:
        XUnmapWindow(dpy, run.shown.shell);
        break;
    case Hidden::unmap_given:
        XUnmapWindow(dpy, run.given);
        break;
    case Hidden::cover: {
        XWindowAttributes at{};
        XGetWindowAttributes(dpy, run.shown.shell, &at);
        XSetWindowAttributes set{};
        // Override-redirect keeps a window manager from framing or moving the cover. It extends 10
        // pixels beyond each edge: for a 1920x1080 shell at 0,0 it is 1940x1100 at -10,-10.
        set.override_redirect = True;
        set.background_pixel = 0;
        run.cover = XCreateWindow(dpy, DefaultRootWindow(dpy), at.x - 10, at.y - 10, unsigned(at.width + 20),
                                  unsigned(at.height + 20), 0, CopyFromParent, InputOutput, CopyFromParent,
                                  CWOverrideRedirect | CWBackPixel, &set);
        XMapRaised(dpy, run.cover);
        break;
    }
    }
    // The change has taken effect on the server when this returns, so the settling time that
    // follows is counted from a window already out of sight.
    XSync(dpy, False);
}

// Reverses hide() for each case. The sync only confirms that the window is back; the caller waits
// separately for the program to draw again.
void show_again(Display* dpy, const Hidden& one, const HiddenRun& run) {
    if (one.how == Hidden::unmap_shell) XMapWindow(dpy, run.shown.shell);
    if (one.how == Hidden::unmap_given) XMapWindow(dpy, run.given);
    if (run.cover) XDestroyWindow(dpy, run.cover);
    XSync(dpy, False);
}

// One row: the frames before, the CPU while hidden, and how soon frames
// come once the window can be seen again.
void run_hidden(const PacingSetup& p, const MarkdownTable& table, const Hidden& one) {
    HiddenRun run = start_hidden_run(p.dpy, one);
    if (!came_up(one.name, run.shown, p.fail)) return;
    FrameCounter counter(p.dpy, run.shown.canvas);
    if (!wait_for_frames(counter, 0, 10)) p.fail(one.name + ": the program showed no frame");
    Span before = measure(&counter, run.shown.pid, p.server_pid, p.smoke ? 0.1 : 1.0);
    hide(p.dpy, one, run);
    // The frame under way when the window went is let finish.
    usleep(useconds_t(p.settle * 1e6));
    Span s = measure(&counter, run.shown.pid, p.server_pid, p.span);
    if (!s.alive) p.fail(one.name + ": the program ended early");
    long seen = counter.count(true);
    double shown_again = wall_seconds();
    show_again(p.dpy, one, run);
    bool again = wait_for_frames(counter, seen, 10);
    double again_ms = (wall_seconds() - shown_again) * 1e3;
    if (!again) p.fail(one.name + ": no frames once the window could be seen again");
    table.row({one.name, cell("%.1f", double(before.frames) / before.seconds), percent(s.client, s.seconds),
               percent(s.server, s.seconds), cell("%ld", s.frames),
               again ? std::to_string(long(std::lround(again_ms))) + " ms" : "never"});
    end_program(run.shown.pid, p.fail);
    if (run.given) XDestroyWindow(p.dpy, run.given);
    XSync(p.dpy, False);
}

void nobody_sees_the_window(const PacingSetup& p) {
    const double tick = 1.0 / double(sysconf(_SC_CLK_TCK));
    std::printf("\nNobody can see the window: %.0f s after frames were seen, CPU in %% of one core "
                "(clock ticks of %.0f ms: %.1f %% is one tick); no cap with -novsync (frames back to "
                "back):\n\n",
                p.span, tick * 1e3, 100 * tick / p.span);
    const MarkdownTable table(
        {"run", "frames/s before", "client CPU", "server CPU", "frames seen", "drawing again after"});
    std::vector<Hidden> hidden = {
        {"-max-fps 30, 1920x1080, shell unmapped", {"-max-fps", "30", "-geometry", "1920x1080"}, Hidden::unmap_shell},
        {"no cap, -novsync, 1920x1080, shell unmapped", {"-novsync", "-geometry", "1920x1080"},
         Hidden::unmap_shell},
        {"no cap, -novsync, 1920x1080, covered whole by another window", {"-novsync", "-geometry", "1920x1080"},
         Hidden::cover},
        {"no cap, -novsync, -window-id of a 1920x1080 window, that window unmapped", {"-novsync"},
         Hidden::unmap_given},
    };
    for (const Hidden& one : hidden) run_hidden(p, table, one);
}

// ---- the readout against the benchmark's own count ----

// Writes a part of a window as a binary PPM picture.
bool save_corner(Display* dpy, Window w, int width, int height, const std::string& path) {
    // The rectangle has to lie inside a window that can be seen, or the server refuses the
    // request. The 200x24 corner asked for here fits in the 400x400 window of the readout runs.
    XImage* image = XGetImage(dpy, w, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!image) return false;
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) {
        XDestroyImage(image);
        return false;
    }
    std::fprintf(out, "P6\n%d %d\n255\n", width, height);
    auto channel = [](unsigned long pixel, unsigned long mask) {
        // An empty mask has to return first, since the search for its lowest set bit would never
        // end. Otherwise the value is scaled to 0..255: with mask 0xf800 the shift is 11 and the
        // top 31, so a value of 16 becomes 16 * 255 / 31 = 131.
        if (!mask) return 0;
        int shift = 0;
        while (!((mask >> shift) & 1)) ++shift;
        unsigned long top = mask >> shift;
        return int(((pixel & mask) >> shift) * 255 / top);
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // XGetPixel deals with the image's depth and byte order, so only the channel masks are
            // needed here. PPM wants red, green and blue in this order, rows from the top down.
            unsigned long p = XGetPixel(image, x, y);
            std::fputc(channel(p, image->red_mask), out);
            std::fputc(channel(p, image->green_mask), out);
            std::fputc(channel(p, image->blue_mask), out);
        }
    std::fclose(out);
    XDestroyImage(image);
    return true;
}

struct Readout {
    std::string name, file;
    std::vector<std::string> options;
};

// One row: the frames counted over the span and over its last second, and
// the readout's corner saved right after that second (not in a smoke run).
void run_readout(const PacingSetup& p, const MarkdownTable& table, const Readout& one,
                 const std::string& picture_dir) {
    Shown shown = start_in_window(p.dpy, one.options);
    if (!came_up(one.name, shown, p.fail)) return;
    FrameCounter counter(p.dpy, shown.canvas);
    if (!wait_for_frames(counter, 0, 10)) p.fail(one.name + ": the program showed no frame");
    // The readout shows figures once a whole second has passed.
    usleep(useconds_t((p.smoke ? 0.05 : 1.5) * 1e6));
    Span s = measure(&counter, shown.pid, p.server_pid, p.smoke ? 0.1 : p.span - 1);
    Span last = measure(&counter, shown.pid, p.server_pid, p.smoke ? 0.1 : 1.0);
    s.add(last);
    std::string where = "not saved";
    if (!p.smoke) {
        std::string path = picture_dir + "/" + one.file;
        if (save_corner(p.dpy, shown.canvas, 200, 24, path)) where = path;
        else p.fail(one.name + ": the readout's corner could not be read");
    }
    if (!s.alive) p.fail(one.name + ": the program ended early");
    table.row({one.name, cell("%.1f", double(s.frames) / s.seconds), cell("%.1f", double(last.frames) / last.seconds),
               where});
    end_program(shown.pid, p.fail);
}

void readout_against_count(const PacingSetup& p, const std::string& picture_dir) {
    std::printf("\nThe -fps readout, 400x400: the frames the benchmark counts over %.0f s and over the "
                "last second before the readout's corner was saved; no cap with -novsync (frames back "
                "to back):\n\n",
                p.span);
    const MarkdownTable table({"run", "counted frames/s", "counted in the last second", "readout's corner"});
    std::vector<Readout> readouts = {
        {"-fps -max-fps 30", "readout-max-fps-30.ppm", {"-fps", "-max-fps", "30", "-geometry", "400x400"}},
        {"-fps -novsync, no cap", "readout-no-cap.ppm", {"-fps", "-novsync", "-geometry", "400x400"}},
    };
    for (const Readout& one : readouts) run_readout(p, table, one, picture_dir);
}

}  // namespace

void run_pacing(Display* dpy, pid_t server_pid, bool smoke, const std::string& picture_dir,
                const Fail& fail) {
    int event_base = 0, error_base = 0;
    if (!XDamageQueryExtension(dpy, &event_base, &error_base)) {
        fail("the server has no DAMAGE extension: no pacing figures");
        return;
    }
    const PacingSetup p = {dpy, server_pid, smoke, smoke ? 0.05 : 1.0, smoke ? 0.15 : 5.0, smoke ? 1 : 2, fail};
    cap_against_no_cap(p);
    nobody_sees_the_window(p);
    readout_against_count(p, picture_dir);
}

namespace {

struct PacedRun {
    std::string pacing;
    // True for the program that lies beside the other benchmark, false for this build's own.
    bool other;
    std::vector<std::string> options;
};

// The other build's runs and this one's, in pairs of the same pacing.
std::vector<PacedRun> paced_runs(bool other_knows_vsync) {
    const std::vector<std::string> refresh_other =
        other_knows_vsync ? std::vector<std::string>{} : std::vector<std::string>{"-max-fps", "60"};
    return {
        {"refresh", true, refresh_other},
        {"refresh", false, {}},
        {"-max-fps 30", true, {"-max-fps", "30"}},
        {"-max-fps 30", false, {"-max-fps", "30"}},
    };
}

// Per round where both ran: the frames/s and the CPU in ms a frame of each.
void print_pair(const MarkdownTable& table, const std::string& window, const std::string& pacing,
                const std::vector<Span>& theirs, const std::vector<Span>& ours) {
    std::vector<Span> other, mine;
    for (std::size_t r = 0; r < theirs.size() && r < ours.size(); ++r)
        if (theirs[r].frames > 0 && ours[r].frames > 0) {
            other.push_back(theirs[r]);
            mine.push_back(ours[r]);
        }
    auto fps = [](const Span& s) { return double(s.frames) / s.seconds; };
    auto client = [](const Span& s) { return 1e3 * s.client / double(s.frames); };
    auto server = [](const Span& s) { return 1e3 * s.server / double(s.frames); };
    table.row({window, pacing,
               median_text(each_round(other, fps)) + " / " + median_text(each_round(mine, fps)),
               median_text(each_round(other, client)), median_text(each_round(mine, client)),
               median_text(each_round_over(mine, other, client)), median_text(each_round(other, server)),
               median_text(each_round(mine, server)), median_text(each_round_over(mine, other, server))});
}

}  // namespace

void paced_against(const BenchRun& bench) {
    const bool smoke = bench.options.smoke;
    const std::vector<PacedRun> runs = paced_runs(bench.other.knows_novsync);
    const std::vector<std::pair<int, int>> sizes = {{1920, 1080}, {3840, 2160}};
    double settle = smoke ? 0.1 : 1.0, span = smoke ? 0.3 : 3.0;
    const RoundRuns<Span> spans =
        run_rounds<Span>(bench.rounds(), sizes.size(), runs.size(), [&](std::size_t z, std::size_t k) {
            const PacedRun& run = runs[k];
            std::string geometry = std::to_string(sizes[z].first) + "x" + std::to_string(sizes[z].second);
            std::vector<std::string> args = run.options;
            args.insert(args.end(), {"-compose", "client", "-geometry", geometry + "+0+0"});
            std::string name = "paced, " + geometry + ", " + run.pacing + (run.other ? ", other" : ", this");
            return measured_run(bench.dpy, bench.server.pid, args, name, {.settle = settle, .span = span},
                                bench.fail, run.other ? bench.other.program : "");
        });
    std::printf("\nThe client composer's CPU per paced frame, this build against the other, %d interleaved "
                "round(s) of %.0f s; the other build at the refresh is %s; medians with the rounds' range, "
                "ms per frame:\n\n",
                bench.rounds(), span, bench.other.knows_novsync ? "its default" : "-max-fps 60");
    const MarkdownTable table({"window", "pacing", "frames/s other / this", "client CPU other", "client CPU this",
                               "this / other", "server CPU other", "server CPU this", "this / other"});
    for (std::size_t z = 0; z < sizes.size(); ++z)
        for (std::size_t k = 0; k < runs.size(); k += 2)
            print_pair(table, std::to_string(sizes[z].first) + "x" + std::to_string(sizes[z].second),
                       runs[k].pacing, spans[z][k], spans[z][k + 1]);
}

#endif  // XPRISMOIRE_BENCH_DAMAGE
