#include "x11/front/x_front.h"

#include <unistd.h>

#include <cstdlib>

#include "base/deadline.h"
#include "base/dpi.h"
#include "base/resources.h"
#include "x11/compose/draw.h"
#include "x11/front/placement.h"
#include "x11/front/planning.h"
#include "x11/front/window_changes.h"
#include "x11/show/readout.h"
#include "x11/show/show_table.h"
#include "x11/show/wallpaper.h"
#include "x11/windows/connection.h"
#include "x11/windows/window_watch.h"
#include "x11/windows/wm.h"
#include "x11/windows/xwayland.h"

static XRecord& record_of(void* data) { return *static_cast<XRecord*>(data); }

// The event handlers' actions, each handed the record. The program's keys
// are letters, whose symbols are their characters.
static void key_pressed(void* data, KeySym keysym) {
    const LoopHooks& hooks = record_of(data).hooks;
    if (keysym > ' ' && keysym < 0x7f) hooks.key(hooks.loop, static_cast<char>(keysym));
}
static void close_requested(void* data) { record_of(data).hooks.close(record_of(data).hooks.loop); }
static void visibility_changed(void* data) { record_of(data).hooks.frames_wanted(record_of(data).hooks.loop); }
static void exposed(void* data) { show_again(record_of(data)); }
static void resized(void* data) { plan_again(record_of(data)); }

// A monitor added, removed or resized, or the screen resized: the root and
// the desktop window follow the screen's size, and the pictures are planned
// anew where their layout changed.
static void monitors_changed(void* data) {
    XRecord& x = record_of(data);
    Surface& sf = x.surface;
    int width = sf.windows.width, height = sf.windows.height;
    if (sf.windows.own_window) {
        fit_desktop_to_screen(sf);
    } else {
        sf.windows.width = DisplayWidth(sf.connection.display, sf.connection.screen_number);
        sf.windows.height = DisplayHeight(sf.connection.display, sf.connection.screen_number);
    }
    bool resized = width != sf.windows.width || height != sf.windows.height;
    MonitorLayout before = x.pictures.layout;
    plan_pictures(x.pictures, sf, *x.settings);
    if (resized || !(x.pictures.layout == before)) plan_again(x);
}

// Only the root and the desktop window follow the monitors.
static void watch_for_monitors(XRecord& x) {
    const Surface& sf = x.surface;
    if (sf.windows.embed_window != None || (sf.windows.own_window && !sf.windows.desktop)) return;
    x.monitor_watch.changed = monitors_changed;
    x.monitor_watch.data = &x;
    watch_monitors(x.monitor_watch, sf, x.settings->monitors == monitors_each);
}

void XFront::open(int& argc, char** argv, GivenOptions& given) {
    Settings defaults;
    set_defaults(defaults);
    open_toolkit(surface, defaults, argc, argv);
    merge_resources(given, toolkit_resource, &surface);
    dpi_ = desktop_dpi(surface);
}

std::vector<std::string> XFront::compose_words() const { return ::composer_words(); }

void XFront::start(const Settings& s, int& argc, char** argv, const LoopHooks& loop_hooks,
                   void (*step)(const char* name, void* data), void* step_data) {
    auto done = [&](const char* name) {
        if (step) step(name, step_data);
    };
    settings = &s;
    hooks = loop_hooks;
    refuse_root_on_xwayland(surface, s);
    // The program's own window may be destroyed the moment it is made.
    watch_windows_with(end_for_window_gone);
    open_windows(surface, s, argc, argv);
    place_root_frames(*this);
    prepare_ending(*this);
    done("open_display");
    create_gcs(surface);
    done("create_gcs");
    plan_and_choose_composers(*this);
    watch_for_monitors(*this);
    frame_show = choose_show(show_context(*this));
    done("plan_tiling");
}

void XFront::elements_made(const Elements& e) { create_element_gcs(surface, e); }

void XFront::show_window() {
    events = {&surface, {static_cast<XRecord*>(this), key_pressed, close_requested, visibility_changed, exposed,
                         resized}};
    add_event_handlers(events);
    if (settings->fps) create_readout(surface, pixel_scale(dpi_));
    set_wm_properties(surface);
    ::show_window(surface);
}

static void on_readable(XtPointer data, int*, XtInputId*) {
    const auto& watched = *static_cast<const std::pair<void (*)(void*), void*>*>(data);
    watched.first(watched.second);
}

void XFront::watch_readable(int fd, void (*ready)(void* data), void* data) {
    readable_.push_back({ready, data});
    XtAppAddInput(surface.connection.app_context, fd, reinterpret_cast<XtPointer>(XtInputReadMask), on_readable,
                  &readable_.back());
}

static Boolean on_idle(XtPointer data) {
    const XFront::IdleStep& idle = *static_cast<const XFront::IdleStep*>(data);
    return idle.step(idle.data) ? True : False;
}

void XFront::step_when_idle(bool (*step)(void* data), void* data) {
    idle = {step, data};
    XtAppAddWorkProc(surface.connection.app_context, on_idle, &idle);
}

void XFront::run() { XtAppMainLoop(surface.connection.app_context); }

Visibility XFront::visibility() const {
    const Windows& w = surface.windows;
    return {!w.own_window && w.embed_window == None, w.mapped, w.fully_obscured};
}

void XFront::take_fallback() {
    if (std::optional<FrameClock> clock = frame_show->fallback()) frame_show = make_show(*clock, show_context(*this));
}

bool XFront::allows_frame(double now) {
    bool allowed = frame_show->allows_frame(now);
    take_fallback();
    return allowed;
}

double XFront::frame_due(double now, double previous_due) { return frame_show->frame_due(now, previous_due); }

// Where frames wait for their moment, the next cell is drawn once this
// frame is on its way, so that it is not held up behind it.
void XFront::compose(const Elements& e, int angle, NextCell next) {
    Composer& c = frame_composer(*this);
    frame_show->before_compose(c, tiling);
    bool after_frame = frame_show->clock() != FrameClock::back_to_back;
    c.draw_ahead(next.advance ? Composer::NextFrame{next.advance, next.data, after_frame} : Composer::NextFrame{});
    c.compose(surface, tiling, e, angle);
}

void XFront::show(double started) {
    frame_show->show(frame_composer(*this), tiling, started);
    take_fallback();
}

bool XFront::waits_for_display() const { return frame_show->waits_for_display(); }

void XFront::finish() { frame_composer(*this).finish(surface, tiling); }

void XFront::last_frame(const Elements& e, int angle) {
    Composer& c = frame_composer(*this);
    c.compose(surface, tiling, e, angle);
    frame_show->last_frame(c, tiling);
}

// The composer closed with the last frame left on the window, and the
// wallpaper published where the run drew on the root or on the desktop
// window that stands in for it.
void XFront::close_frames() {
    Composer& c = frame_composer(*this);
    frame_show->before_close(c, tiling);
    c.close(surface, tiling);
    if (leaves_wallpaper) publish_wallpaper(surface, c.kept_frame(tiling));
    owe_wallpaper(nullptr);
    release_views(pictures, surface);
    // The last frame stays on the screen for a moment.
    sleep(1);
}

void XFront::after_last_moment() {
    if (leaves_wallpaper) frame_show->after_last_moment();
}

void XFront::release() { free_element_gcs(surface); }

// Only Present's frames are still on their way once sent.
void XFront::wait_until_shown() {
    while (presenting.open && frames_in_flight(pacing.targets) > 0)
        XtAppProcessEvent(surface.connection.app_context, XtIMXEvent);
}
