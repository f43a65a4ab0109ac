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
#include "base/resources.h"
#include "base/settle.h"
#include "display/connection.h"
#include "display/draw.h"
#include "display/events.h"
#include "display/readout.h"
#include "display/wm.h"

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

// The command line, then the resources for what it did not give, both
// checked once.
static void settle_values(Program& p, GivenOptions& given) {
    merge_resources(given, toolkit_resource, &p.surface);
    std::string refused = settle_settings(p.settings, given, composer_words());
    if (!refused.empty()) refuse(refused);
}

static void load_animation_file(Program& p) {
    std::string missing = no_file_line(load_animations(p.store, p.settings.animation_file.c_str()));
    if (!missing.empty()) std::fprintf(stderr, "%s\n", missing.c_str());
    std::string problem = animation_fix_problem(p.settings.animation_fix, p.store.animations_number);
    if (!problem.empty()) refuse(problem);
}

void start_up(Program& p, int& argc, char** argv, const StartUp& how) {
    auto step = [&](const char* name) {
        if (how.after_step) how.after_step(name);
    };
    // A connection cut while a request is being written must end the run
    // through the X library's handler, which says so, not silently by the
    // signal that such a write raises.
    std::signal(SIGPIPE, SIG_IGN);
    if (how.clock) p.clock = *how.clock;
    set_defaults(p.settings);
    GivenOptions given;
    parse_options(argc, argv, given);
    step("settings");
    open_toolkit(p.surface, p.settings, argc, argv);
    settle_values(p, given);
    open_windows(p.surface, p.settings, argc, argv);
    place_root_frames(p);
    step("open_display");
    create_gcs(p.surface);
    step("create_gcs");
    plan_tiling(p.tiling, p.surface, p.settings.size);
    ComposerSetup setup{frames_paced(p.settings.max_fps, p.settings.wait)};
    p.composer = choose_composer(p.surface, p.tiling, p.settings.compose, setup);
    choose_frame_clock(p);
    step("plan_tiling");
    create_elements(p.elements, p.settings, how.seed);
    create_element_gcs(p.surface, p.elements);
    step("create_elements");
    if (how.animations) load_animation_file(p);
    step("load_animations");
    p.events = {&p.surface, {&p, key_pressed, close_requested, visibility_changed, exposed, resized}};
    add_event_handlers(p.events);
    if (p.settings.fps) create_readout(p.surface);
    set_wm_properties(p.surface);
    show_window(p.surface);
    step("handlers_and_wm");
}
