// One case, in a process of its own: the program is set up exactly as main()
// does it (without animations and event handlers) and its real frame step is
// run by the toolkit's event loop, as in the program. Then, on the same
// connection and server, the bare requests of the same frames, and a run that
// watches how far the client gets ahead of the server.
//
// The steps, and the figures they report, come in the order of the tables in
// docs/bench/RESULTS.md: the case and its memory, the frames against their bound, the
// pixels of the plan, the copies' graphics exposures, the lag.

#include <X11/Intrinsic.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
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
#include "x11/compose/composer.h"
#include "x11/front/x_front.h"
#include "x11/compose/frame.h"
#include "x11/compose/tiling.h"
#include "x11/windows/surface.h"
#include "elements/elements.h"
#include "geometry/angles.h"
#include "geometry/stages.h"
#include "geometry/pooled_raster.h"
#include "geometry/plan.h"

namespace {

// The one program this case process runs, made once and never destroyed, as
// main makes it.
Program* program = nullptr;  // made by start_up
XFront* front = nullptr;     // the X front end it runs on

// ---- what the driver asks of this process ----

struct CaseOptions {
    int result_fd = 1, warmup = 10, frames = 100, bound_frames = 100, lag_frames = 100;
    int rounds = 1, exposure_rounds = 0;
    int floor_frames = 0;  // of the floor, beside the program's frames
    pid_t server_pid = -1;
    std::vector<std::string> program_words;  // the program's command line, after "--"
};

// The benchmark's own "--key value" pairs, then "--" and the program's
// words; false if they cannot be read.
bool read_case_options(int argc, char** argv, CaseOptions& options) {
    int i = 0;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; i += 2) {
        if (i + 1 >= argc) return false;
        int value = std::atoi(argv[i + 1]);
        std::string key = argv[i];
        if (key == "--result-fd") options.result_fd = value;
        else if (key == "--server-pid") options.server_pid = value;
        else if (key == "--warmup") options.warmup = value;
        else if (key == "--frames") options.frames = value;
        else if (key == "--bound-frames") options.bound_frames = value;
        else if (key == "--lag-frames") options.lag_frames = value;
        else if (key == "--rounds") options.rounds = std::max(1, value);
        else if (key == "--exposure-rounds") options.exposure_rounds = value;
        else if (key == "--floor-frames") options.floor_frames = value;
        else return false;
    }
    if (i >= argc) return false;
    options.program_words.assign(argv + i + 1, argv + argc);
    return true;
}

// ---- the program's frames, in the toolkit's loop ----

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
    count_bytes_sent(front->surface.connection.display);
    previous_no_expose = XtSetEventDispatcher(front->surface.connection.display, NoExpose, count_no_expose);
    previous_graphics_expose =
        XtSetEventDispatcher(front->surface.connection.display, GraphicsExpose, count_graphics_expose);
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
    frame_step(program);
    if (loop.after_frame) loop.after_frame(loop.done);
    if (++loop.done < loop.target) return False;
    XtAppAddTimeOut(front->surface.connection.app_context, 0, stop_loop, nullptr);
    return True;
}

void run_frames(int n, void (*after_frame)(int) = nullptr) {
    if (n <= 0) return;
    loop = {n, 0, false, after_frame};
    XtAppAddWorkProc(front->surface.connection.app_context, bench_step, nullptr);
    while (!loop.stop) XtAppProcessEvent(front->surface.connection.app_context, XtIMAll);
}

// Waits for the server and lets the toolkit dispatch what it sent, so that
// a measurement starts with nothing left over.
void settle() {
    XSync(front->surface.connection.display, False);
    while (XtAppPending(front->surface.connection.app_context) & XtIMXEvent)
        XtAppProcessEvent(front->surface.connection.app_context, XtIMXEvent);
}

void put(FILE* out, const char* key, double value) { std::fprintf(out, "%s %.9g\n", key, value); }

// The program set up as its main() does, with the benchmark's counters on
// its connection.
void start_program(const std::vector<std::string>& program_words) {
    // The words live as long as the process: the settings keep pointers
    // into them, and the option parser takes words out of the list.
    static std::vector<std::string> words;
    static std::vector<char*> program_argv;
    words = program_words;
    for (std::string& word : words) program_argv.push_back(word.data());
    program_argv.push_back(nullptr);
    int program_argc = int(program_argv.size()) - 1;
    front = new XFront;
    program = &start_up(*front, program_argc, program_argv.data(), {seed_from_clock(), false, nullptr});
    // The window mapped before the frames are counted: until then a window
    // of its own counts as unseen.
    while (!front->surface.windows.mapped) XtAppProcessEvent(front->surface.connection.app_context, XtIMXEvent);
    install_counters();
}

// ---- the case: its plan, its composer, its memory ----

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
        if (words[k] == front->composer->word) return static_cast<int>(k);
    return -1;
}

void report_case(FILE* out, const TilingPlan& plan) {
    put(out, "width", front->surface.windows.width);
    put(out, "height", front->surface.windows.height);
    put(out, "stages", plan.stages_number);
    put(out, "last_points", plan.last_points_number);
    put(out, "composer", composer_index());
    put(out, "client_threads", front->composer->threads());
    // What the level pixmaps held take on the server, and what the client
    // composer adds in the program: its shared segments for level 0 and two
    // frames (at the server's pixmap format), and its levels in memory.
    double pixel_bytes = bytes_per_pixel(front->surface.connection.display, front->surface.connection.screen_depth);
    double pixmap_bytes = 0;
    for (const TileLevel& level : front->tiling.levels)
        if (level.pixmap != None) pixmap_bytes += double(level.w) * level.h * pixel_bytes;
    put(out, "pixmaps_bytes", pixmap_bytes);
    put(out, "client_buffers_bytes", front->composer->buffer_bytes());
}

// The warm-up frames; the peak RSS is taken after them, before the
// benchmark's own tables are built.
void warm_up(FILE* out, int warmup) {
    run_frames(warmup);
    settle();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    put(out, "rss_kb", double(usage.ru_maxrss));
}

// ---- the frames against the bound: the same requests without the rest of the program ----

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
    return {wall_seconds(),
            own_cpu_seconds(),
            process_cpu_seconds(server_pid),
            NextRequest(front->surface.connection.display),
            bench_bytes_sent,
            exposure_events};
}


// The program's frames, n of them: from before them to the server having
// done them.
void time_frames(Totals& into, int n) {
    Sample a = sample();
    run_frames(n);
    Sample b = sample();
    settle();
    into.add(a, b, sample(), n);
}

// The angles the measured frames are drawn at, for the plan's figures and
// the bound.
std::vector<int> measured_angles(int frames) {
    std::vector<int> angles;
    for (int k = 0, angle = program->rotation.angle; k < frames; ++k) {
        angles.push_back(angle);
        angle = next_rotation(angle, program->settings.speed);
    }
    return angles;
}

// The frames' layouts are computed beforehand and sent by the program's own
// sending code, so the bound cannot drift apart from the frames.
FrameLayout bare_frame(int angle) {
    FrameLayout layout;
    lay_out_frame(front->tiling, program->elements, angle, layout);
    return layout;
}

void issue(const FrameLayout& f) { send_frame(front->surface, front->tiling, program->elements, f); }

// At most one full turn of bare frames is kept and repeated; a few are sent
// before the measurement, as the program's frames have their warm-up.
std::vector<FrameLayout> bare_frames(const std::vector<int>& angles, int bound_frames) {
    std::vector<FrameLayout> bare;
    if (bound_frames <= 0) return bare;
    std::size_t distinct = std::min<std::size_t>(angles.size(), 180);
    for (std::size_t k = 0; k < distinct; ++k) bare.push_back(bare_frame(angles[k]));
    for (int k = 0; k < std::min(bound_frames, 5); ++k) {
        issue(bare[std::size_t(k) % bare.size()]);
        XSync(front->surface.connection.display, True);
    }
    return bare;
}

// The bare frames, m of them from `next` on, one round trip each.
void time_bare_frames(Totals& into, const std::vector<FrameLayout>& bare, std::size_t& next, int m) {
    Sample a = sample();
    for (int k = 0; k < m; ++k) {
        issue(bare[next++ % bare.size()]);
        // Any exposure events are read here and dropped, as the program's loop does.
        XSync(front->surface.connection.display, True);
    }
    Sample b = sample();
    into.add(a, b, b, m);
}

// ---- the floor of an exact frame ----

// What any composer of exact frames must do at least, one step after the
// other and nothing composed: the cell drawn on the server and read back
// whole through shared memory, and a ready frame of the window's size put
// on the window from shared memory.
struct SharedSegment {
    XShmSegmentInfo info{};
    XImage* image = nullptr;
};

bool make_segment(int w, int h, SharedSegment& out) {
    const Surface& sf = front->surface;
    out.image =
        XShmCreateImage(sf.connection.display, DefaultVisual(sf.connection.display, sf.connection.screen_number),
                        sf.connection.screen_depth, ZPixmap, nullptr, &out.info, unsigned(w), unsigned(h));
    if (!out.image) return false;
    out.info.shmid = shmget(IPC_PRIVATE, std::size_t(out.image->bytes_per_line) * h, IPC_CREAT | 0600);
    if (out.info.shmid < 0) return false;
    out.info.shmaddr = out.image->data = static_cast<char*>(shmat(out.info.shmid, nullptr, 0));
    out.info.readOnly = False;
    bool attached = XShmAttach(sf.connection.display, &out.info);
    XSync(sf.connection.display, False);
    shmctl(out.info.shmid, IPC_RMID, nullptr);
    return attached;
}

void drop_segment(SharedSegment& s) {
    if (!s.image) return;
    XShmDetach(front->surface.connection.display, &s.info);
    XSync(front->surface.connection.display, False);
    shmdt(s.info.shmaddr);
    s.image->data = nullptr;
    XDestroyImage(s.image);
    s.image = nullptr;
}

struct Floor {
    SharedSegment cell, frame;
    GC gc = None;
    FrameLayout layout;
    std::vector<int> angles;
    std::size_t next = 0;
    bool ready = false;
};

// In place: the images point at their segments' records.
void floor_setup(Floor& f, const std::vector<int>& angles) {
    const Surface& sf = front->surface;
    const TileLevel& cell = front->tiling.levels.front();
    if (!XShmQueryExtension(sf.connection.display) || !make_segment(cell.w, cell.h, f.cell) ||
        !make_segment(sf.windows.width, sf.windows.height, f.frame))
        return;
    // A frame with something in it, as a composed one has.
    for (int y = 0; y < sf.windows.height; ++y)
        for (int x = 0; x < sf.windows.width; ++x) XPutPixel(f.frame.image, x, y, (x * 7 + y * 13) & 0xffffff);
    XGCValues values{};
    values.graphics_exposures = False;
    f.gc = XCreateGC(sf.connection.display, sf.windows.canvas_window, GCGraphicsExposures, &values);
    f.angles = angles;
    f.ready = !angles.empty();
}

// Every pixel of the frame written again before it is put, on one thread
// with plain stores, as a composer at its cheapest would: what the server
// then pays to put a frame that it does not find where it left it.
void write_frame(SharedSegment& frame, int k) {
    XImage* image = frame.image;
    auto* pixels = reinterpret_cast<std::uint32_t*>(image->data);
    std::size_t n = std::size_t(image->bytes_per_line) / 4 * std::size_t(image->height);
    for (std::size_t i = 0; i < n; ++i) pixels[i] = std::uint32_t(i * 7 + std::size_t(k)) & 0xffffffu;
}

void floor_frames(Totals& into, Floor& f, int n, bool written) {
    const Surface& sf = front->surface;
    const Tiling& t = front->tiling;
    bool whole_units = f.frame.image->bits_per_pixel == 32;
    Sample a = sample();
    for (int k = 0; k < n; ++k) {
        if (written && whole_units) write_frame(f.frame, k);
        lay_out_frame(t, program->elements, f.angles[f.next++ % f.angles.size()], f.layout);
        draw_cell(sf, t, program->elements, f.layout.elements);
        XShmGetImage(sf.connection.display, t.levels.front().pixmap, f.cell.image, 0, 0, AllPlanes);
        XShmPutImage(sf.connection.display, sf.windows.canvas_window, f.gc, f.frame.image, 0, 0, 0, 0,
                     unsigned(sf.windows.width), unsigned(sf.windows.height), False);
        XFlush(sf.connection.display);
    }
    Sample b = sample();
    XSync(sf.connection.display, False);
    into.add(a, b, sample(), n);
}

void floor_close(Floor& f) {
    if (f.gc != None) XFreeGC(front->surface.connection.display, f.gc);
    drop_segment(f.cell);
    drop_segment(f.frame);
}

void report_floor(FILE* out, const Totals& floor, const std::string& name) {
    if (floor.frames <= 0) return;
    put(out, (name + "_fps").c_str(), floor.frames / floor.wall);
    put(out, (name + "_client_cpu").c_str(), floor.cpu / floor.frames);
    put(out, (name + "_server_cpu").c_str(), floor.server / floor.frames);
}

// This round's share of a total spread over the rounds.
int share_of_round(int total, int round, int rounds) {
    return total * (round + 1) / rounds - total * round / rounds;
}

struct FramesAndBound {
    Totals real, bound, floor, floor_written;
};

// The program's own frames, the bound and the floor, in alternating rounds
// so that a change in the machine's load falls on all alike.
FramesAndBound frames_against_bound(const CaseOptions& options, const std::vector<FrameLayout>& bare,
                                    Floor& floor) {
    FramesAndBound totals;
    std::size_t next_bare = 0;
    settle();
    for (int round = 0; round < options.rounds; ++round) {
        time_frames(totals.real, share_of_round(options.frames, round, options.rounds));
        int m = share_of_round(options.bound_frames, round, options.rounds);
        if (m > 0) time_bare_frames(totals.bound, bare, next_bare, m);
        int f = share_of_round(options.floor_frames, round, options.rounds);
        if (f > 0 && floor.ready) {
            floor_frames(totals.floor, floor, f, false);
            settle();
            floor_frames(totals.floor_written, floor, f, true);
            settle();
        }
    }
    return totals;
}

void report_frames(FILE* out, const Totals& real, int frames, int rounds) {
    put(out, "frames", frames);
    put(out, "fps", real.frames / real.wall);
    put(out, "client_cpu", real.cpu / real.frames);
    put(out, "server_cpu", real.server / real.frames);
    put(out, "requests", real.requests / real.frames);
    put(out, "bytes", real.bytes / real.frames);
    put(out, "events", real.events / real.frames);
    // What the server still had to do each time the client had sent its last frame.
    put(out, "drain_frames", real.drain * real.frames / real.wall / rounds);
}

void report_bound(FILE* out, const Totals& bound) {
    if (bound.frames <= 0) return;
    put(out, "bound_fps", bound.frames / bound.wall);
    put(out, "bound_client_cpu", bound.cpu / bound.frames);
    put(out, "bound_server_cpu", bound.server / bound.frames);
    put(out, "bound_requests", bound.requests / bound.frames);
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

// The mean over the measured frames' angles.
void report_pixels(FILE* out, const TilingPlan& plan, const std::vector<int>& angles, int frames) {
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
}

// ---- the copies' graphics exposures, on and off ----

struct Exposures {
    Totals with[2];  // [0] off, [1] on
};

// Alternating, in this process: the server's cost of the exposure events it
// sends and the client's of reading them.
Exposures exposures_on_and_off(int exposure_rounds, int n) {
    Exposures exposures;
    for (int round = 0; round < 2 * exposure_rounds; ++round) {
        int on = (round + 1) % 2;
        XSetGraphicsExposures(front->surface.connection.display, front->surface.gcs.or_gc, on ? True : False);
        settle();
        time_frames(exposures.with[on], n);
    }
    return exposures;
}

void report_exposures(FILE* out, const Exposures& exposures) {
    for (int on = 0; on < 2; ++on) {
        const Totals& with = exposures.with[on];
        std::string tag = on ? "exposures_on_" : "exposures_off_";
        put(out, (tag + "fps").c_str(), with.frames / with.wall);
        put(out, (tag + "client_cpu").c_str(), with.cpu / with.frames);
        put(out, (tag + "server_cpu").c_str(), with.server / with.frames);
        put(out, (tag + "events").c_str(), with.events / with.frames);
    }
}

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
    XChangeProperty(front->surface.connection.display, marker_window, marker_atom, XA_INTEGER, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&value), 1);
    // Sent now, so that the watcher hears of it as soon as the server gets there.
    XFlush(front->surface.connection.display);
}

// The frames, each marked as it is done; then the wait until the watcher
// has heard of them all (or 20 s). Returns how many it heard of.
int frames_heard(int lag_frames) {
    marker_atom = XInternAtom(front->surface.connection.display, "XPRISMOIRE_BENCH_FRAME", False);
    frame_done.assign(std::size_t(lag_frames), 0);
    run_frames(lag_frames, mark_frame);
    XSync(front->surface.connection.display, False);
    double limit = wall_seconds() + 20;
    while (__atomic_load_n(&marker_log->count, __ATOMIC_ACQUIRE) < lag_frames && wall_seconds() < limit)
        usleep(1000);
    return std::min(int(marker_log->count), lag_frames);
}

struct Lag {
    double ahead_max = 0, ahead_mean = 0;  // frames
    double late_max = 0, late_mean = 0;    // seconds
};

// Frames the client had finished but the server had not, seen each time the
// client finished one, and how late the server drew each frame.
Lag lag_of(int lag_frames) {
    Lag lag;
    double ahead_sum = 0, late_sum = 0;
    int drawn = 0, counted = 0;
    for (int k = 0; k < lag_frames; ++k) {
        while (drawn < lag_frames && marker_log->times[drawn] <= frame_done[k]) ++drawn;
        double ahead = (k + 1) - drawn;
        double late = marker_log->times[k] - frame_done[k];
        lag.ahead_max = std::max(lag.ahead_max, ahead);
        lag.late_max = std::max(lag.late_max, late);
        if (k >= lag_frames / 2) {  // the steady state
            ahead_sum += ahead;
            late_sum += late;
            ++counted;
        }
    }
    lag.ahead_mean = counted ? ahead_sum / counted : 0;
    lag.late_mean = counted ? late_sum / counted : 0;
    return lag;
}

void report_lag(FILE* out, int lag_frames) {
    int heard = frames_heard(lag_frames);
    put(out, "lag_heard", heard);
    put(out, "lag_frames", lag_frames);
    if (heard != lag_frames) return;
    Lag lag = lag_of(lag_frames);
    put(out, "lag_max", lag.ahead_max);
    put(out, "lag_mean", lag.ahead_mean);
    put(out, "late_max", lag.late_max);
    put(out, "late_mean", lag.late_mean);
}

void stop_watcher() {
    if (watcher_pid <= 0) return;
    kill(watcher_pid, SIGKILL);
    waitpid(watcher_pid, nullptr, 0);
}

}  // namespace

int run_case_process(int argc, char** argv) {
    CaseOptions options;
    if (!read_case_options(argc, argv, options)) return 2;
    server_pid = options.server_pid;  // for every sample()
    // Before anything of X in this process: the watcher has its own connection.
    if (options.lag_frames > 0) start_watcher(options.lag_frames);
    start_program(options.program_words);
    FILE* out = fdopen(options.result_fd, "w");
    if (!out) return 1;
    const TilingPlan& plan = front->tiling.plan;
    report_case(out, plan);
    warm_up(out, options.warmup);

    std::vector<int> angles = measured_angles(options.frames);
    std::vector<FrameLayout> bare = bare_frames(angles, options.bound_frames);
    Floor floor;
    if (options.floor_frames > 0) floor_setup(floor, angles);
    FramesAndBound measured = frames_against_bound(options, bare, floor);
    floor_close(floor);
    report_frames(out, measured.real, options.frames, options.rounds);
    report_bound(out, measured.bound);
    report_floor(out, measured.floor, "floor");
    report_floor(out, measured.floor_written, "floor_written");
    report_pixels(out, plan, angles, options.frames);
    if (options.exposure_rounds > 0) {
        int per_round = std::max(1, options.frames / options.rounds);
        report_exposures(out, exposures_on_and_off(options.exposure_rounds, per_round));
    }
    if (options.lag_frames > 0 && marker_window) report_lag(out, options.lag_frames);

    stop_watcher();
    std::fprintf(out, "done 1\n");
    std::fclose(out);
    return 0;
}
