// gtest before the X headers: X defines None, which gtest uses as a name.
#include <gtest/gtest.h>

#include "support/xwayland.h"
#include "support/xvfb.h"

#include <stdexcept>
#include <vector>

// Starts a private XWayland with a connection of the test's own, and tells which of the programs
// it needs are missing. A server that does not start, or cannot be reached, throws with the
// reason.
XWaylandServer::XWaylandServer(int width, int height) {
    std::string why;
    server_ = start_private_xwayland(width, height, why);
    if (server_.name.empty()) throw std::runtime_error(why);
    display_ = XOpenDisplay(server_.name.c_str());
    if (!display_) {
        std::string why_not = "cannot connect to XWayland on " + server_.name;
        // The destructor does not run when a constructor throws, so the server is stopped here and
        // any trouble in that joins the message.
        if (std::string trouble = stop_private_xwayland(server_); !trouble.empty()) why_not += "\n" + trouble;
        throw std::runtime_error(why_not);
    }
}

XWaylandServer::~XWaylandServer() {
    XCloseDisplay(display_);
    fail_if_killed(stop_private_xwayland(server_));
}

std::string xwayland_not_installed() {
    std::vector<std::string> missing = xwayland_missing();
    if (missing.empty()) return "";
    std::string commands, packages;
    for (const std::string& command : missing) {
        commands += (commands.empty() ? "" : " and ") + command;
        // Each missing command adds its own package, so both lists keep the same order.
        packages += (packages.empty() ? "" : " and ") + std::string(command == "weston" ? "weston" : "xwayland");
    }
    const bool one = missing.size() == 1;
    return commands + (one ? " is" : " are") + " not installed (Debian's package" + (one ? " " : "s ") + packages +
           ", which bash scripts/install-deps.sh --test installs)";
}
