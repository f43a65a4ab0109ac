// gtest before the X headers: X defines None, which gtest uses as a name.
#include <gtest/gtest.h>

#include "support/private_server.h"
#include "harness/private_xvfb.h"

#include <stdexcept>

XvfbServer::XvfbServer(int width, int height, std::vector<std::string> extra, int depth) {
    PrivateXvfb server = start_private_xvfb(width, height, depth, extra);
    if (server.name.empty()) throw std::runtime_error("Xvfb did not start");
    pid_ = server.pid;
    name_ = server.name;
    display_ = XOpenDisplay(name_.c_str());
    if (!display_) throw std::runtime_error("cannot connect to " + name_);
}

XvfbServer::~XvfbServer() { kill_server(); }

// Also run by the destructor, possibly after a test has called it, so the connection and the pid
// are reset: the display is not closed twice and the old pid is not used again.
void XvfbServer::kill_server(double limit_seconds) {
    if (display_) XCloseDisplay(display_);
    display_ = nullptr;
    PrivateXvfb server{pid_, name_};
    fail_if_killed(stop_private_xvfb(server, limit_seconds));
    pid_ = -1;
}

void stop_helper(pid_t pid, const std::string& what, double limit_seconds) {
    fail_if_killed(stop_child_process(pid, what, limit_seconds));
}

// ADD_FAILURE marks the test as failed without leaving it or throwing, so this can be reached from
// a destructor.
void fail_if_killed(const std::string& trouble) {
    if (!trouble.empty()) ADD_FAILURE() << trouble;
}
