// Test support: XWayland under weston's headless backend, the X server most
// Linux desktops now run X programs on, with its own window manager and
// compositing manager (weston's), beside the private Xvfb of xvfb.h.
#pragma once

#include <X11/Xlib.h>

#include <string>

#include "harness/private_xwayland.h"

class XWaylandServer {
public:
    // Throws when weston or its XWayland does not start.
    explicit XWaylandServer(int width = 1280, int height = 720);
    ~XWaylandServer();
    XWaylandServer(const XWaylandServer&) = delete;
    XWaylandServer& operator=(const XWaylandServer&) = delete;

    const std::string& name() const { return server_.name; }  // ":N"
    Display* connection() const { return display_; }          // the test's own client

private:
    PrivateXwayland server_;
    Display* display_ = nullptr;
};

// What of weston and Xwayland is not installed, with the Debian packages
// that bring it, for a test to skip with; empty when both are.
std::string xwayland_not_installed();
