// XWayland under weston's headless backend, the second X server the paced
// frames are measured on: weston is started with one output of the size
// asked for, its X window manager and a display of its own choosing, on
// which it starts Xwayland when the first client connects. weston's
// runtime folder is made for it and removed after.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench.h"

namespace {

bool on_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && access((folder + "/" + name).c_str(), X_OK) == 0) return true;
    return false;
}

// The command name and the parent of a process, from /proc/PID/stat.
bool name_and_parent(pid_t pid, std::string& name, pid_t& parent, char& state) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t open = text.find('('), close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos) return false;
    name = text.substr(open + 1, close - open - 1);
    std::istringstream fields(text.substr(close + 2));
    fields >> state >> parent;
    return bool(fields);
}

// The processes that weston started (Xwayland, its shell's client), each
// with the name it runs under.
std::vector<std::pair<pid_t, std::string>> named_children_of(pid_t parent_pid) {
    std::vector<std::pair<pid_t, std::string>> children;
    DIR* proc = opendir("/proc");
    if (!proc) return children;
    while (dirent* entry = readdir(proc)) {
        pid_t pid = std::atoi(entry->d_name);
        std::string name;
        pid_t parent = 0;
        char state = 0;
        if (pid > 0 && name_and_parent(pid, name, parent, state) && parent == parent_pid)
            children.emplace_back(pid, name);
    }
    closedir(proc);
    return children;
}

pid_t child_named(pid_t parent_pid, const std::string& wanted) {
    for (const auto& [pid, name] : named_children_of(parent_pid))
        if (name == wanted) return pid;
    return -1;
}

// Gone, or a zombie that its new parent has yet to reap; a process of
// another name under the same number is not the one that was started.
bool ended(pid_t pid, const std::string& started_as) {
    std::string name;
    pid_t parent = 0;
    char state = 0;
    return !name_and_parent(pid, name, parent, state) || state == 'Z' || name != started_as;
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
    std::vector<std::string> args = {"weston", "--backend=headless-backend.so", "--xwayland",
                                     "--socket=xprismoire-bench", "--width=" + std::to_string(width),
                                     "--height=" + std::to_string(height), "--idle-time=0", "--use-pixman",
                                     "--no-config", "--log=" + runtime_dir + "/weston.log"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execvp("weston", argv.data());
    _exit(127);
}

// The window manager is ready once it names itself on the root window.
bool window_manager_ready(Display* dpy, double limit) {
    Atom check = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False);
    double start = wall_seconds();
    do {
        Atom type = None;
        int format = 0;
        unsigned long n = 0, after = 0;
        unsigned char* data = nullptr;
        bool named = XGetWindowProperty(dpy, DefaultRootWindow(dpy), check, 0, 1, False, XA_WINDOW, &type, &format,
                                        &n, &after, &data) == Success &&
                     n == 1;
        if (data) XFree(data);
        if (named) return true;
        usleep(20000);
    } while (wall_seconds() - start < limit);
    return false;
}

}  // namespace

bool xwayland_installed() { return on_path("weston") && on_path("Xwayland"); }

NestedServer start_xwayland(int width, int height, std::string& why) {
    NestedServer server;
    char folder[] = "/tmp/xprismoire-bench-weston-XXXXXX";  // mode 0700, as weston asks
    if (!mkdtemp(folder)) {
        why = "no runtime folder for weston";
        return server;
    }
    server.runtime_dir = folder;
    server.compositor = start_weston(server.runtime_dir, width, height);
    std::string name;
    double start = wall_seconds();
    while (name.empty() && wall_seconds() - start < 10 && waitpid(server.compositor, nullptr, WNOHANG) == 0) {
        usleep(20000);
        name = display_in_log(server.runtime_dir + "/weston.log");
    }
    Display* dpy = name.empty() ? nullptr : XOpenDisplay(name.c_str());
    if (dpy) {
        server.x.pid = child_named(server.compositor, "Xwayland");
        if (server.x.pid > 0 && window_manager_ready(dpy, 10)) server.x.name = name;
        XCloseDisplay(dpy);
    }
    if (server.x.name.empty()) {
        why = name.empty() ? "weston took no display for XWayland"
                           : "XWayland on " + name + " did not start, or weston's window manager with it";
        stop_xwayland(server);
    }
    return server;
}

void stop_xwayland(NestedServer& server) {
    if (server.compositor > 0) {
        std::vector<std::pair<pid_t, std::string>> started = named_children_of(server.compositor);
        kill(server.compositor, SIGTERM);
        double start = wall_seconds();
        while (waitpid(server.compositor, nullptr, WNOHANG) == 0) {
            if (wall_seconds() - start > 5) {
                kill(server.compositor, SIGKILL);
                waitpid(server.compositor, nullptr, 0);
                break;
            }
            usleep(20000);
        }
        // weston ends what it started; whatever has not ended soon after is ended here.
        start = wall_seconds();
        for (const auto& [pid, name] : started) {
            while (!ended(pid, name) && wall_seconds() - start < 3) usleep(20000);
            if (!ended(pid, name)) kill(pid, SIGKILL);
        }
    }
    if (!server.runtime_dir.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(server.runtime_dir, ignored);
    }
    server = {};
}
