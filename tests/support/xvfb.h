// Test support: a private Xvfb started on a free display number, the real
// program run as a child process with its output captured, and small Xlib
// helpers to observe it from outside (windows, properties, pixels).
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "harness/private_xvfb.h"

class XvfbServer {
public:
    explicit XvfbServer(int width = 1024, int height = 768, std::vector<std::string> extra = {},
                        int depth = 24);
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    const std::string& name() const { return name_; }  // ":N"
    Display* connection() const { return display_; }   // the test's own client
    pid_t pid() const { return pid_; }
    // Ends the server (SIGTERM, then SIGKILL once the limit has passed); a
    // server that had to be killed fails the test, named.
    void kill_server(double limit_seconds = 10);

private:
    pid_t pid_ = -1;
    std::string name_;
    Display* display_ = nullptr;
};

struct RunResult {
    int status = -1;  // exit status, or 128 + signal
    std::string out, err;
    double seconds = 0;
};

// A run of the built program in a process of its own, observed from outside.
class ProgramRun {
public:
    // Starts the built program (or another build of it) with these
    // arguments on the given display ("" for no DISPLAY at all), in the
    // given working directory.
    // `in_child`, where given, runs in the new process just before the
    // program is started (a limit or a filter that the program inherits).
    ProgramRun(const std::string& display, const std::vector<std::string>& args,
            const std::string& workdir = "", const std::vector<std::string>& env = {},
            const std::string& binary = XPRISMOIRE_BINARY, const std::function<void()>& in_child = {});
    ~ProgramRun();
    pid_t pid() const { return pid_; }
    void signal(int sig);
    bool running();
    // Waits for the end; kills the program and fails the status if it takes
    // longer than the limit.
    RunResult wait(double limit_seconds = 20);
    std::string out_so_far() const;
    std::string err_so_far() const;
    double seconds_since_start() const;

private:
    pid_t pid_ = -1;
    std::string out_path_, err_path_;
    std::chrono::steady_clock::time_point started_;
    std::optional<RunResult> result_;
};

// Runs to the end: convenience for short runs.
RunResult run_program(const std::string& display, const std::vector<std::string>& args,
                      double limit_seconds = 20, const std::string& workdir = "",
                      const std::vector<std::string>& env = {});

// Ends a helper the test started and has not waited for (a compositor, a
// window manager) as stop_child_process does; a helper that had to be
// killed fails the test, named as `what`.
void stop_helper(pid_t pid, const std::string& what, double limit_seconds = 10);
// What a stop of the harness said (stop_private_xvfb, stop_private_xwayland),
// as a failure of the test; nothing when it is "".
void fail_if_killed(const std::string& trouble);

// Polls until the condition holds or the limit passes; returns whether it held.
bool wait_until(const std::function<bool()>& condition, double limit_seconds = 10);

// The program's top-level window, found by WM_CLASS class "XPrismoire"
// among the root's children, or among the parent's where one is given.
Window find_program_window(Display* dpy, Window parent = None);
Window wait_for_program_window(Display* dpy, double limit_seconds = 10);
// The only child of the shell's window: the label whose background shows the frames.
Window first_child(Display* dpy, Window w);
XWindowAttributes attributes_of(Display* dpy, Window w);

// A window's contents as pixel values (row-major), read with XGetImage.
struct Pixels {
    int width = 0, height = 0;
    std::vector<unsigned long> values;
    unsigned long at(int x, int y) const { return values[static_cast<size_t>(y) * width + x]; }
    size_t distinct() const;
    size_t count(unsigned long value) const;
};
Pixels grab(Display* dpy, Drawable d, int width, int height);
Pixels grab_window(Display* dpy, Window w);
// Waits until the window shows a frame: many colours, not an empty window.
bool wait_for_frame(Display* dpy, Window w, double limit_seconds = 10);
// Starts the wait for the program's window and its first frame; the label
// window that shows the frames, or None.
Window wait_for_canvas(Display* dpy, double limit_seconds = 10);
unsigned long named_pixel(Display* dpy, const char* name);

// Real key presses through the XTest extension, with the pointer over the
// window so that the key goes where a user's would.
void press_key(Display* dpy, Window over, KeySym keysym, bool shift = false);
// The window manager's close request, as a window manager sends it.
void send_delete_request(Display* dpy, Window shell);
// Pixmaps held by the client that owns the window (X-Resource extension).
int client_pixmap_count(Display* dpy, Window owned);
// The width and height of each pixmap that client holds (X-Resource 1.2),
// in no particular order; empty when no client owns the window.
std::vector<std::pair<int, int>> client_pixmap_sizes(Display* dpy, Window owned);
// The ids of the pixmaps that client holds, in no particular order: a
// client's ids are handed out in order, so they tell how many it has made.
std::vector<unsigned long> client_pixmap_ids(Display* dpy, Window owned);
// Every kind of resource the client that owns the window holds, by the
// server's name for it ("PIXMAP", "GC", "WINDOW", ...), with "total" for
// their sum; empty when no client owns the window.
std::map<std::string, long> client_resources(Display* dpy, Window owned);
// The resource base of each client the server has now (X-Resource): a
// client that owns no window is told by its base, which client_resources
// takes as well as any of its ids.
std::vector<XID> client_bases(Display* dpy);

// Counts the frames shown in a window from outside, through the X Damage
// extension: every frame ends by painting the window anew, and each painting
// is one report. count() takes in what has come so far; call it often in a
// long run, so that the reports do not pile up in the server.
class DamageCounter {
public:
    DamageCounter(Display* dpy, Drawable watched);
    ~DamageCounter();
    DamageCounter(const DamageCounter&) = delete;
    DamageCounter& operator=(const DamageCounter&) = delete;
    long count();
    // The server's time (ms) of each painting count() has taken in, in
    // order: a rate read from them is the server's, whenever the test got
    // to read the reports.
    const std::vector<unsigned long>& painted_at() const { return painted_at_; }

private:
    Display* dpy_;
    unsigned long damage_ = 0;
    int event_base_ = 0;
    long paintings_ = 0;
    std::vector<unsigned long> painted_at_;
};
// Waits until the window has shown that many more frames; false when the
// limit passes first.
bool wait_for_frames(DamageCounter& frames, long more, double limit_seconds = 20);

// A figure of the process from /proc/PID/status in kB ("VmRSS", "VmHWM"),
// or -1 once the process is gone.
long process_status_kb(pid_t pid, const char* field);

std::string temp_dir(const std::string& name);  // fresh folder under the build tree
// The whole file as it is on disk; empty when it cannot be read.
std::string read_file(const std::string& path);
// Whether anything is at the path (a link counts by what it points to).
bool exists(const std::string& path);
void write_file(const std::string& path, const std::string& text);
void copy_file(const std::string& from, const std::string& to);
