// One case, in a process of its own: the program is set up exactly as main()
// does it (without animations and event handlers) and its real frame step is
// run by the toolkit's event loop, as in the program. Then, on the same
// connection and server, the bare requests of the same frames, and a run that
// watches how far the client gets ahead of the server.

#include <X11/Intrinsic.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/lifecycle.h"
#include "app/program.h"
#include "base/settings.h"
#include "bench.h"
#include "display/composer.h"
#include "display/frame.h"
#include "display/tiling.h"
#include "display/surface.h"
#include "elements/elements.h"
#include "geometry/angles.h"
#include "geometry/stages.h"
#include "geometry/pooled_raster.h"
#include "geometry/plan.h"

namespace {

// The one program this case process runs, never destroyed, and its parts.
Program& program = *new Program{};
Surface& surface = program.surface;
Tiling& tiling = program.tiling;
Elements& elements = program.elements;
const Settings& settings = program.settings;

// Exposure events of the copies (NoExpose, GraphicsExpose) that the client
// reads and the toolkit then dispatches to nobody.
long exposure_events = 0;
XtEventDispatchProc previous_no_expose = nullptr, previous_graphics_expose = nullptr;
Boolean count_no_expose(XEvent* event) {
    ++exposure_events;
    return previous_no_expose ? previous_no_expose(event) : False;
}
Boolean count_graphics_expose(XEvent* event) {
    ++exposure_events;
    return previous_graphics_expose ? previous_graphics_expose(event) : False;
}

void install_counters() {
    count_bytes_sent(surface.display);
    previous_no_expose = XtSetEventDispatcher(surface.display, NoExpose, count_no_expose);
    previous_graphics_expose = XtSetEventDispatcher(surface.display, GraphicsExpose, count_graphics_expose);
}

// The toolkit's loop runs the frames: frame_step is the work procedure, and
// pending events are read and dispatched between two frames, as in the
// program's XtAppMainLoop. After the last frame a zero timeout ends the loop.
struct Loop {
    int target = 0;
    int done = 0;
    bool stop = false;
    void (*after_frame)(int) = nullptr;
} loop;

void stop_loop(XtPointer, XtIntervalId*) { loop.stop = true; }

Boolean bench_step(XtPointer) {
    frame_step(&program);
    if (loop.after_frame) loop.after_frame(loop.done);
    if (++loop.done < loop.target) return False;
    XtAppAddTimeOut(surface.app_context, 0, stop_loop, nullptr);
    return True;
}

void run_frames(int n, void (*after_frame)(int) = nullptr) {
    if (n <= 0) return;
    loop = {n, 0, false, after_frame};
    XtAppAddWorkProc(surface.app_context, bench_step, nullptr);
    while (!loop.stop) XtAppProcessEvent(surface.app_context, XtIMAll);
}

struct Sample {
    double wall, cpu, server;
    unsigned long requests;
    long bytes, events;
};

pid_t server_pid = -1;

struct Totals {
    double wall = 0, cpu = 0, server = 0, requests = 0, bytes = 0, events = 0, drain = 0;
    int frames = 0;
    // a: before the frames; b: the client has sent them; c: the server has done them.
    void add(const Sample& a, const Sample& b, const Sample& c, int n) {
        wall += c.wall - a.wall;
        cpu += c.cpu - a.cpu;
        server += c.server - a.server;
        requests += double(b.requests - a.requests);
        bytes += double(b.bytes - a.bytes);
        events += double(c.events - a.events);
        drain += c.wall - b.wall;
        frames += n;
    }
};

Sample sample() {
    return {wall_seconds(), own_cpu_seconds(), process_cpu_seconds(server_pid),
            NextRequest(surface.display), bench_bytes_sent, exposure_events};
}

// ---- pixels per frame, from the plan alone ----

long long clipped(int x, int y, int w, int h, int W, int H) {
    long long cw = std::max(0, std::min(x + w, W) - std::max(x, 0));
    long long ch = std::max(0, std::min(y + h, H) - std::max(y, 0));
    return cw * ch;
}

struct FramePixels {
    double fills = 0, copies = 0, clear = 0;
};

// Level fills, every copy clipped to its destination, and the window's
// repaint from the last level; the mask polygons and the elements are left
// out (they touch only the small levels).
FramePixels pixels_at(const TilingPlan& plan, int angle) {
    FramePixels p;
    for (const LevelShape& level : plan.levels) p.fills += double(level.w) * level.h;
    Vec2 u0;
    unit_vector(angle, &u0);
    StagesLayout layout;
    lay_out_stages(plan, u0, layout);
    for (int i = 0; i < plan.stages_number; ++i) {
        const LevelShape &s = plan.levels[i], &t = plan.levels[i + 1];
        for (const CopyCorner& c : layout.copies[i]) p.copies += double(clipped(c.x, c.y, s.w, s.h, t.w, t.h));
    }
    const LevelShape& last = plan.levels.back();
    p.clear = double(last.w) * last.h;
    return p;
}

// ---- the bound: the same requests without the rest of the program ----

// The frames' layouts are computed beforehand and sent by the program's own
// sending code, so the bound cannot drift apart from the frames.
FrameLayout bare_frame(int angle) {
    FrameLayout layout;
    lay_out_frame(tiling, elements, angle, layout);
    return layout;
}

void issue(const FrameLayout& f) { send_frame(surface, tiling, elements, f); }

// ---- the lag: when the server has drawn each frame ----

// A second connection, in a process of its own, owns a window whose property
// the case process changes right after every frame; the server reports each
// change to the watcher as it executes it, that is once it has executed the
// frame before it.
struct MarkerLog {
    int capacity;
    volatile int count;
    double times[1];
};

MarkerLog* marker_log = nullptr;
pid_t watcher_pid = -1;
Window marker_window = 0;
Atom marker_atom = 0;
std::vector<double> frame_done;  // when each frame's step returned (its flush was written)

void start_watcher(int capacity) {
    std::size_t bytes = sizeof(MarkerLog) + sizeof(double) * std::size_t(capacity);
    void* shared = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) return;
    marker_log = static_cast<MarkerLog*>(shared);
    marker_log->capacity = capacity;
    marker_log->count = 0;
    int fds[2];
    if (pipe(fds) != 0) return;
    watcher_pid = fork();
    if (watcher_pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        close(fds[0]);
        Display* dpy = XOpenDisplay(nullptr);
        if (!dpy) _exit(1);
        Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
        XSelectInput(dpy, w, PropertyChangeMask);
        XSync(dpy, False);
        unsigned long id = w;
        if (write(fds[1], &id, sizeof id) != sizeof id) _exit(1);
        close(fds[1]);
        for (;;) {
            XEvent event;
            XNextEvent(dpy, &event);
            if (event.type != PropertyNotify) continue;
            int k = marker_log->count;
            if (k < marker_log->capacity) marker_log->times[k] = wall_seconds();
            __atomic_store_n(&marker_log->count, k + 1, __ATOMIC_RELEASE);
        }
    }
    close(fds[1]);
    unsigned long id = 0;
    if (read(fds[0], &id, sizeof id) == sizeof id) marker_window = id;
    close(fds[0]);
}

void mark_frame(int index) {
    frame_done[std::size_t(index)] = wall_seconds();
    long value = index;
    XChangeProperty(surface.display, marker_window, marker_atom, XA_INTEGER, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&value), 1);
    // Sent now, so that the watcher hears of it as soon as the server gets there.
    XFlush(surface.display);
}

// Waits for the server and lets the toolkit dispatch what it sent, so that
// a measurement starts with nothing left over.
void settle() {
    XSync(surface.display, False);
    while (XtAppPending(surface.app_context) & XtIMXEvent) XtAppProcessEvent(surface.app_context, XtIMXEvent);
}

void put(FILE* out, const char* key, double value) { std::fprintf(out, "%s %.9g\n", key, value); }

// ---- memory ----

// Bytes per pixel of the server's pixmaps at the screen's depth.
double bytes_per_pixel(Display* dpy, int depth) {
    int n = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(dpy, &n);
    double bytes = 4;
    for (int k = 0; k < n; ++k)
        if (formats[k].depth == depth) bytes = formats[k].bits_per_pixel / 8.0;
    if (formats) XFree(formats);
    return bytes;
}

// Which of the words of -compose the running composer answers to.
int composer_index() {
    std::vector<std::string> words = composing_words();
    for (std::size_t k = 0; k < words.size(); ++k)
        if (words[k] == program.composer->word) return static_cast<int>(k);
    return -1;
}

}  // namespace

int run_case_process(int argc, char** argv) {
    int result_fd = 1, warmup = 10, frames = 100, bound_frames = 100, lag_frames = 100;
    int rounds = 1, exposure_rounds = 0;
    int i = 0;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; i += 2) {
        if (i + 1 >= argc) return 2;
        int value = std::atoi(argv[i + 1]);
        std::string key = argv[i];
        if (key == "--result-fd") result_fd = value;
        else if (key == "--server-pid") server_pid = value;
        else if (key == "--warmup") warmup = value;
        else if (key == "--frames") frames = value;
        else if (key == "--bound-frames") bound_frames = value;
        else if (key == "--lag-frames") lag_frames = value;
        else if (key == "--rounds") rounds = std::max(1, value);
        else if (key == "--exposure-rounds") exposure_rounds = value;
        else return 2;
    }
    if (i >= argc) return 2;
    ++i;
    // The words live as long as the process: the settings keep pointers
    // into them, and the option parser takes words out of the list.
    static std::vector<std::string> words;
    words.assign(argv + i, argv + argc);
    std::vector<char*> program_argv;
    for (std::string& word : words) program_argv.push_back(word.data());
    program_argv.push_back(nullptr);
    int program_argc = int(program_argv.size()) - 1;

    // Before anything of X in this process: the watcher has its own connection.
    if (lag_frames > 0) start_watcher(lag_frames);

    start_up(program, program_argc, program_argv.data(), {seed_from_clock(), false, nullptr});
    install_counters();

    FILE* out = fdopen(result_fd, "w");
    if (!out) return 1;
    const TilingPlan& plan = tiling.plan;
    put(out, "width", surface.width);
    put(out, "height", surface.height);
    put(out, "stages", plan.stages_number);
    put(out, "last_points", plan.last_points_number);
    put(out, "composer", composer_index());
    put(out, "client_threads", program.composer->threads());
    // What the level pixmaps held take on the server, and what the client
    // composer adds in the program: its shared segments for level 0 and two
    // frames (at the server's pixmap format), and its levels in memory.
    double pixel_bytes = bytes_per_pixel(surface.display, surface.screen_depth);
    double pixmap_bytes = 0;
    for (const TileLevel& level : tiling.levels)
        if (level.pixmap != None) pixmap_bytes += double(level.w) * level.h * pixel_bytes;
    put(out, "pixmaps_bytes", pixmap_bytes);
    put(out, "client_buffers_bytes", program.composer->buffer_bytes());

    // The program's own frames and the bound, in alternating rounds so that
    // a change in the machine's load falls on both alike.
    run_frames(warmup);
    settle();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    put(out, "rss_kb", double(usage.ru_maxrss));

    // The angles the measured frames are drawn at, for the plan's figures and
    // the bound; at most one full turn of bare frames is kept and repeated.
    std::vector<int> angles;
    for (int k = 0, angle = program.rotation.angle; k < frames; ++k) {
        angles.push_back(angle);
        angle = next_rotation(angle, settings.speed);
    }
    std::vector<FrameLayout> bare;
    if (bound_frames > 0) {
        std::size_t distinct = std::min<std::size_t>(angles.size(), 180);
        for (std::size_t k = 0; k < distinct; ++k) bare.push_back(bare_frame(angles[k]));
        for (int k = 0; k < std::min(bound_frames, 5); ++k) {
            issue(bare[std::size_t(k) % bare.size()]);
            XSync(surface.display, True);
        }
    }

    Totals real, bound;
    std::size_t next_bare = 0;
    settle();
    for (int round = 0; round < rounds; ++round) {
        int n = frames * (round + 1) / rounds - frames * round / rounds;
        Sample a = sample();
        run_frames(n);
        Sample b = sample();
        settle();
        real.add(a, b, sample(), n);
        int m = bound_frames * (round + 1) / rounds - bound_frames * round / rounds;
        if (m <= 0) continue;
        a = sample();
        for (int k = 0; k < m; ++k) {
            issue(bare[next_bare++ % bare.size()]);
            // Any exposure events are read here and dropped, as the program's loop does.
            XSync(surface.display, True);
        }
        b = sample();
        bound.add(a, b, b, m);
    }
    put(out, "frames", frames);
    put(out, "fps", real.frames / real.wall);
    put(out, "client_cpu", real.cpu / real.frames);
    put(out, "server_cpu", real.server / real.frames);
    put(out, "requests", real.requests / real.frames);
    put(out, "bytes", real.bytes / real.frames);
    put(out, "events", real.events / real.frames);
    // What the server still had to do each time the client had sent its last frame.
    put(out, "drain_frames", real.drain * real.frames / real.wall / rounds);
    if (bound.frames > 0) {
        put(out, "bound_fps", bound.frames / bound.wall);
        put(out, "bound_client_cpu", bound.cpu / bound.frames);
        put(out, "bound_server_cpu", bound.server / bound.frames);
        put(out, "bound_requests", bound.requests / bound.frames);
    }

    FramePixels pixels;
    for (int angle : angles) {
        FramePixels p = pixels_at(plan, angle);
        pixels.fills += p.fills / frames;
        pixels.copies += p.copies / frames;
        pixels.clear += p.clear / frames;
    }
    put(out, "pixels_fills", pixels.fills);
    put(out, "pixels_copies", pixels.copies);
    put(out, "pixels_clear", pixels.clear);

    // The copies' graphics exposures on and off, alternating, in this process:
    // the server's cost of the exposure events it sends and the client's of
    // reading them.
    if (exposure_rounds > 0) {
        Totals with[2];
        for (int round = 0; round < 2 * exposure_rounds; ++round) {
            int on = (round + 1) % 2;
            XSetGraphicsExposures(surface.display, surface.or_gc, on ? True : False);
            settle();
            int n = std::max(1, frames / rounds);
            Sample a = sample();
            run_frames(n);
            Sample b = sample();
            settle();
            with[on].add(a, b, sample(), n);
        }
        for (int on = 0; on < 2; ++on) {
            std::string tag = on ? "exposures_on_" : "exposures_off_";
            put(out, (tag + "fps").c_str(), with[on].frames / with[on].wall);
            put(out, (tag + "client_cpu").c_str(), with[on].cpu / with[on].frames);
            put(out, (tag + "server_cpu").c_str(), with[on].server / with[on].frames);
            put(out, (tag + "events").c_str(), with[on].events / with[on].frames);
        }
    }

    // The lag.
    if (lag_frames > 0 && marker_window) {
        marker_atom = XInternAtom(surface.display, "XPRISMOIRE_BENCH_FRAME", False);
        frame_done.assign(std::size_t(lag_frames), 0);
        run_frames(lag_frames, mark_frame);
        XSync(surface.display, False);
        double limit = wall_seconds() + 20;
        while (__atomic_load_n(&marker_log->count, __ATOMIC_ACQUIRE) < lag_frames &&
               wall_seconds() < limit)
            usleep(1000);
        int heard = std::min(int(marker_log->count), lag_frames);
        put(out, "lag_heard", heard);
        put(out, "lag_frames", lag_frames);
        if (heard == lag_frames) {
            // Frames the client had finished but the server had not, seen each
            // time the client finished one.
            double ahead_max = 0, ahead_sum = 0, late_max = 0, late_sum = 0;
            int drawn = 0, counted = 0;
            for (int k = 0; k < lag_frames; ++k) {
                while (drawn < lag_frames && marker_log->times[drawn] <= frame_done[k]) ++drawn;
                double ahead = (k + 1) - drawn;
                double late = marker_log->times[k] - frame_done[k];
                ahead_max = std::max(ahead_max, ahead);
                late_max = std::max(late_max, late);
                if (k >= lag_frames / 2) {  // the steady state
                    ahead_sum += ahead;
                    late_sum += late;
                    ++counted;
                }
            }
            put(out, "lag_max", ahead_max);
            put(out, "lag_mean", counted ? ahead_sum / counted : 0);
            put(out, "late_max", late_max);
            put(out, "late_mean", counted ? late_sum / counted : 0);
        }
    }
    if (watcher_pid > 0) {
        kill(watcher_pid, SIGKILL);
        waitpid(watcher_pid, nullptr, 0);
    }
    std::fprintf(out, "done 1\n");
    std::fclose(out);
    return 0;
}
