#include "app/ending.h"

#include <unistd.h>

#include <cstdlib>

#include "display/draw.h"
#include "display/wallpaper.h"

void exit_program(Program& p) {
    // A frame presented or composed is left on the window at once, as its
    // background.
    // No frame presented before may be shown after the last one.
    if (p.pacing.clock == FrameClock::present) wait_for_presented(p.presenting, p.surface.display, 0.25);
    bool several = p.pictures.layout.several();
    if (several)
        show_gathered(p.pictures, p.surface);
    else if (p.pacing.clock == FrameClock::present)
        p.composer->show_composed(p.surface, p.tiling);
    p.composer->close(p.surface, p.tiling);
    Pixmap frame = several ? p.pictures.frame : p.tiling.levels.back().pixmap;
    if (leaves_wallpaper(p.settings, p.surface)) publish_wallpaper(p.surface, frame);
    release_views(p.pictures, p.surface);
    // The last frame stays on the screen for a moment.
    sleep(1);
    free_element_gcs(p.surface);
    free_elements(p.elements);
    free_animations(p.store);
    std::exit(0);
}
