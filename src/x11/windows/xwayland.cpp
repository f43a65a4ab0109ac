/*
 * Ends a run whose frames would go to the root window of an XWayland server, looking at the
 * settings first, then asking for the server's extension, and reading the RandR output names only
 * where that extension is missing.
 */
#include "x11/windows/xwayland.h"

#include <X11/extensions/Xrandr.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/window_ids.h"
#include "base/xwayland.h"

// The names of the screen's RandR outputs, where RandR 1.2 or later lists
// them; with 1.3's current resources the server probes nothing.
static std::vector<std::string> output_names(Display* d, Window root) {
    std::vector<std::string> names;
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    // The order matters: the version is asked only once the extension is known to be there, and a
    // failure of either gives an empty list, as version 1.1 does.
    if (!XRRQueryExtension(d, &event_base, &error_base) || !XRRQueryVersion(d, &major, &minor) ||
        (major == 1 && minor < 2))
        return names;
    // Version 1.2 takes the older, probing call; 1.3 and 2.0 take the current one.
    bool current = major > 1 || minor >= 3;
    XRRScreenResources* resources = current ? XRRGetScreenResourcesCurrent(d, root) : XRRGetScreenResources(d, root);
    for (int o = 0; resources && o < resources->noutput; ++o) {
        XRROutputInfo* output = XRRGetOutputInfo(d, resources, resources->outputs[o]);
        if (!output) continue;
        // Copied by its stated length, before the record that holds it is freed.
        names.emplace_back(output->name, static_cast<size_t>(output->nameLen));
        XRRFreeOutputInfo(output);
    }
    if (resources) XRRFreeScreenResources(resources);
    return names;
}

bool server_is_xwayland(Display* d, Window root) {
    int opcode = 0, event_base = 0, error_base = 0;
    bool extension = XQueryExtension(d, "XWAYLAND", &opcode, &event_base, &error_base);
    return is_xwayland(extension, extension ? std::vector<std::string>{} : output_names(d, root));
}

void refuse_root_on_xwayland(const Surface& sf, const Settings& s) {
    bool embedded = !embed_request(s, std::getenv("XSCREENSAVER_WINDOW")).empty();
    // A run that draws elsewhere returns here without a request to the server.
    if (!draws_on_real_root(s.root, embedded)) return;
    if (!server_is_xwayland(sf.connection.display, sf.connection.root_window)) return;
    std::fprintf(stderr,
                 "xprismoire: this X server is XWayland, whose root window a Wayland desktop never shows; "
                 "-root cannot make a wallpaper here (without -root the kaleidoscope runs in a window)\n");
    std::exit(1);
}
