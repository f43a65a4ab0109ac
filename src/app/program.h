// The program's state, in one record: the settings, the connection and its
// windows, the tiling, the elements and the random sequence they are drawn
// from, the animation store and playback, the picture's turn, the frames'
// pacing, the composer in use with its buffers, how frames reach the
// window, and the compositing manager that an animated root follows.
// start_up makes the one instance once the settings are settled; the
// toolkit's callbacks get it as their client data, and the functions below
// take the parts they work on.
#pragma once

#include <memory>
#include <utility>

#include "animation/playback.h"
#include "animation/store.h"
#include "x11/show/showing.h"
#include "base/pacing.h"
#include "base/random.h"
#include "base/settings.h"
#include "x11/compose/composer.h"
#include "x11/windows/compositor.h"
#include "x11/windows/events.h"
#include "x11/windows/monitors.h"
#include "x11/compose/pictures.h"
#include "x11/show/present.h"
#include "x11/windows/surface.h"
#include "x11/compose/tiling.h"
#include "elements/elements.h"
#include "geometry/angles.h"

struct Program {
    Program(Settings settled, const Surface& opened) : settings(std::move(settled)), surface(opened) {}
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    const Settings settings;  // settled once, before the record is made
    Surface surface;
    Tiling tiling;
    Elements elements;
    RandomSequence random;  // the program's one sequence: elements, drift, the animation chosen
    Store store;
    Playback playback;
    Rotation rotation;
    Pacing pacing;
    Presenting presenting;  // open where frames are shown at the refresh through Present
    std::unique_ptr<Composer> composer;
    Pictures pictures;          // a picture per monitor, where there are several
    MonitorWatch monitor_watch;  // RandR's notifications of monitors changed
    Clock clock = system_clock;  // what playback reads the time from
    EventRouting events;         // the event handlers' client data
    CompositorWatch compositor;  // followed by an animated root
    // How frames reach the window: at once, or at a refresh through
    // Present, which hands over to at once should it fail.
    ShowAtOnce at_once{{surface, pacing, settings, pictures}};
    ShowAtRefresh at_refresh{{surface, pacing, settings, pictures}, presenting, show, at_once};
    FrameShow* show = &at_once;
};
