// How a finished frame reaches the window, one interface for every way of
// showing it (x11/show/show_table lists them): the front end calls the one
// chosen and never asks which it is, and a way that fails names the one
// that takes over, which its owner makes. Also the pacing state the ways
// keep and what they all read, and the readout drawn into a frame.
#pragma once

#include <memory>
#include <optional>

#include "base/pacing.h"
#include "base/refresh_targets.h"
#include "base/settings.h"
#include "front/front_end.h"
#include "x11/compose/composer.h"
#include "x11/compose/pictures.h"
#include "x11/compose/tiling.h"
#include "x11/show/present.h"
#include "x11/windows/surface.h"

// The frames' pacing as the ways of showing keep it: the refresh of the
// window's monitor and the cap in refreshes, the readout's figures, and
// with Present the display's clock, each frame's refresh and how long the
// program's part of a frame takes.
struct Pacing {
    double refresh_hz = fallback_refresh_hz;  // of the monitor the window is on
    int refreshes = 1;                        // each frame stays this many refreshes: the cap under -vsync
    double shown_at = -1;                     // when the last frame presented was shown; -1 before
    double server_wait = 0;                   // the last frame's, for the readout
    FrameMeter meter;
    RefreshClock present_clock;
    FrameTargets targets;
    double frame_work = 0;
    bool measure_server = true;  // the readout's round trip is due with the next frame
};

// What every way reads and writes: the window, the pacing, the settings,
// the pictures (where the readout goes, what is presented) and the first
// picture's composer, Present's record, and the loop's hooks, whose timer
// brings the loop back.
struct ShowContext {
    Surface& surface;
    Pacing& pacing;
    const Settings& settings;
    Pictures& pictures;
    std::unique_ptr<Composer>& composer;  // the first picture's
    Presenting& presenting;
    const LoopHooks& hooks;
};

class FrameShow {
public:
    explicit FrameShow(FrameClock clock) : clock_(clock) {}
    virtual ~FrameShow() = default;
    // What gives the frames their moments in this way.
    FrameClock clock() const { return clock_; }
    // Whether the frames still on their way let the next one start now.
    virtual bool allows_frame(double) { return true; }
    // After a frame is on its way: whether the next waits for the
    // display's word, which then brings the loop back.
    virtual bool waits_for_display() const { return false; }
    // When the next frame is due; `previous_due` is when the last one was
    // (-1 before the first).
    virtual double frame_due(double now, double previous_due) = 0;
    // Runs just before the frame is composed.
    virtual void before_compose(Composer&, Tiling&) {}
    // Sends the composed frame (begun at `started`) on its way to the
    // window, with the readout drawn into it.
    virtual void show(Composer& c, const Tiling& t, double started) = 0;
    // After an exposure: the newest frame on the window again.
    virtual void show_again(Composer& c, const Tiling& t) = 0;
    // The way out: the last frame of an ending signal, made ready for it;
    // the last frame on the window before the composer closes; after the
    // last moment, the root painted with the wallpaper again.
    virtual void last_frame(Composer&, const Tiling&) {}
    virtual void before_close(Composer&, const Tiling&) {}
    virtual void after_last_moment() {}
    // The frames go to another window, or the pixmaps are planned anew.
    virtual void follow_window() {}
    virtual void pixmaps_gone() {}
    // Once this way has failed, the clock of the way that takes over;
    // nothing while it holds.
    virtual std::optional<FrameClock> fallback() const { return std::nullopt; }

private:
    FrameClock clock_;
};

// The -fps readout, drawn into the frame in every monitor's picture.
bool readout_shown(const Settings& s);
void draw_readout_into(const ShowContext& context, Drawable where);
