// The X front end's state, in one record: the settings it was started
// with and the loop's hooks, the surface (the connection, the windows, the
// shared graphics contexts), the tiling and the composers of the pictures,
// the way of showing frames with its pacing and Present's record, and the
// watches on the monitors and the compositing manager.
#pragma once

#include <memory>

#include "front/front_end.h"
#include "x11/compose/composer.h"
#include "x11/compose/pictures.h"
#include "x11/compose/tiling.h"
#include "x11/show/present.h"
#include "x11/show/showing.h"
#include "x11/windows/compositor.h"
#include "x11/windows/events.h"
#include "x11/windows/monitors.h"
#include "x11/windows/surface.h"

struct XRecord {
    const Settings* settings = nullptr;  // the program's, settled
    LoopHooks hooks;
    Surface surface;
    Tiling tiling;
    std::unique_ptr<Composer> composer;
    Pictures pictures;           // a picture per monitor, where there are several
    MonitorWatch monitor_watch;  // RandR's notifications of monitors changed
    EventRouting events;         // the event handlers' client data
    CompositorWatch compositor;  // followed by an animated root
    Presenting presenting;       // open where frames are shown at the refresh through Present
    Pacing pacing;
    std::unique_ptr<FrameShow> frame_show;  // how frames reach the window
    bool leaves_wallpaper = false;          // the run's last frame stays as the desktop's wallpaper
};

// What composes and shows the window's frame, every picture of it.
Composer& frame_composer(XRecord& x);
// What every way of showing reads and writes.
ShowContext show_context(XRecord& x);
