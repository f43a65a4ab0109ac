// xprismoire-bench: measures the program's own frame step on a private Xvfb
// and sets it against what the server can do with the same requests.
//
// The driver (main.cpp) starts the server and runs every case in a fresh
// process of this same binary (case.cpp), so that the program's module-level
// state and its toolkit connection start anew for each case; the case
// process reports its figures back as "key value" lines on a pipe.
#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "harness/private_xvfb.h"
#include "harness/private_xwayland.h"

// Clocks, in seconds.
double wall_seconds();     // CLOCK_MONOTONIC
double own_cpu_seconds();  // CPU time of this process
// utime + stime of any process, from /proc/PID/stat (clock-tick resolution).
double process_cpu_seconds(pid_t pid);

// A private Xvfb on a display number of its own choosing (-displayfd), no TCP.
using Server = PrivateXvfb;
Server start_server(int width, int height, const std::vector<std::string>& extra = {});
// Ends it within a limit; a server that had to be killed is told through fail.
void stop_server(Server& server, const std::function<void(const std::string&)>& fail);

// The median of the rounds' figures, and as text with their range.
double median(std::vector<double> v);
std::string ratio_text(std::vector<double> v);

// The figures of one case process.
using Results = std::map<std::string, double>;

struct BenchCase {
    std::string name;
    int width, height;
    std::vector<std::string> options;  // the program's own options
    int frames;                        // measured frames of the full run
    bool exposures;                    // also compare the copies' graphics exposures on and off
};

// Bytes sent on a connection, counted from now on (bytes.cpp).
extern long bench_bytes_sent;
struct _XDisplay;
void count_bytes_sent(_XDisplay* dpy);

// Case process entry: argv after "--run-case".
int run_case_process(int argc, char** argv);
// Start-up steps process entry: argv after "--startup-steps" (program options).
int run_startup_process(int argc, char** argv);

// The real binary (main.cpp): started with these options on the given
// display (none: the benchmark's server), ended with SIGTERM; end_program
// returns its peak RSS in kB.
// `binary`: another build's program (none: this build's).
pid_t spawn_program(const std::vector<std::string>& args, const std::string& display = "",
                    const std::string& binary = "");
long end_program(pid_t pid);
// Whether it still runs. One that has ended is left to end_program to wait
// for: until then its number is not handed to another process, which
// end_program's SIGTERM would reach instead.
bool still_running(pid_t pid);

// The frame pacing of the real binary, seen from outside (pacing.cpp): prints
// its tables, saves the -fps readout's corner in picture_dir (not in a smoke
// run) and reports what did not work through fail.
void run_pacing(_XDisplay* dpy, pid_t server_pid, bool smoke, const std::string& picture_dir,
                const std::function<void(const std::string&)>& fail);

// The frames at the display's refresh against frames back to back, the real
// binary seen from outside on servers of its own (refresh.cpp): prints its
// tables over the given rounds and reports what did not work through fail.
void run_refresh(bool smoke, int rounds, const std::function<void(const std::string&)>& fail);

// The default run at the display's refresh in a window as large as the
// screen, at sizes up to 7680x4320, beside the floor of an exact frame and
// the server composer back to back at each; -max-fps 30; two monitors under
// -root, each against span; and on XWayland where it is installed
// (paced.cpp). `floor` measures the floor on a server.
using FloorOf = std::function<Results(const Server& on, const BenchCase& one)>;
void run_paced(bool smoke, int rounds, const FloorOf& floor, const std::function<void(const std::string&)>& fail);

// The client composer's CPU a frame back to back in windows of 1920x1080 up
// to 7680x4320, each on a server of its size, beside one core's
// non-temporal fill of the frame's bytes; this build's, and another's
// benchmark binary's where one is given, in interleaved rounds
// (frame_cost.cpp). `run` runs the client composer's case on a server with
// a build's benchmark binary (none: this one).
using CaseRun = std::function<Results(const Server& on, const BenchCase& one, const std::string& bench_binary)>;
void run_frame_cost(bool smoke, double scale, int rounds, const std::string& other_bench, const CaseRun& run,
                    const std::function<void(const std::string&)>& fail);

// The client composer's CPU per paced frame, this build against another
// whose benchmark binary is given (its program beside it), in windows of
// 1920x1080 and 3840x2160 at the display's refresh and under -max-fps 30,
// interleaved over the rounds (pacing.cpp). A build that knows no -vsync is
// paced at the refresh by -max-fps 60.
void paced_against(_XDisplay* dpy, pid_t server_pid, const std::string& other_bench, bool smoke, int rounds,
                   bool other_knows_vsync, const std::function<void(const std::string&)>& fail);

// ---- Present's completions of the frames on one window (completions.cpp) ----

// What the completions counted say: the frames shown and those completed
// as skipped (never shown), and the refresh counter's steps from each frame
// shown to the next, over a span of the server's clock.
struct Completions {
    long shown = 0, skipped = 0;
    std::map<unsigned long long, long> steps;  // refreshes from the frame shown before: how often
    unsigned long long refreshes = 0;          // from the frame shown before the first counted to the last
    double seconds = 0;                        // the same by the server's clock (ust)
    bool backwards = false;                    // the refresh counter went back
    // The refreshes each frame stays under a cap of max_fps (0: none), as
    // the program works it out from the refresh rate.
    int refreshes_a_frame(int max_fps) const;
    // Refreshes that showed the frame before once more, beyond those the
    // cap asks for.
    long missed(int max_fps) const;
    double shown_rate() const { return seconds > 0 ? double(shown) / seconds : 0; }
    void add(const Completions& other);
};

// Selects PresentCompleteNotify on the window from the benchmark's own
// connection. The connection's other events stay queued.
class PresentCounter {
public:
    PresentCounter(_XDisplay* dpy, unsigned long window);
    ~PresentCounter();
    PresentCounter(const PresentCounter&) = delete;
    PresentCounter& operator=(const PresentCounter&) = delete;
    // False where the server has no Present extension.
    bool ready() const { return context_ != 0; }
    // Takes in the completions that have come; `sync` first waits for the server.
    void take(bool sync);
    // Counts afresh, from the last frame shown so far.
    void restart();
    long completions() const { return completions_; }  // every one since the counter was made
    const Completions& counted() const { return counted_; }

private:
    _XDisplay* dpy_;
    unsigned long window_;
    int opcode_ = 0;
    unsigned long context_ = 0;
    long completions_ = 0;
    bool seen_shown_ = false, from_set_ = false;
    unsigned long long last_msc_ = 0, last_ust_ = 0, from_msc_ = 0, from_ust_ = 0;
    Completions counted_;
};

#ifdef XPRISMOIRE_BENCH_DAMAGE

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

// ---- the real program in a window, seen from outside (pacing.cpp) ----

// Counts the frames shown in one window. Every frame ends by painting the
// whole window with the frame's picture: one painting as large as the
// window. The readout's text is painted after it, a small rectangle, and is
// not counted, nor is anything else smaller than half the window.
class FrameCounter {
public:
    FrameCounter(Display* dpy, Window window);
    ~FrameCounter();
    FrameCounter(const FrameCounter&) = delete;
    FrameCounter& operator=(const FrameCounter&) = delete;
    // Takes in the reports that have come; `sync` first waits for the server,
    // so that every frame it has drawn is counted.
    long count(bool sync);

private:
    Display* dpy_;
    Window window_;
    int event_base_ = 0;
    Damage damage_ = 0;
    long frames_ = 0;
};

// The program in a window of its own: the shell that it maps, and the
// shell's one child, the label whose background shows the frames.
struct Shown {
    pid_t pid = -1;
    Window shell = 0, canvas = 0;
};

// Started on the server of `dpy`, its shell seen mapped there.
Shown start_in_window(Display* dpy, const std::vector<std::string>& args, const std::string& binary = "");
// Whether the program's window came up; if not, the run is noted as failed
// and the program ended.
bool came_up(const std::string& name, const Shown& shown, const std::function<void(const std::string&)>& fail);
// Waits until the counter has seen more than `beyond` frames; false after
// the limit (seconds).
bool wait_for_frames(FrameCounter& counter, long beyond, double limit);

struct Span {
    double seconds = 0, client = 0, server = 0;  // wall time; CPU seconds of each
    double compositor = 0;                       // CPU seconds of a compositor beside the server
    long frames = 0;
    Completions completions;                     // where Present's were counted
    bool alive = true;
    void add(const Span& other);
};

// What is watched beside the program and its server over a span: its
// Present completions, a compositor's CPU.
struct Beside {
    PresentCounter* present = nullptr;
    pid_t compositor = -1;
};

// Frames counted (none without a counter) and CPU used over the given time.
Span measure(FrameCounter* counter, pid_t pid, pid_t server_pid, double seconds, const Beside& beside = {});

// How a measured run is seen: after its first frame and the settling time,
// over the span; its frames counted through X Damage, or Present's
// completions on its window, or both.
struct RunWatch {
    double settle = 1, span = 5;  // seconds
    bool damage = true;
    bool present = false;
    bool root = false;        // the program draws on the root window (-root): no window of its own
    bool fullscreen = false;  // its window made as large as the screen by the window manager first
    pid_t compositor = -1;
};

// The program started with these options on the server of `dpy`, measured
// and ended; a run that failed is reported through `fail` and has no frames
// and no seconds.
Span measured_run(Display* dpy, pid_t server_pid, const std::vector<std::string>& args, const std::string& name,
                  const RunWatch& watch, const std::function<void(const std::string&)>& fail,
                  const std::string& binary = "");

#endif  // XPRISMOIRE_BENCH_DAMAGE
