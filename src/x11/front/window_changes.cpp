/*
 * Carries a change of the window through the record: plan_again renews the plans and then what
 * depends on them, and follow_window puts the watch and the show on the new window before it does
 * the same.
 */
#include "x11/front/window_changes.h"

#include <cstdio>
#include <cstdlib>

#include "base/deadline.h"
#include "x11/front/planning.h"
#include "x11/show/show_table.h"
#include "x11/show/wallpaper.h"
#include "x11/windows/window_watch.h"

void end_for_window_gone(Window window) {
    if (ending_asked()) std::exit(0);
    std::fprintf(stderr, "xprismoire: the window 0x%lx is gone\n", window);
    std::exit(1);
}

void prepare_ending(XRecord& x) {
    static const char unkept[] =
        "xprismoire: the X server did not answer in time; the last frame could not be kept as the background\n";
    watch_window_drawn_in(x.surface, end_for_window_gone);
    x.leaves_wallpaper = leaves_wallpaper(*x.settings, x.surface);
    owe_wallpaper(x.leaves_wallpaper ? unkept : nullptr);
}

void show_again(XRecord& x) {
    // An exposure can come before the first plan, when there is no frame to show.
    if (x.tiling.stages_number < 0) return;
    x.frame_show->show_again(frame_composer(x), x.tiling);
}

void plan_again(XRecord& x) {
    plan_pictures_again(x);
    x.frame_show->pixmaps_gone();
    // Frames shown back to back are not timed by the refresh, so it is not read again.
    if (x.frame_show->clock() == FrameClock::back_to_back) return;
    read_refresh(x.pacing, x.surface, *x.settings);
}

void follow_window(XRecord& x) {
    prepare_ending(x);
    x.frame_show->follow_window();
    plan_again(x);
    x.hooks.frames_wanted(x.hooks.loop);
}
