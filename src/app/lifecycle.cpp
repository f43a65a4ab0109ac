#include "app/lifecycle.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "animation/playback.h"
#include "animation/store.h"
#include "app/keys.h"
#include "base/settings.h"
#include "display/draw.h"
#include "display/events.h"
#include "display/frame.h"
#include "display/levels.h"
#include "display/surface.h"
#include "display/wallpaper.h"
#include "display/wm.h"
#include "elements/drift.h"
#include "elements/elements.h"
#include "geometry/angles.h"

volatile std::sig_atomic_t interrupt_requested = 0;

void on_interrupt(int) { interrupt_requested = 1; }

unsigned seed_from_clock() { return static_cast<unsigned>(std::time(nullptr)); }

static void check_animation_fix() {
    std::string problem = animation_fix_problem(settings.animation_fix, store.animations_number);
    if (problem.empty()) return;
    std::fprintf(stderr, "%s\n", problem.c_str());
    std::exit(2);
}

void start_up(int& argc, char** argv, const StartUp& how) {
    auto step = [&](const char* name) {
        if (how.after_step) how.after_step(name);
    };
    set_defaults();
    parse_options(argc, argv);
    check_settings();
    step("settings");
    open_display(surface, settings, argc, argv);
    step("open_display");
    create_gcs(surface);
    step("create_gcs");
    plan_tiling(tiling, surface, settings.size);
    step("plan_tiling");
    create_elements(elements, settings, how.seed);
    create_element_gcs(surface, elements);
    step("create_elements");
    if (how.animations) {
        std::string missing = no_file_line(load_animations(store, settings.animation_file));
        if (!missing.empty()) std::fprintf(stderr, "%s\n", missing.c_str());
        check_animation_fix();
    }
    step("load_animations");
    add_event_handlers(surface, {on_program_key, exit_program});
    set_wm_properties(surface);
    show_window(surface);
    step("handlers_and_wm");
}

Boolean frame_step(XtPointer) {
    if (interrupt_requested) {
        // One last frame as things stand, then out.
        compose_frame(surface, tiling, elements, rotation.angle);
        exit_program();
    }
    // The server finishes the last frame before the next is composed: left to
    // itself the client queues frames far faster than a large window is
    // drawn, and the screen falls behind by as many frames as the connection
    // holds, keys and the animation clock with it.
    XSync(surface.display, False);
    compose_frame(surface, tiling, elements, rotation.angle);
    if (playback.playing == 1)
        attract_elements(elements, playback, store, settings.size);
    else
        drift_elements(elements, rotation.angle, settings.change);
    advance_rotation(rotation, settings.speed);
    animation_clock(playback, store, settings.animation_fix, system_clock);
    if (settings.wait > 0) usleep(static_cast<useconds_t>(settings.wait));
    if (settings.quit == 1) exit_program();
    return False;
}

void exit_program() {
    if (leaves_wallpaper(settings, surface)) publish_wallpaper(surface, tiling);
    // The last frame stays on the screen for a moment.
    sleep(1);
    free_element_gcs(surface);
    free_elements(elements);
    free_animations(store);
    std::exit(0);
}
