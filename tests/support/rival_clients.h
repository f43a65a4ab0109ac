// Test support: two clients that take the program's windows from it, each
// a few lines of Xlib in a process of its own on the test's private server.
// The window manager frames every window it is asked to map, owns the
// compositing manager's selection, and keeps no save-set: when it ends,
// the server destroys its frames and the windows inside them. The
// destroyer destroys each new top-level window of the program the moment
// it is made.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <string>
#include <vector>

class RivalClient {
public:
    ~RivalClient() { stop(); }
    RivalClient(const RivalClient&) = delete;
    RivalClient& operator=(const RivalClient&) = delete;
    // Whether the client is connected and watching, as it says once it is.
    bool ready() const { return ready_; }
    // Ends the process, and with it its connection to the server.
    void stop();

protected:
    RivalClient() = default;
    // Runs `work` in a new process that has its own connection to the
    // display; `work` writes a byte to `ready_fd` once it watches, and
    // reads what it is told from `told_fd`.
    void start(const std::string& display, void (*work)(Display* dpy, int ready_fd, int told_fd, XID target),
               XID target);
    // Tells the process a byte, then waits until it has ended.
    void tell(char what);

private:
    pid_t pid_ = -1;
    int told_fd_ = -1;
    bool ready_ = false;
};

class FramingWindowManager : public RivalClient {
public:
    explicit FramingWindowManager(const std::string& display);
    // Grabs the server and ends a moment later, as a manager that fails
    // while it holds the server: what the program asked meanwhile is
    // answered only after its frames and selection are gone.
    void end_holding_the_server();
};

class WindowDestroyer : public RivalClient {
public:
    // The windows of the client whose resource base is `target`, or, where
    // it is None, of every client that connects after the destroyer.
    WindowDestroyer(const std::string& display, XID target = None);
};

// The one client that came since `before` (client bases, as client_bases
// in support/xvfb.h lists them), or None: a program's, once it runs.
XID client_since(Display* dpy, const std::vector<XID>& before);
