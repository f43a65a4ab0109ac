// xprismoire-bench: measures the program's own frame step on a private Xvfb
// and sets it against what the server can do with the same requests.
//
// The driver (main.cpp) reads its command line (options.cpp), starts the
// server and runs every case in a fresh process of this same binary
// (case.cpp), so that the program's module-level state and its toolkit
// connection start anew for each case; the case process reports its
// figures back as "key value" lines on a pipe.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "harness/private_xvfb.h"
#include "harness/private_xwayland.h"
#include "harness/process_figures.h"
#include "rounds.h"
#include "table.h"

struct _XDisplay;

// Clocks, in seconds.
double wall_seconds();     // CLOCK_MONOTONIC
double own_cpu_seconds();  // CPU time of this process

// What did not work, one line each; any makes the run's exit status 1.
using Fail = std::function<void(const std::string&)>;

// A private Xvfb on a display number of its own choosing (-displayfd), no TCP.
using Server = PrivateXvfb;
Server start_server(int width, int height, const std::vector<std::string>& extra = {});
// Ends it within a limit; a server that had to be killed is told through fail.
void stop_server(Server& server, const Fail& fail);

// The figures of one case process.
using Results = std::map<std::string, double>;
// One of them; not a number where the case process gave none.
double get(const Results& r, const char* key);

// What the command line asks of a run of the benchmark (options.cpp).
struct BenchOptions {
    bool smoke = false;  // a few frames of everything: it checks that all of it works
    double scale = 1.0;  // of every frame case's frames
    int rounds = 3;
    std::string against;  // another build's benchmark binary
    std::string sizes;    // the paced table's screens alone, WxH,WxH,...; empty: all of them and the rest
    bool pacing_only = false, composers_only = false, refresh_only = false, paced_only = false;
    bool frame_cost_only = false;  // with --against, the other build's beside this one's
    bool floor_only = false;  // with --against: only the floor and the paced frames
};
// False, with what was wrong and the usage on standard error, if the
// command line cannot be read; `help` set where it asked for the usage.
bool read_bench_options(int argc, char** argv, BenchOptions& options, bool& help);
void print_bench_usage(FILE* to);

// The other build of --against: its benchmark binary, its program beside
// it, and whether that program knows -novsync (asked of it, not guessed).
struct OtherBuild {
    std::string bench, program;
    bool knows_novsync = true;
};

// One run of the benchmark, handed down to every part of it.
struct BenchRun {
    BenchOptions options;
    Server server;  // the benchmark's own, 3840x2160
    _XDisplay* dpy = nullptr;
    OtherBuild other;
    int failures = 0;
    Fail fail;  // counts into failures
    // The rounds of a table: one in a smoke run.
    int rounds() const { return options.smoke ? 1 : options.rounds; }
};

struct BenchCase {
    std::string name;
    int width, height;
    std::vector<std::string> options;  // the program's own options
    int frames;                        // measured frames of the full run
    bool exposures;                    // also compare the copies' graphics exposures on and off
};
// The floor of an exact frame of a case on a server, from a case process.
using FloorOf = std::function<Results(const Server& on, const BenchCase& one)>;

// Bytes sent on a connection, counted from now on (bytes.cpp).
extern long bench_bytes_sent;
void count_bytes_sent(_XDisplay* dpy);

// Case process entry: argv after "--run-case".
int run_case_process(int argc, char** argv);
// Start-up steps process entry: argv after "--startup-steps" (program options).
int run_startup_process(int argc, char** argv);

// ---- processes (programs.cpp) ----

// A process of this binary (or another build's benchmark) in the given
// mode, DISPLAY the given server; what it writes to fd 3 comes back as its
// figures, "done" among them only if it ended well.
Results run_bench_mode(const std::vector<std::string>& args, const Server& on, const std::string& binary = "");
// This binary's path.
std::string self_path();

// The real binary: started with these options on the given display, ended
// with SIGTERM; end_program returns its peak RSS in kB, and one that had
// to be killed is told through fail.
// `binary`: another build's program (none: this build's).
pid_t spawn_program(const std::vector<std::string>& args, const std::string& display,
                    const std::string& binary = "");
long end_program(pid_t pid, const Fail& fail);
// Whether it still runs. One that has ended is left to end_program to wait
// for: until then its number is not handed to another process, which
// end_program's SIGTERM would reach instead.
bool still_running(pid_t pid);

// Whether the program at `program` knows the option `word`, asked of it:
// it is run with the word on the given display until it has drawn once
// (-quit), and a program that knows no such word says so on standard
// error. None where it could not be run at all.
std::optional<bool> program_knows_option(const std::string& program, const std::string& word,
                                         const std::string& display);

// ---- the frame cases, each in a case process (cases.cpp) ----

// How one case process is run: by which build's benchmark (none: this
// one), with which composer (none: the server composer), with the bare
// loop beside the frames (meaningful for the server composer only), with
// the floor of an exact frame (this build only), on which server (none:
// the benchmark's).
struct CaseRun {
    std::string binary{}, compose{};
    bool bound = true, floor = false;
    const Server* on = nullptr;
};
Results run_case(const BenchRun& run, const BenchCase& one, const CaseRun& how = {});
// Checks the figures of a case process; what is wrong goes to run.fail.
void check_case(const BenchRun& run, const BenchCase& one, const Results& r, bool bound = true);
// The frame cases of the first table, and of --against.
std::vector<BenchCase> frame_cases();
using CaseRuns = std::vector<std::pair<BenchCase, Results>>;
// The first table, every frame case set against the server's raw rate.
CaseRuns frame_cases_table(BenchRun& run, double raw_rate);
// The copies' graphics exposures, from the cases that ran them on and off.
void exposures_table(const CaseRuns& done);
// Every composer on the same cases, in interleaved rounds.
void compare_composers(BenchRun& run);
// The floor of an exact frame for a case, measured beside this build's
// client composer in its case process, on the given server.
FloorOf floor_on(const BenchRun& run);
// The mean of a figure over runs.
double mean_of(const std::vector<Results>& runs, const char* key);

// ---- this build against another (against.cpp) ----

// Asks the other build what it knows and says what it does not.
void meet_other_build(BenchRun& run);
// Every frame case by both builds' benchmarks in turn on the same server.
void compare_against(BenchRun& run);
// Every composer, and the other build's client composer, against the floor.
void floor_against(BenchRun& run);

// ---- the start-up and the slow run (start_up_times.cpp) ----

void start_up_from_outside(BenchRun& run);
void start_up_in_process(BenchRun& run);
void slow_run_line(BenchRun& run);

// The frame pacing of the real binary, seen from outside (pacing.cpp): prints
// its tables, saves the -fps readout's corner in picture_dir (not in a smoke
// run) and reports what did not work through fail.
void run_pacing(_XDisplay* dpy, pid_t server_pid, bool smoke, const std::string& picture_dir,
                const Fail& fail);

// The frames at the display's refresh against frames back to back, the real
// binary seen from outside on servers of its own (refresh.cpp): prints its
// tables over the given rounds and reports what did not work through fail.
void run_refresh(bool smoke, int rounds, const Fail& fail);

// The default run at the display's refresh in a window as large as the
// screen, at sizes up to 7680x4320, beside the floor of an exact frame and
// the server composer back to back at each; -max-fps 30; two monitors under
// -root, each against span; and on XWayland where it is installed
// (paced.cpp). `floor` measures the floor on a server. Where another
// build's program is given, each of the program's rows at the sizes is
// run by it too, in the same rounds.
void run_paced(bool smoke, int rounds, const FloorOf& floor, const Fail& fail, const std::string& other_program = "",
               const std::string& sizes = "");

// The client composer's CPU a frame back to back in windows of 1920x1080 up
// to 7680x4320, each on a server of its size, beside one core's
// non-temporal fill of the frame's bytes; this build's, and another's
// benchmark binary's where one is given, in interleaved rounds
// (frame_cost.cpp). `run` runs the client composer's case on a server with
// a build's benchmark binary (none: this one).
using FrameCostCase = std::function<Results(const Server& on, const BenchCase& one, const std::string& bench_binary)>;
void run_frame_cost(bool smoke, double scale, int rounds, const std::string& other_bench, const FrameCostCase& run,
                    const std::function<void(const std::string&)>& fail);

// The client composer's CPU per paced frame, this build against the other
// build of --against, in windows of 1920x1080 and 3840x2160 at the
// display's refresh and under -max-fps 30, interleaved over the rounds
// (pacing.cpp). A build that knows no -vsync is paced at the refresh by
// -max-fps 60.
void paced_against(const BenchRun& run);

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
bool came_up(const std::string& name, const Shown& shown, const Fail& fail);
// Waits until the counter has seen more than `beyond` frames; false after
// the limit (seconds).
bool wait_for_frames(FrameCounter& counter, long beyond, double limit);

struct Span {
    double seconds = 0, client = 0, server = 0;  // wall time; CPU seconds of each
    double compositor = 0;                       // CPU seconds of a compositor beside the server
    long frames = 0;
    Completions completions;                     // where Present's were counted
    bool alive = true;
    // From the program's start to the first frame counted (with Present,
    // its first completion heard once the window is watched); -1: none.
    double to_first_frame = -1;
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
                  const RunWatch& watch, const Fail& fail,
                  const std::string& binary = "");

#endif  // XPRISMOIRE_BENCH_DAMAGE
