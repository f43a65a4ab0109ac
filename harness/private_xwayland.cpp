#include "harness/private_xwayland.h"
#include "harness/private_xvfb.h"
#include "harness/process_figures.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

bool on_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && access((folder + "/" + name).c_str(), X_OK) == 0) return true;
    return false;
}

// The processes that weston started (Xwayland, its shell's client), each
// with the name it runs under.
std::vector<std::pair<pid_t, std::string>> named_children_of(pid_t parent_pid) {
    std::vector<std::pair<pid_t, std::string>> children;
    DIR* proc = opendir("/proc");
    if (!proc) return children;
    while (dirent* entry = readdir(proc)) {
        pid_t pid = std::atoi(entry->d_name);
        const std::optional<ProcessStat> stat = read_process_stat(pid);
        if (stat && stat->parent == parent_pid) children.emplace_back(pid, stat->name);
    }
    closedir(proc);
    return children;
}

pid_t child_named(pid_t parent_pid, const std::string& wanted) {
    for (const auto& [pid, name] : named_children_of(parent_pid))
        if (name == wanted) return pid;
    return -1;
}

// A process weston started, held by a pidfd: unlike its number, which the
// system hands to another process once it has ended, a pidfd names the one
// process for as long as it is held. The number and name are for messages.
struct HeldChild {
    int pidfd;
    pid_t pid;
    std::string name;
};

std::vector<HeldChild> hold_children_of(pid_t compositor) {
    std::vector<HeldChild> held;
    for (const auto& [pid, name] : named_children_of(compositor)) {
        // The system call itself: Debian 12's C library declares its wrapper
        // without C linkage.
        int pidfd = int(syscall(SYS_pidfd_open, pid, 0));
        if (pidfd < 0) continue;
        // Still weston's own once held, not a process that took the number.
        const std::optional<ProcessStat> stat = read_process_stat(pid);
        if (stat && stat->parent == compositor)
            held.push_back({pidfd, pid, name});
        else
            close(pidfd);
    }
    return held;
}

bool ends_within(int pidfd, double seconds) {
    pollfd ended{pidfd, POLLIN, 0};
    return poll(&ended, 1, std::max(0, int(seconds * 1000))) == 1;
}

// weston writes the display it has taken to its log.
std::string display_in_log(const std::string& log) {
    std::ifstream in(log);
    const std::string said = "xserver listening on display ";
    for (std::string line; std::getline(in, line);) {
        std::size_t at = line.find(said);
        if (at != std::string::npos) return line.substr(at + said.size());
    }
    return "";
}

pid_t start_weston(const std::string& runtime_dir, int width, int height) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    setenv("XDG_RUNTIME_DIR", runtime_dir.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("DISPLAY");
    // The pixman renderer composes the output on the CPU as a desktop
    // compositor would; without it the headless output draws nothing.
    std::vector<std::string> args = {"weston",
                                     "--backend=headless-backend.so",
                                     "--xwayland",
                                     "--socket=xprismoire",
                                     "--width=" + std::to_string(width),
                                     "--height=" + std::to_string(height),
                                     "--idle-time=0",
                                     "--use-pixman",
                                     "--no-config",
                                     "--log=" + runtime_dir + "/weston.log"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execvp("weston", argv.data());
    _exit(127);
}

std::string last_lines(const std::string& path, std::size_t wanted) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::string text;
    for (std::size_t k = lines.size() > wanted ? lines.size() - wanted : 0; k < lines.size(); ++k)
        text += lines[k] + "\n";
    return text;
}

// The window manager is ready once it names itself on the root window.
bool window_manager_ready(Display* dpy, double limit) {
    Atom check = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False);
    Clock::time_point start = Clock::now();
    do {
        Atom type = None;
        int format = 0;
        unsigned long n = 0, after = 0;
        unsigned char* data = nullptr;
        bool named = XGetWindowProperty(dpy, DefaultRootWindow(dpy), check, 0, 1, False, XA_WINDOW, &type, &format, &n,
                                        &after, &data) == Success &&
                     n == 1;
        if (data) XFree(data);
        if (named) return true;
        usleep(20000);
    } while (seconds_since(start) < limit);
    return false;
}

// weston holds its X display by a lock file with its pid, /tmp/.XN-lock,
// beside the socket /tmp/.X11-unix/XN, and removes both when it ends as
// asked; killed, it leaves them. Its displays are found by its pid while it
// has not been waited for, so that the number is still its own (numbers
// wrap within minutes on a busy machine), and each lock is known by its
// file as well: its inode and the moment it was made, since a file made
// after it may be given the same inode.
struct HeldDisplay {
    std::string number;
    struct stat lock;
};

bool same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_ctim.tv_sec == b.st_ctim.tv_sec &&
           a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

std::vector<HeldDisplay> displays_of(pid_t compositor) {
    std::vector<HeldDisplay> held;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/tmp", ignored)) {
        const std::string file = entry.path().filename().string();
        const std::string prefix = ".X", suffix = "-lock";
        if (file.size() <= prefix.size() + suffix.size() || file.rfind(prefix, 0) != 0 ||
            file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        std::ifstream lock(entry.path());
        pid_t holder = -1;
        struct stat file_stat {};
        if (!(lock >> holder) || holder != compositor || stat(entry.path().c_str(), &file_stat) != 0) continue;
        held.push_back({file.substr(prefix.size(), file.size() - prefix.size() - suffix.size()), file_stat});
    }
    return held;
}

// Once weston has ended, what it left: a server that took the number since
// has made a lock file of its own, and its display stays.
void remove_displays(const std::vector<HeldDisplay>& displays) {
    std::error_code ignored;
    for (const HeldDisplay& display : displays) {
        const std::string lock = "/tmp/.X" + display.number + "-lock";
        struct stat file_stat {};
        if (stat(lock.c_str(), &file_stat) != 0 || !same_file(file_stat, display.lock)) continue;
        std::filesystem::remove("/tmp/.X11-unix/X" + display.number, ignored);
        std::filesystem::remove(lock, ignored);
    }
}

// weston, what it started and its folder, for the one who started them to
// end. A process that ends by exit() without stopping them (Xlib's answer
// to an X error ends the process) ends them on the way out; one that is
// killed leaves weston to end by its parent-death signal, and weston
// removes its display.
struct Started {
    pid_t compositor;
    std::string runtime_dir;
    // Xwayland and weston's own clients, as soon as the server is up: a
    // weston that is killed leaves them to the system, no longer its children.
    std::vector<HeldChild> children;
    // Its display's lock, as it made it, once the server is up.
    std::vector<HeldDisplay> displays;
};

std::vector<Started>& still_running() {
    // Never destroyed: the hook at exit reads it after the static objects
    // made since it was registered are gone.
    static auto* started = new std::vector<Started>;
    return *started;
}

Started* registered(pid_t compositor) {
    for (Started& weston : still_running())
        if (weston.compositor == compositor) return &weston;
    return nullptr;
}

void add_line(std::string& trouble, const std::string& line) {
    if (!line.empty()) trouble += (trouble.empty() ? "" : "\n") + line;
}

// weston ends what it started; whatever has not ended soon after is killed
// here through its pidfd, and said. Each is closed on return.
std::string end_children(std::vector<HeldChild> children) {
    std::sort(children.begin(), children.end(), [](const HeldChild& a, const HeldChild& b) { return a.pid < b.pid; });
    std::string trouble;
    const double limit = 3, after_kill = 5;
    Clock::time_point start = Clock::now();
    for (std::size_t k = 0; k < children.size(); ++k) {
        const HeldChild& child = children[k];
        // The same process, held once at start and again at the stop.
        const bool again = k > 0 && children[k - 1].pid == child.pid;
        if (!again && !ends_within(child.pidfd, limit - seconds_since(start))) {
            syscall(SYS_pidfd_send_signal, child.pidfd, SIGKILL, nullptr, 0);
            std::string line = "weston's " + child.name + " (pid " + std::to_string(child.pid) +
                               ") did not end within 3 s of weston; killed with SIGKILL";
            if (!ends_within(child.pidfd, after_kill)) line += ", and it had not ended 5 s after that either";
            add_line(trouble, line);
        }
        close(child.pidfd);
    }
    return trouble;
}

std::string end_weston(const Started& weston, double limit_seconds) {
    std::string trouble;
    if (weston.compositor > 0) {
        std::vector<HeldChild> children = weston.children, now = hold_children_of(weston.compositor);
        children.insert(children.end(), now.begin(), now.end());
        const std::vector<HeldDisplay> displays =
            weston.displays.empty() ? displays_of(weston.compositor) : weston.displays;
        trouble = stop_child_process(weston.compositor, "weston", limit_seconds);
        add_line(trouble, end_children(children));
        remove_displays(displays);
    }
    if (!weston.runtime_dir.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(weston.runtime_dir, ignored);
    }
    return trouble;
}

void forget(pid_t compositor) {
    std::erase_if(still_running(), [&](const Started& weston) { return weston.compositor == compositor; });
}

pid_t starter = -1;  // the process that started them, not a child of it that exits

void end_all_still_running() {
    if (getpid() != starter) return;
    // No test is left to fail: what had to be killed is said on the way out.
    for (const Started& weston : still_running())
        if (std::string trouble = end_weston(weston, 10); !trouble.empty())
            std::fprintf(stderr, "%s\n", trouble.c_str());
    still_running().clear();
}

}  // namespace

std::vector<std::string> xwayland_missing() {
    std::vector<std::string> missing;
    for (const char* command : {"weston", "Xwayland"})
        if (!on_path(command)) missing.push_back(command);
    return missing;
}

PrivateXwayland start_private_xwayland(int width, int height, std::string& why) {
    PrivateXwayland server;
    char folder[] = "/tmp/xprismoire-weston-XXXXXX";  // mode 0700, as weston asks
    if (!mkdtemp(folder)) {
        why = "no runtime folder for weston";
        return server;
    }
    server.runtime_dir = folder;
    server.compositor = start_weston(server.runtime_dir, width, height);
    if (server.compositor < 0) {
        why = "weston could not be started";
        static_cast<void>(stop_private_xwayland(server));  // its folder, and nothing started
        return server;
    }
    if (starter != getpid()) {
        starter = getpid();
        std::atexit(end_all_still_running);
    }
    still_running().push_back({server.compositor, server.runtime_dir, {}, {}});
    // Generous limits: on a loaded machine weston and Xwayland take their time.
    const double limit = 30;
    const std::string log = server.runtime_dir + "/weston.log";
    std::string name;
    bool exited = false;
    Clock::time_point start = Clock::now();
    while (name.empty() && !exited && seconds_since(start) < limit) {
        usleep(20000);
        name = display_in_log(log);
        exited = waitpid(server.compositor, nullptr, WNOHANG) == server.compositor;
    }
    // Should Xwayland go while it is asked, what went wrong is told, not
    // answered by the X library's ending the process.
    XIOErrorHandler previous = XSetIOErrorHandler([](Display*) { return 0; });
    Display* dpy = name.empty() || exited ? nullptr : XOpenDisplay(name.c_str());
    if (dpy) {
        XSetIOErrorExitHandler(
            dpy, [](Display*, void*) {}, nullptr);
        server.pid = child_named(server.compositor, "Xwayland");
        if (server.pid > 0 && window_manager_ready(dpy, limit)) server.name = name;
        if (Started* weston = registered(server.compositor)) {
            weston->children = hold_children_of(server.compositor);
            weston->displays = displays_of(server.compositor);
        }
        XCloseDisplay(dpy);
    }
    XSetIOErrorHandler(previous);
    if (server.name.empty()) {
        why = exited         ? "weston ended at once"
              : name.empty() ? "weston took no display for XWayland"
                             : "XWayland on " + name + " did not start, or weston's window manager with it";
        why += "; the end of weston's log:\n" + last_lines(log, 8);
        if (exited) {
            // Reaped already: its number may be another process's by now, so
            // a lock it left is not looked for by it. The next server to want
            // the display finds the lock's process gone and takes it over.
            forget(server.compositor);
            server.compositor = -1;
        }
        why += stop_private_xwayland(server);
    }
    return server;
}

std::string stop_private_xwayland(PrivateXwayland& server, double limit_seconds) {
    Started* known = registered(server.compositor);
    Started weston = known ? std::move(*known) : Started{server.compositor, server.runtime_dir, {}, {}};
    forget(server.compositor);
    server = {};
    return end_weston(weston, limit_seconds);
}
