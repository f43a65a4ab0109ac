#include "app/lifecycle.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "animation/playback.h"
#include "animation/store.h"
#include "base/dpi.h"
#include "base/resources.h"
#include "base/settle.h"

unsigned seed_from_clock() { return static_cast<unsigned>(std::time(nullptr)); }

[[noreturn]] static void refuse(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    std::exit(2);
}

// The settings as the run keeps them: the defaults, the command line, then
// the front end's own settings for what it did not give, each value
// checked once, and the defaults in pixels grown on a dense screen.
static Settings settled_settings(FrontEnd& front, int& argc, char** argv, GivenOptions& given) {
    Settings s;
    set_defaults(s);
    front.open(argc, argv, given);
    std::string refused = settle_settings(s, given, front.compose_words());
    if (!refused.empty()) refuse(refused);
    scale_pixel_defaults(s, given, front.dpi());
    return s;
}

static void load_animation_file(Program& p) {
    std::string missing = no_file_line(load_animations(p.store, p.settings.animation_file.c_str()));
    if (!missing.empty()) std::fprintf(stderr, "%s\n", missing.c_str());
    std::string problem = animation_fix_problem(p.settings.animation_fix, p.store.animations_number);
    if (!problem.empty()) refuse(problem);
}

GivenOptions read_command_line(int& argc, char** argv, const StartUp& how) {
    // A connection cut while a request is being written must end the run
    // through the display library's handler, which says so, not silently
    // by the signal that such a write raises.
    std::signal(SIGPIPE, SIG_IGN);
    GivenOptions given;
    parse_options(argc, argv, given);
    if (how.after_step) how.after_step("settings", how.step_data);
    return given;
}

bool picture_asked(const GivenOptions& given) {
    for (const OptionRow* row = option_table; row->name; ++row)
        if (row->text == &Settings::picture) return given_on_command_line(given, *row);
    return false;
}

Program& start_up(FrontEnd& front, int& argc, char** argv, const StartUp& how) {
    GivenOptions given = read_command_line(argc, argv, how);
    return start_up(front, given, argc, argv, how);
}

Program& start_up(FrontEnd& front, GivenOptions& given, int& argc, char** argv, const StartUp& how) {
    auto step = [&](const char* name) {
        if (how.after_step) how.after_step(name, how.step_data);
    };
    Settings settings = settled_settings(front, argc, argv, given);
    // Never destroyed: however the process ends (a display error, a
    // refused value, a window gone), what hangs on the connection stays
    // reachable to the end.
    Program& p = *new Program(std::move(settings), front);
    if (how.clock) p.clock = *how.clock;
    front.start(p.settings, argc, argv, loop_hooks(p), how.after_step, how.step_data);
    create_elements(p.elements, p.settings, p.random, p.settings.seed.value_or(how.seed));
    front.elements_made(p.elements);
    step("create_elements");
    if (how.animations) load_animation_file(p);
    step("load_animations");
    front.show_window();
    step("handlers_and_wm");
    return p;
}

void run_frames(Program& p) {
    start_frames(p);
    p.front.run();
    std::exit(0);
}
