// gtest before the X headers: X defines None, which gtest uses as a name.
#include <gtest/gtest.h>

#include "support/xvfb.h"
#include "harness/client_message.h"
#include "harness/private_xvfb.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XRes.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <tuple>
#include <type_traits>

namespace {

// Runs the program as a child process on a private X server and reads back what that server shows
// and holds. A run sends its output to scratch files; polling through wait_until reaps the child
// once and stores its result, after which its process number is no longer used. The window helpers
// lead from the root's children to the program's shell, then to its first child and that child's
// pixels. The resource helpers look for the client whose id range holds a given window. A server
// that does not start throws, while a run that times out is recorded as a test failure and the
// test goes on.
int unique_number() {
    static int counter = 0;
    return ++counter;
}

// The process number keeps test processes running side by side apart, and the counter keeps apart
// the paths of one process: process 4711 asking for "out" first gets a name ending in out-4711-1.
std::string scratch_path(const char* what) {
    return std::string(XPRISMOIRE_TEST_TMP) + "/" + what + "-" + std::to_string(getpid()) + "-" +
           std::to_string(unique_number());
}

// A signal's death maps as a shell reports it: SIGKILL, number 9, gives 137. A status that is
// neither an exit nor a death by signal gives -1.
int decode_status(int raw) {
    if (WIFEXITED(raw)) return WEXITSTATUS(raw);
    if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
    return -1;
}

}  // namespace

XvfbServer::XvfbServer(int width, int height, std::vector<std::string> extra, int depth) {
    PrivateXvfb server = start_private_xvfb(width, height, depth, extra);
    if (server.name.empty()) throw std::runtime_error("Xvfb did not start");
    pid_ = server.pid;
    name_ = server.name;
    display_ = XOpenDisplay(name_.c_str());
    if (!display_) throw std::runtime_error("cannot connect to " + name_);
}

XvfbServer::~XvfbServer() { kill_server(); }

void XvfbServer::kill_server(double limit_seconds) {
    // The test's own connection goes first, since Xlib by default ends the whole process when a
    // connection in use loses its server. The pointer is cleared because the destructor calls this
    // again after an explicit kill.
    if (display_) XCloseDisplay(display_);
    display_ = nullptr;
    PrivateXvfb server{pid_, name_};
    fail_if_killed(stop_private_xvfb(server, limit_seconds));
    pid_ = -1;
}

void stop_helper(pid_t pid, const std::string& what, double limit_seconds) {
    fail_if_killed(stop_child_process(pid, what, limit_seconds));
}

// An empty text means there is nothing to report. ADD_FAILURE does not stop the test, so
// destructors can call this and the rest of the clean-up still runs.
void fail_if_killed(const std::string& trouble) {
    if (!trouble.empty()) ADD_FAILURE() << trouble;
}

ProgramRun::ProgramRun(const std::string& display, const std::vector<std::string>& args,
                 const std::string& workdir, const std::vector<std::string>& env, const std::string& binary,
                 const std::function<void()>& in_child) {
    // Both paths are made before the fork, so that parent and child agree on them: the child would
    // have another process number.
    out_path_ = scratch_path("out");
    err_path_ = scratch_path("err");
    started_ = std::chrono::steady_clock::now();
    pid_ = fork();
    if (pid_ == 0) {
        int out = open(out_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(err_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int null = open("/dev/null", O_RDONLY);
        // The program gets the end of file at once if it reads its standard input, and its two
        // output streams stay in separate files.
        dup2(null, 0);
        dup2(out, 1);
        dup2(err, 2);
        // The child leaves by _exit, never by return or exit, so that it does not run the parent's
        // exit handlers or flush its buffered output a second time. Status 126 tells a missing
        // folder from 127, a program that could not be started.
        if (!workdir.empty() && chdir(workdir.c_str()) != 0) _exit(126);
        if (display.empty())
            unsetenv("DISPLAY");
        else
            setenv("DISPLAY", display.c_str(), 1);
        unsetenv("XSCREENSAVER_WINDOW");
        // putenv keeps the pointer it is given, hence the copy that is not freed. These entries
        // come after the DISPLAY and XSCREENSAVER_WINDOW lines, so a test can set either again.
        for (const auto& entry : env) putenv(strdup(entry.c_str()));
        std::vector<std::string> all = {binary};
        // A run that names no animation file and has no folder of its own
        // gets an empty one, so that a file installed on this machine never
        // changes what a test sees. A later -animation-file still wins.
        bool names_file = std::find(args.begin(), args.end(), "-animation-file") != args.end();
        if (!names_file && workdir.empty())
            all.insert(all.end(), {"-animation-file", XPRISMOIRE_SOURCE_DIR "/tests/support/no-animations.dat"});
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        // The pointers lead into the strings of all, which must not change from here until execv.
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        // The hook runs last, with the output, folder and environment already set up, so what it
        // changes in the process holds for the program itself.
        if (in_child) in_child();
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
}

ProgramRun::~ProgramRun() {
    // Without a result the child has not been reaped: it is killed and waited for, so that neither
    // a running program nor a zombie outlives the object.
    if (!result_ && pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    unlink(out_path_.c_str());
    unlink(err_path_.c_str());
}

void ProgramRun::signal(int sig) {
    // Once waited for, its number may be another process's: another suite's
    // server, on a machine whose numbers wrap within minutes.
    if (!result_ && pid_ > 0) kill(pid_, sig);
}

bool ProgramRun::running() {
    if (result_) return false;
    int raw;
    pid_t done = waitpid(pid_, &raw, WNOHANG);
    // With WNOHANG, waitpid gives 0 while the child still runs. Once it gives the number the child
    // is reaped, so the result is stored right then and later calls answer from it.
    if (done != pid_) return true;
    result_ = RunResult{decode_status(raw), read_file(out_path_), read_file(err_path_),
                        seconds_since_start()};
    return false;
}

RunResult ProgramRun::wait(double limit_seconds) {
    // The condition does the reaping: when running turns false, result_ is filled. Only the
    // timeout branch has to kill, reap and fill it here, with status -1 and the output written so
    // far, so the caller gets a result either way.
    if (!wait_until([this] { return !running(); }, limit_seconds)) {
        kill(pid_, SIGKILL);
        int raw;
        waitpid(pid_, &raw, 0);
        result_ = RunResult{-1, read_file(out_path_), read_file(err_path_), seconds_since_start()};
        ADD_FAILURE() << "the program did not end within " << limit_seconds << " s";
    }
    return *result_;
}

std::string ProgramRun::out_so_far() const { return read_file(out_path_); }
std::string ProgramRun::err_so_far() const { return read_file(err_path_); }

double ProgramRun::seconds_since_start() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
}

RunResult run_program(const std::string& display, const std::vector<std::string>& args,
                      double limit_seconds, const std::string& workdir,
                      const std::vector<std::string>& env) {
    ProgramRun program(display, args, workdir, env);
    return program.wait(limit_seconds);
}

bool wait_until(const std::function<bool()>& condition, double limit_seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit_seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One more look after the deadline catches a condition that came true during the last sleep.
    // It also means that a limit of 0 still checks once.
    return condition();
}

Window find_program_window(Display* dpy, Window parent) {
    Window root_return, parent_return, *children = nullptr;
    unsigned int n = 0;
    XQueryTree(dpy, parent == None ? DefaultRootWindow(dpy) : parent, &root_return, &parent_return, &children, &n);
    Window found = None;
    // The first match ends the search. The server lists children from the bottom of the stack to
    // the top, so of several matching windows the lowest is taken.
    for (unsigned int i = 0; i < n && found == None; ++i) {
        XClassHint hint{};
        if (XGetClassHint(dpy, children[i], &hint)) {
            if (hint.res_class && std::strcmp(hint.res_class, "XPrismoire") == 0) found = children[i];
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
    }
    if (children) XFree(children);
    return found;
}

// Found is not enough: the window must also be viewable, which means mapped along with all its
// ancestors. When the time runs out, the result is what the last look found, so it can be a window
// that is not viewable yet.
Window wait_for_program_window(Display* dpy, double limit_seconds) {
    Window w = None;
    wait_until([&] {
        w = find_program_window(dpy);
        if (w == None) return false;
        XWindowAttributes a = attributes_of(dpy, w);
        return a.map_state == IsViewable;
    }, limit_seconds);
    return w;
}

Window first_child(Display* dpy, Window w) {
    Window root_return, parent, *children = nullptr;
    unsigned int n = 0;
    XQueryTree(dpy, w, &root_return, &parent, &children, &n);
    Window child = n > 0 ? children[0] : None;
    if (children) XFree(children);
    return child;
}

XWindowAttributes attributes_of(Display* dpy, Window w) {
    XWindowAttributes a{};
    XGetWindowAttributes(dpy, w, &a);
    return a;
}

// Sorts a copy, so the pixels keep their order: 3, 1, 3 becomes 1, 3, 3 and counts as 2. No pixels
// give 0.
size_t Pixels::distinct() const {
    std::vector<unsigned long> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    return std::unique(sorted.begin(), sorted.end()) - sorted.begin();
}

size_t Pixels::count(unsigned long value) const {
    return std::count(values.begin(), values.end(), value);
}

// Values are stored row by row, so pixel (x, y) is at y * width + x: in an image 320 wide, (5, 2)
// is at 645. For a window the server refuses the read with an error unless it is viewable and the
// area is on the screen. Without an image the result has no values.
Pixels grab(Display* dpy, Drawable d, int width, int height) {
    Pixels p;
    XImage* image = XGetImage(dpy, d, 0, 0, width, height, AllPlanes, ZPixmap);
    if (!image) return p;
    p.width = width;
    p.height = height;
    p.values.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) p.values[static_cast<size_t>(y) * width + x] = XGetPixel(image, x, y);
    XDestroyImage(image);
    return p;
}

Pixels grab_window(Display* dpy, Window w) {
    XWindowAttributes a = attributes_of(dpy, w);
    return grab(dpy, w, a.width, a.height);
}

bool wait_for_frame(Display* dpy, Window w, double limit_seconds) {
    // A window still showing a plain background has a single pixel value; more than five are taken
    // as a drawn frame. Each try reads back the whole window.
    return wait_until([&] { return grab_window(dpy, w).distinct() > 5; }, limit_seconds);
}

// The limit holds for each of the two waits, so the call can take up to twice as long. None stands
// for a missing window as well as for a frame that did not come.
Window wait_for_canvas(Display* dpy, double limit_seconds) {
    Window shell = wait_for_program_window(dpy, limit_seconds);
    if (shell == None) return None;
    Window canvas = first_child(dpy, shell);
    return canvas != None && wait_for_frame(dpy, canvas, limit_seconds) ? canvas : None;
}

// The pixel belongs to the default colormap of the default screen. A name the server does not know
// leaves the zeroed pixel, 0.
unsigned long named_pixel(Display* dpy, const char* name) {
    XColor screen{}, exact{};
    XAllocNamedColor(dpy, DefaultColormap(dpy, DefaultScreen(dpy)), name, &screen, &exact);
    return screen.pixel;
}

void press_key(Display* dpy, Window over, KeySym keysym, bool shift) {
    // With no window holding the keyboard focus, key events go to the window under the pointer, so
    // the pointer is moved into the target first.
    XWarpPointer(dpy, None, over, 0, 0, 0, 0, 10, 10);
    KeyCode code = XKeysymToKeycode(dpy, keysym);
    // A keycode names a key and not its shift level: XK_Q and XK_q give the same one, so Shift has
    // to be held around the press.
    KeyCode shift_code = XKeysymToKeycode(dpy, XK_Shift_L);
    if (shift) XTestFakeKeyEvent(dpy, shift_code, True, 0);
    XTestFakeKeyEvent(dpy, code, True, 0);
    XTestFakeKeyEvent(dpy, code, False, 0);
    if (shift) XTestFakeKeyEvent(dpy, shift_code, False, 0);
    XSync(dpy, False);
}

void send_delete_request(Display* dpy, Window shell) {
    // With no event mask the server delivers the event to the client that created the window. The
    // data are the protocol's atom and then a time.
    send_client_message(dpy, shell, shell, NoEventMask, "WM_PROTOCOLS",
                        {static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False)), CurrentTime});
}

int client_pixmap_count(Display* dpy, Window owned) {
    int clients_number = 0;
    XResClient* clients = nullptr;
    XResQueryClients(dpy, &clients_number, &clients);
    int pixmaps = -1;
    Atom pixmap_atom = XInternAtom(dpy, "PIXMAP", False);
    for (int i = 0; i < clients_number; ++i) {
        // The bits outside the mask name the client: with base 0x400000 and mask 0x1fffff, window
        // 0x400003 gives 0x400000 and matches. The count stays -1 when no client matches and is 0
        // for one that holds no pixmaps.
        if ((owned & ~clients[i].resource_mask) != clients[i].resource_base) continue;
        int types_number = 0;
        XResType* types = nullptr;
        XResQueryClientResources(dpy, clients[i].resource_base, &types_number, &types);
        pixmaps = 0;
        for (int t = 0; t < types_number; ++t)
            if (types[t].resource_type == pixmap_atom) pixmaps = static_cast<int>(types[t].count);
        XFree(types);
    }
    XFree(clients);
    return pixmaps;
}

// The record that names one resource in the X-Resource byte query, as its
// request declares it.
template <typename> struct Parameters;
// Splits a function type into its parameter types, so that index 3 below picks the query's fourth
// parameter, the pointer to the record.
template <typename R, typename... A> struct Parameters<R(A...)> {
    using type = std::tuple<A...>;
};
using ResourceName =
    std::remove_pointer_t<std::tuple_element_t<3, Parameters<decltype(XResQueryResourceBytes)>::type>>;

std::vector<unsigned long> client_pixmap_ids(Display* dpy, Window owned) {
    std::vector<unsigned long> ids;
    int clients_number = 0;
    XResClient* clients = nullptr;
    XResQueryClients(dpy, &clients_number, &clients);
    XID client = None;
    for (int i = 0; i < clients_number; ++i)
        if ((owned & ~clients[i].resource_mask) == clients[i].resource_base) client = clients[i].resource_base;
    XFree(clients);
    if (client == None) return ids;
    // Every resource of the client: the server finds none where the type
    // is given without a resource.
    ResourceName everything = {None, None};
    long found = 0;
    XResResourceSizeValue* values = nullptr;
    // An empty list can mean a failed query, no matching client or a client without pixmaps.
    if (XResQueryResourceBytes(dpy, client, 1, &everything, &found, &values) != Success) return ids;
    const Atom pixmap_atom = XInternAtom(dpy, "PIXMAP", False);
    for (long i = 0; i < found; ++i) {
        // The fields are bound by position, so the order of the names here must follow the order
        // in the structures.
        const auto& [size, crosses_number, crosses] = values[i];
        const auto& [name, bytes, references, uses] = size;
        if (name.type == pixmap_atom) ids.push_back(name.resource);
    }
    XResResourceSizeValuesDestroy(found, values);
    return ids;
}

std::vector<std::pair<int, int>> client_pixmap_sizes(Display* dpy, Window owned) {
    std::vector<std::pair<int, int>> sizes;
    // A pixmap freed since the list was made is no error here.
    XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    for (unsigned long pixmap : client_pixmap_ids(dpy, owned)) {
        Window root = None;
        int x = 0, y = 0;
        unsigned width = 0, height = 0, border = 0, depth = 0;
        if (XGetGeometry(dpy, pixmap, &root, &x, &y, &width, &height, &border, &depth))
            sizes.emplace_back(static_cast<int>(width), static_cast<int>(height));
    }
    // Waits until the server has answered everything sent so far, so that no late error reaches
    // the restored handler.
    XSync(dpy, False);
    XSetErrorHandler(previous);
    return sizes;
}

// The folder is emptied first, as an earlier process with the same number may have left one. The
// path stands in single quotes in the shell command, so the name must not contain one.
std::string temp_dir(const std::string& name) {
    std::string path = scratch_path(name.c_str());
    std::string command = "rm -rf '" + path + "' && mkdir -p '" + path + "'";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("mkdir " + path);
    return path;
}

// A file that is missing or cannot be opened reads as empty text, the same as an empty file.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

void write_file(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

void copy_file(const std::string& from, const std::string& to) { write_file(to, read_file(from)); }

std::map<std::string, long> client_resources(Display* dpy, Window owned) {
    std::map<std::string, long> held;
    int clients_number = 0;
    XResClient* clients = nullptr;
    XResQueryClients(dpy, &clients_number, &clients);
    for (int i = 0; i < clients_number; ++i) {
        if ((owned & ~clients[i].resource_mask) != clients[i].resource_base) continue;
        int types_number = 0;
        XResType* types = nullptr;
        XResQueryClientResources(dpy, clients[i].resource_base, &types_number, &types);
        long total = 0;
        for (int t = 0; t < types_number; ++t) {
            char* name = XGetAtomName(dpy, types[t].resource_type);
            // Types whose atom has no name are added together under "?". With 3 windows and 2
            // pixmaps as the only resources, "total" is 5; an empty map means that no client
            // matched.
            held[name ? name : "?"] += types[t].count;
            total += types[t].count;
            if (name) XFree(name);
        }
        held["total"] = total;
        XFree(types);
    }
    XFree(clients);
    return held;
}

// The list includes the caller's own connection.
std::vector<XID> client_bases(Display* dpy) {
    int clients_number = 0;
    XResClient* clients = nullptr;
    XResQueryClients(dpy, &clients_number, &clients);
    std::vector<XID> bases;
    for (int i = 0; i < clients_number; ++i) bases.push_back(clients[i].resource_base);
    XFree(clients);
    return bases;
}

DamageCounter::DamageCounter(Display* dpy, Drawable watched) : dpy_(dpy) {
    int error_base = 0;
    if (!XDamageQueryExtension(dpy_, &event_base_, &error_base)) {
        ADD_FAILURE() << "the server has no DAMAGE extension";
        return;
    }
    // Raw rectangles: a report for every painting, not only the first.
    damage_ = XDamageCreate(dpy_, watched, XDamageReportRawRectangles);
    // The server has taken up the watch before the constructor returns, so painting that the test
    // sets off next is counted.
    XSync(dpy_, False);
}

DamageCounter::~DamageCounter() {
    if (damage_) {
        // The watched window may be gone with its client; that is no error here.
        XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        XDamageDestroy(dpy_, damage_);
        XSync(dpy_, False);
        XSetErrorHandler(previous);
    }
}

long DamageCounter::count() {
    // The round trip brings in the reports the server has sent so far; the loop below then takes
    // them off the queue.
    XSync(dpy_, False);
    // Only the reports; other events stay queued for whoever waits for them.
    XEvent event;
    while (XCheckTypedEvent(dpy_, event_base_ + XDamageNotify, &event)) {
        // One painting may come as several rectangles; the last has more unset.
        const auto& report = *reinterpret_cast<XDamageNotifyEvent*>(&event);
        // Reports with more set to 1, 1 and 0 count as one painting, with the time of the last
        // one.
        if (report.more) continue;
        ++paintings_;
        painted_at_.push_back(report.timestamp);
    }
    return paintings_;
}

bool wait_for_frames(DamageCounter& frames, long more, double limit_seconds) {
    // The first count takes in what was already painted, so only later paintings fulfil the wait:
    // at 12, asking for 3 more waits for 15.
    long until = frames.count() + more;
    return wait_until([&] { return frames.count() >= until; }, limit_seconds);
}

long process_status_kb(pid_t pid, const char* field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line, prefix = std::string(field) + ":";
    while (std::getline(in, line))
        if (line.rfind(prefix, 0) == 0) return std::atol(line.c_str() + prefix.size());
    return -1;
}
