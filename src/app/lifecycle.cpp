#include "app/lifecycle.h"

#include <unistd.h>

#include <cstdlib>

#include "animation/playback.h"
#include "animation/store.h"
#include "app/settings.h"
#include "display/display.h"
#include "display/wallpaper.h"
#include "elements/drift.h"
#include "elements/elements.h"
#include "geometry/angles.h"
#include "geometry/compose.h"

volatile std::sig_atomic_t interrupt_requested = 0;

void on_interrupt(int) { interrupt_requested = 1; }

Boolean frame_step(XtPointer) {
    if (interrupt_requested) {
        // One last frame as things stand, then out.
        compose_frame();
        exit_program();
    }
    // The server finishes the last frame before the next is composed: left to
    // itself the client queues frames far faster than a large window is
    // drawn, and the screen falls behind by as many frames as the connection
    // holds, keys and the animation clock with it.
    XSync(display, False);
    compose_frame();
    if (playing == 1)
        attract_elements();
    else
        drift_elements();
    advance_rotation();
    animation_clock();
    if (settings.wait > 0) usleep(static_cast<useconds_t>(settings.wait));
    if (settings.quit == 1) exit_program();
    return False;
}

void exit_program() {
    if (leaves_wallpaper()) publish_wallpaper();
    // The last frame stays on the screen for a moment.
    sleep(1);
    free_elements();
    free_animations();
    std::exit(0);
}
