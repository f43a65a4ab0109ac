// The program's state, in one record: the settings, the connection and its
// windows, the tiling, the elements, the animation store and playback, the
// picture's turn, the frames' pacing and the composer in use with its
// buffers, and the compositing manager that an animated root follows.
// main makes the one instance; the toolkit's callbacks get it as their
// client data, and every function below takes only the parts it works on.
#pragma once

#include <memory>

#include "animation/playback.h"
#include "animation/store.h"
#include "base/pacing.h"
#include "base/settings.h"
#include "display/composer.h"
#include "display/compositor.h"
#include "display/events.h"
#include "display/monitors.h"
#include "display/pictures.h"
#include "display/present.h"
#include "display/surface.h"
#include "display/tiling.h"
#include "elements/elements.h"
#include "geometry/angles.h"

// The frames' pacing: what gives them their moments, when the last frame
// started, whether the work procedure is registered, the readout's figures.
struct Pacing {
    FrameClock clock = FrameClock::back_to_back;
    double refresh_hz = fallback_refresh_hz;  // of the monitor the window is on
    int refreshes = 1;            // each frame stays this many refreshes: the cap under -vsync
    std::uint32_t counted_serial = 0;  // the last frame presented that the readout has counted
    double shown_at = -1;         // when the last frame presented was shown; -1 before
    double server_wait = 0;       // the last frame's, for the readout
    double previous_due = -1;  // when the last frame was due, monotonic seconds; -1 before the first
    bool started = false;      // start_frames has run: the program's own loop
    bool registered = false;   // frame_step is the toolkit's work procedure
    bool timer_set = false;    // the frame timer brings it back
    bool moved_on = false;     // this frame's composer has moved the picture on already
    int timer_fd = -1;         // the cap's and the pause's timer, on the monotonic clock
    double pause_over = -1;    // the -wait pause after the last frame ends then; -1: none
    bool exit_after_pause = false;  // -quit: the one frame is drawn, the way out follows its pause
    long frames = 0;
    FrameMeter meter;
};

struct Program {
    Settings settings;
    Surface surface;
    Tiling tiling;
    Elements elements;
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
};
