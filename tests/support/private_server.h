// Test support: the private Xvfb a test runs on (never $DISPLAY), and the
// ends of the helpers a test starts beside it; a server or a helper that
// had to be killed fails the test.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <string>
#include <vector>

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

// Ends a helper the test started and has not waited for (a compositor, a
// window manager) as stop_child_process does; a helper that had to be
// killed fails the test, named as `what`.
void stop_helper(pid_t pid, const std::string& what, double limit_seconds = 10);
// What a stop of the harness said (stop_private_xvfb, stop_private_xwayland),
// as a failure of the test; nothing when it is "".
void fail_if_killed(const std::string& trouble);
