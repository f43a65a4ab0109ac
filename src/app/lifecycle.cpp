#include "app/lifecycle.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "animation/playback.h"
#include "animation/store.h"
#include "app/ending.h"
#include "app/frames.h"
#include "app/keys.h"
#include "app/placement.h"
#include "app/planning.h"
#include "base/dpi.h"
#include "base/resources.h"
#include "base/settle.h"
#include "x11/windows/connection.h"
#include "x11/compose/draw.h"
#include "x11/windows/events.h"
#include "x11/show/readout.h"
#include "x11/windows/window_watch.h"
#include "x11/windows/wm.h"
#include "x11/windows/xwayland.h"

static Program& program_of(void* data) { return *static_cast<Program*>(data); }

unsigned seed_from_clock() { return static_cast<unsigned>(std::time(nullptr)); }

[[noreturn]] static void refuse(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    std::exit(2);
}

// The event handlers' actions, each handed the Program.
static void key_pressed(void* data, KeySym keysym) { on_program_key(program_of(data), keysym); }
static void close_requested(void* data) { exit_program(program_of(data)); }
static void visibility_changed(void* data) { request_frames(program_of(data)); }
static void exposed(void* data) { show_again(program_of(data)); }
static void resized(void* data) { plan_again(program_of(data)); }

// A monitor added, removed or resized, or the screen resized: the root and
// the desktop window follow the screen's size, and the pictures are planned
// anew where their layout changed.
static void monitors_changed(void* data) {
    Program& p = program_of(data);
    Surface& sf = p.surface;
    int width = sf.windows.width, height = sf.windows.height;
    if (sf.windows.own_window) {
        fit_desktop_to_screen(sf);
    } else {
        sf.windows.width = DisplayWidth(sf.connection.display, sf.connection.screen_number);
        sf.windows.height = DisplayHeight(sf.connection.display, sf.connection.screen_number);
    }
    bool resized = width != sf.windows.width || height != sf.windows.height;
    MonitorLayout before = p.pictures.layout;
    plan_pictures(p.pictures, sf, p.settings);
    if (resized || !(p.pictures.layout == before)) plan_again(p);
}

// Only the root and the desktop window follow the monitors.
static void watch_for_monitors(Program& p) {
    const Surface& sf = p.surface;
    if (sf.windows.embed_window != None || (sf.windows.own_window && !sf.windows.desktop)) return;
    p.monitor_watch.changed = monitors_changed;
    p.monitor_watch.data = &p;
    watch_monitors(p.monitor_watch, sf, p.settings.monitors == monitors_each);
}

// The settings as the run keeps them: the defaults, the command line, then
// the resources for what it did not give, each value checked once, and the
// defaults in pixels grown on a dense screen. The toolkit is open by then.
static Settings settled_settings(Surface& sf, int& argc, char** argv, GivenOptions& given, double* dpi) {
    Settings s;
    set_defaults(s);
    open_toolkit(sf, s, argc, argv);
    merge_resources(given, toolkit_resource, &sf);
    std::string refused = settle_settings(s, given, composer_words());
    if (!refused.empty()) refuse(refused);
    *dpi = desktop_dpi(sf);
    scale_pixel_defaults(s, given, *dpi);
    return s;
}

static void load_animation_file(Program& p) {
    std::string missing = no_file_line(load_animations(p.store, p.settings.animation_file.c_str()));
    if (!missing.empty()) std::fprintf(stderr, "%s\n", missing.c_str());
    std::string problem = animation_fix_problem(p.settings.animation_fix, p.store.animations_number);
    if (!problem.empty()) refuse(problem);
}

Program& start_up(int& argc, char** argv, const StartUp& how) {
    Surface surface;
    auto step = [&](const char* name) {
        if (how.after_step) how.after_step(name, surface.connection.display);
    };
    // A connection cut while a request is being written must end the run
    // through the X library's handler, which says so, not silently by the
    // signal that such a write raises.
    std::signal(SIGPIPE, SIG_IGN);
    GivenOptions given;
    parse_options(argc, argv, given);
    step("settings");
    double dpi = 0;
    Settings settings = settled_settings(surface, argc, argv, given, &dpi);
    refuse_root_on_xwayland(surface, settings);
    // Never destroyed: however the process ends (an X error, a refused
    // value, a window gone), what hangs on the connection stays reachable
    // to the end, the X library's records of the graphics contexts among it.
    Program& p = *new Program(std::move(settings), surface);
    if (how.clock) p.clock = *how.clock;
    // The program's own window may be destroyed the moment it is made.
    watch_windows_with(end_for_window_gone);
    open_windows(p.surface, p.settings, argc, argv);
    place_root_frames(p);
    prepare_ending(p);
    step("open_display");
    create_gcs(p.surface);
    step("create_gcs");
    plan_and_choose_composers(p);
    watch_for_monitors(p);
    choose_frame_clock(p);
    step("plan_tiling");
    create_elements(p.elements, p.settings, p.random, p.settings.seed.value_or(how.seed));
    create_element_gcs(p.surface, p.elements);
    step("create_elements");
    if (how.animations) load_animation_file(p);
    step("load_animations");
    p.events = {&p.surface, {&p, key_pressed, close_requested, visibility_changed, exposed, resized}};
    add_event_handlers(p.events);
    if (p.settings.fps) create_readout(p.surface, pixel_scale(dpi));
    set_wm_properties(p.surface);
    show_window(p.surface);
    step("handlers_and_wm");
    return p;
}
