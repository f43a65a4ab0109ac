/*
 * Asks the server where the monitors are and how fast they refresh, and reports when the monitors
 * change. The refresh rate comes from the active CRTCs and their modes, the monitor list from
 * RandR or else Xinerama. Notifications and an optional timer lead to the same callback through
 * one MonitorWatch, whose last list the timer's looks compare with. Events and timer keep the
 * watch's address, so it and its Surface must stay in place while they can still fire.
 */
#include "x11/windows/monitors.h"

#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>

#include <sys/timerfd.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "base/pacing.h"
#include "x11/windows/extension_events.h"

// A mode's rate: its dot clock over the pixels of a whole field.
static double mode_hz(const XRRModeInfo& mode) {
    // For example, 148500000 / (2200 * 1125) = 60 Hz. An interlaced field has half the lines, so
    // its rate is that of fields, not of whole frames.
    double lines = mode.vTotal;
    if (mode.modeFlags & RR_DoubleScan) lines *= 2;
    if (mode.modeFlags & RR_Interlace) lines /= 2;
    if (mode.hTotal == 0 || lines == 0) return 0;
    return static_cast<double>(mode.dotClock) / (mode.hTotal * lines);
}

// One entry for each CRTC that shows a mode on at least one output, so outputs mirrored from one
// CRTC count once. The rate stays 0 when the mode is not in the list or has no usable totals.
static std::vector<OutputRefresh> crtc_refreshes(Display* d, XRRScreenResources* resources) {
    std::vector<OutputRefresh> outputs;
    for (int c = 0; c < resources->ncrtc; ++c) {
        XRRCrtcInfo* crtc = XRRGetCrtcInfo(d, resources, resources->crtcs[c]);
        if (!crtc) continue;
        if (crtc->mode != None && crtc->noutput > 0) {
            OutputRefresh o{{crtc->x, crtc->y, static_cast<int>(crtc->width), static_cast<int>(crtc->height)}, 0};
            for (int m = 0; m < resources->nmode; ++m)
                if (resources->modes[m].id == crtc->mode) o.hz = mode_hz(resources->modes[m]);
            outputs.push_back(o);
        }
        // Also reached for a CRTC that is switched off; the entry holds copies of the numbers, so
        // nothing points into the freed record.
        XRRFreeCrtcInfo(crtc);
    }
    return outputs;
}

// The Surface records only the window's size. Its position is asked for in root coordinates, the
// ones the CRTCs' areas use, since the canvas may lie inside other windows.
static ScreenArea window_area(const Surface& sf) {
    int x = 0, y = 0;
    Window child = None;
    XTranslateCoordinates(sf.connection.display, sf.windows.canvas_window, sf.connection.root_window, 0, 0, &x, &y,
                          &child);
    return {x, y, sf.windows.width, sf.windows.height};
}

double window_refresh_hz(const Surface& sf) {
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    if (!XRRQueryExtension(sf.connection.display, &event_base, &error_base) ||
        !XRRQueryVersion(sf.connection.display, &major, &minor) || (major == 1 && minor < 3))
        return fallback_refresh_hz;
    // Takes the configuration the server already knows; XRRGetScreenResources may probe the
    // outputs, which can be slow. This request needs RandR 1.3, hence the version test.
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(sf.connection.display, sf.connection.root_window);
    if (!resources) return fallback_refresh_hz;
    std::vector<OutputRefresh> outputs = crtc_refreshes(sf.connection.display, resources);
    XRRFreeScreenResources(resources);
    return refresh_of_window(window_area(sf), outputs);
}

static std::vector<MonitorRect> randr_monitors(const Surface& sf) {
    std::vector<MonitorRect> monitors;
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    if (!XRRQueryExtension(sf.connection.display, &event_base, &error_base) ||
        !XRRQueryVersion(sf.connection.display, &major, &minor) || (major == 1 && minor < 5))
        return monitors;
    int number = 0;
    // True asks for active monitors only. The request needs RandR 1.5; an older server gives the
    // empty list that sends read_monitors to Xinerama.
    XRRMonitorInfo* info = XRRGetMonitors(sf.connection.display, sf.connection.root_window, True, &number);
    for (int i = 0; info && i < number; ++i)
        monitors.push_back({info[i].x, info[i].y, info[i].width, info[i].height, info[i].primary != 0});
    if (info) XRRFreeMonitors(info);
    return monitors;
}

static std::vector<MonitorRect> xinerama_screens(const Surface& sf) {
    std::vector<MonitorRect> monitors;
    int event_base = 0, error_base = 0;
    // The extension can be present without being active, and both are needed for a list.
    if (!XineramaQueryExtension(sf.connection.display, &event_base, &error_base) ||
        !XineramaIsActive(sf.connection.display))
        return monitors;
    int number = 0;
    XineramaScreenInfo* screens = XineramaQueryScreens(sf.connection.display, &number);
    // Xinerama names no primary monitor, so the first screen is marked as it.
    for (int i = 0; screens && i < number; ++i)
        monitors.push_back({screens[i].x_org, screens[i].y_org, screens[i].width, screens[i].height, i == 0});
    if (screens) XFree(screens);
    return monitors;
}

std::vector<MonitorRect> read_monitors(const Surface& sf) {
    std::vector<MonitorRect> monitors = randr_monitors(sf);
    return monitors.empty() ? xinerama_screens(sf) : monitors;
}

static bool on_randr_event(XEvent* event, void* data) {
    MonitorWatch& watch = *static_cast<MonitorWatch*>(data);
    // Brings Xlib's own record of the screen's size up to date with the event.
    XRRUpdateConfiguration(event);
    // What the change brought is the list the next look compares with.
    if (watch.look_fd >= 0) watch.seen = read_monitors(*watch.surface);
    if (watch.changed) watch.changed(watch.data);
    // Taking the event ends its dispatch: handlers listed later for this type and the earlier
    // dispatcher do not get it.
    return true;
}

static void on_look_due(XtPointer data, int* fd, XtInputId*) {
    MonitorWatch& watch = *static_cast<MonitorWatch*>(data);
    std::uint64_t expirations = 0;
    // Empties the timer's count; left unread, the descriptor would stay readable and the toolkit
    // would call this again at once. Several missed seconds become one look.
    ssize_t ignored = read(*fd, &expirations, sizeof expirations);
    (void)ignored;
    std::vector<MonitorRect> now = read_monitors(*watch.surface);
    if (now == watch.seen) return;
    watch.seen = now;
    if (watch.changed) watch.changed(watch.data);
}

// A periodic timer on the monotonic clock, so that a clock set back does
// not stop the looks.
static void look_every_second(MonitorWatch& watch, const Surface& sf) {
    watch.look_fd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (watch.look_fd < 0) return;
    // The interval, then the first expiry, which must not be zero: that would leave the timer
    // disarmed.
    itimerspec every{{1, 0}, {1, 0}};
    if (timerfd_settime(watch.look_fd, 0, &every, nullptr) != 0) {
        close(watch.look_fd);
        watch.look_fd = -1;
        return;
    }
    // Read before the input is added, so that the first look reports only what has changed since
    // now.
    watch.seen = read_monitors(sf);
    XtAppAddInput(sf.connection.app_context, watch.look_fd, reinterpret_cast<XtPointer>(XtInputReadMask), on_look_due,
                  &watch);
}

void watch_monitors(MonitorWatch& watch, const Surface& sf, bool look_again) {
    watch.surface = &sf;
    // Started before RandR is asked for, so that the looks also run on a server without it.
    if (look_again) look_every_second(watch, sf);
    int error_base = 0;
    if (!XRRQueryExtension(sf.connection.display, &watch.event_base, &error_base)) {
        watch.event_base = -1;
        return;
    }
    XRRSelectInput(
        sf.connection.display, sf.connection.root_window,
        RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask | RRResourceChangeNotifyMask);
    // Screen changes have an event type of their own; CRTC, output and resource changes share
    // RRNotify. One reconfiguration may send several events, and each calls `changed`.
    handle_extension_events(sf.connection.display, watch.event_base + RRScreenChangeNotify, on_randr_event, &watch);
    handle_extension_events(sf.connection.display, watch.event_base + RRNotify, on_randr_event, &watch);
}
