// gtest before the X headers: X defines None, which gtest uses as a name.
#include <gtest/gtest.h>

#include "support/wallpapers.h"

#include <X11/Xatom.h>
#include <X11/extensions/XRes.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "support/xvfb.h"

std::optional<Pixmap> root_pixmap(Display* dpy, const char* name) {
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char* data = nullptr;
    std::optional<Pixmap> value;
    XGetWindowProperty(dpy, DefaultRootWindow(dpy), XInternAtom(dpy, name, False), 0, 1, False, XA_PIXMAP, &type,
                       &format, &items, &after, &data);
    // Xlib returns 32-bit items as longs, the type behind Pixmap, so the value is read in place. A
    // missing property has type None and gives no value.
    if (data && type == XA_PIXMAP && items == 1) value = *reinterpret_cast<Pixmap*>(data);
    if (data) XFree(data);
    return value;
}

static int ignore(Display*, XErrorEvent*) { return 0; }

pid_t start_on(const std::string& display, const std::vector<std::string>& command) {
    pid_t pid = fork();
    // The parent leaves here with the child's pid, or -1 when the fork failed.
    if (pid != 0) return pid;
    // This setting outlasts the exec, so it is the started program that gets SIGTERM.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    setenv("DISPLAY", display.c_str(), 1);
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // Reached only when the exec fails; _exit keeps the child from running the test's exit
    // handlers or flushing its copied buffers.
    _exit(127);
}

bool pixmap_exists(Display* dpy, Pixmap pixmap) {
    // Delivers errors of earlier requests to the previous handler, before the ignoring one hides
    // them.
    XSync(dpy, False);
    XErrorHandler previous = XSetErrorHandler(ignore);
    Window root;
    int x, y;
    unsigned int w, h, border, depth;
    Status ok = XGetGeometry(dpy, pixmap, &root, &x, &y, &w, &h, &border, &depth);
    XSync(dpy, False);
    XSetErrorHandler(previous);
    return ok;
}

int kept_clients_with_pixmaps(Display* dpy) {
    int clients_number = 0;
    XResClient* clients = nullptr;
    XResQueryClients(dpy, &clients_number, &clients);
    Atom pixmap_atom = XInternAtom(dpy, "PIXMAP", False);
    // No resource is made with this id; it only tells which entry in the list is this connection.
    XID own = XAllocID(dpy);
    int holding = 0;
    for (int i = 0; i < clients_number; ++i) {
        if ((own & ~clients[i].resource_mask) == clients[i].resource_base) continue;
        int types_number = 0;
        XResType* types = nullptr;
        XResQueryClientResources(dpy, clients[i].resource_base, &types_number, &types);
        // Adds one per client, not per pixmap: a client with three pixmaps counts once.
        for (int t = 0; t < types_number; ++t)
            if (types[t].resource_type == pixmap_atom && types[t].count > 0) ++holding;
        XFree(types);
    }
    XFree(clients);
    return holding;
}

bool installed(const char* program) {
    std::string probe = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(probe.c_str()) == 0;
}

bool set_solid_wallpaper(const std::string& display, const char* colour) {
    pid_t pid = start_on(display, {"hsetroot", "-solid", colour});
    int raw = 0;
    // Waits for the program to end; a failed exec exits with 127 and so gives false.
    return pid > 0 && waitpid(pid, &raw, 0) == pid && WIFEXITED(raw) && WEXITSTATUS(raw) == 0;
}
