// XPrismoire: an animated kaleidoscope for X.
//
// How it works. Start-up runs once, in a fixed order: settings and the
// command line, the display (toolkit, windows, shared graphics contexts), the
// tiling plan for the window's size, the elements (which seed the random
// sequence), the animation file, the event handlers and the window manager's
// properties. Then the toolkit's main loop calls frame_step whenever no event
// is pending: one frame is composed in off-screen pixmaps and shown as the
// window's background, the elements drift (or are pulled towards an
// animation's picture), the picture turns a little and the animation clock
// ticks. Events are handled between two frames, never during one. Every
// normal ending goes through exit_program; SIGINT only leaves a note that
// the main thread acts on before the next frame.
//
// Where to read on: src/geometry/compose.cpp for a frame, src/geometry/
// tiling.cpp for the plan, src/elements for what is drawn and how it moves,
// src/animation for the file and playback, src/display for X.

#include <csignal>

#include "animation/playback.h"
#include "animation/store.h"
#include "app/lifecycle.h"
#include "app/settings.h"
#include "display/display.h"
#include "display/events.h"
#include "display/wm.h"
#include "elements/elements.h"
#include "geometry/tiling.h"

int main(int argc, char** argv) {
    set_defaults();
    parse_options(argc, argv);
    check_settings();
    init_display(argc, argv);
    plan_tiling();
    create_elements();
    load_animations();
    check_animation_fix();
    add_event_handlers();
    set_wm_properties();
    XtAppAddWorkProc(app_context, frame_step, nullptr);
    std::signal(SIGINT, on_interrupt);
    XtAppMainLoop(app_context);
    return 0;
}
