// How a finished frame reaches the window: put there at once (frames back
// to back, or on the program's timer at the refresh), or presented at a
// refresh through Present. Both are made with the program's record and one
// is chosen when the frames start; a Present that fails hands over to the
// other. The frame loop calls the one chosen and never asks which it is.
// Also the frames' pacing state that both read and write.
#pragma once

#include <cstdint>
#include <vector>

#include "base/pacing.h"
#include "base/refresh_targets.h"
#include "base/settings.h"
#include "x11/compose/composer.h"
#include "x11/compose/pictures.h"
#include "x11/show/present.h"
#include "x11/windows/surface.h"
#include "x11/compose/tiling.h"

// The frames' pacing: what gives them their moments, when the last frame
// started, whether the work procedure is registered, the readout's figures.
struct Pacing {
    FrameClock clock = FrameClock::back_to_back;
    double refresh_hz = fallback_refresh_hz;  // of the monitor the window is on
    int refreshes = 1;                        // each frame stays this many refreshes: the cap under -vsync
    double shown_at = -1;                     // when the last frame presented was shown; -1 before
    double server_wait = 0;                   // the last frame's, for the readout
    double previous_due = -1;                 // when the last frame was due, monotonic seconds; -1 before the first
    bool started = false;                     // start_frames has run: the program's own loop
    bool registered = false;                  // frame_step is the toolkit's work procedure
    bool timer_set = false;                   // the frame timer brings it back
    bool moved_on = false;                    // this frame's composer has moved the picture on already
    int timer_fd = -1;                        // the cap's and the pause's timer, on the monotonic clock
    double pause_over = -1;                   // the -wait pause after the last frame ends then; -1: none
    bool exit_after_pause = false;            // -quit: the one frame is drawn, the way out follows its pause
    long frames = 0;
    FrameMeter meter;
    // With Present: the display's clock, each frame's refresh, and how long
    // the program's part of a frame takes.
    RefreshClock present_clock;
    FrameTargets targets;
    double frame_work = 0;
    bool measure_server = true;  // the readout's round trip is due with the next frame
};

// Arms the frames' timer for the monotonic moment due; false without one.
bool set_frame_timer(Pacing& pacing, double due);

class FrameShow {
public:
    virtual ~FrameShow() = default;
    // Whether the frames still on their way let the next one start now.
    virtual bool allows_frame(double) { return true; }
    // When the next frame is due.
    virtual double frame_due(double now) = 0;
    // Runs just before the frame is composed, and returns how long the
    // program waited there for the server.
    virtual double before_compose(Composer& c, Tiling& t) = 0;
    // Sends the composed frame (begun at `now`) on its way to the window,
    // with the readout drawn into it.
    virtual void show(Composer& c, const Tiling& t, double now, double server_wait) = 0;
    // Whether the next frame waits for the server's word that this one is
    // shown.
    virtual bool waits_for_server() const { return false; }
    // The last frame, composed at an ending signal, made ready for the way
    // out.
    virtual void last_frame(Composer&, const Tiling&) {}
    // After an exposure: the newest frame on the window again.
    virtual void show_again(Composer& c, const Tiling& t) = 0;
    // The tests' and the benchmark's way to see a frame through.
    virtual void wait_until_shown() {}
    // The way out: the last frame on the window before the composer closes,
    // and after the last moment, the root painted with the wallpaper again.
    virtual void before_close(Composer&, const Tiling&) {}
    virtual void after_last_moment() {}
    // The frames go to another window, or the pixmaps are planned anew.
    virtual void follow_window() {}
    virtual void pixmaps_gone() {}
};

// What both ways read: the window, the pacing, the settings and where the
// pictures are, for the readout.
struct ShowParts {
    Surface& surface;
    Pacing& pacing;
    const Settings& settings;
    const Pictures& pictures;
};

// Frames put on the window at once, back to back or on the timer.
class ShowAtOnce final : public FrameShow {
public:
    explicit ShowAtOnce(ShowParts parts) : parts_(parts) {}
    double frame_due(double now) override;
    double before_compose(Composer& c, Tiling& t) override;
    void show(Composer& c, const Tiling& t, double now, double server_wait) override;
    void last_frame(Composer& c, const Tiling& t) override;
    void show_again(Composer& c, const Tiling& t) override;

private:
    ShowParts parts_;
};

// Frames presented at a refresh; should Present fail, `current` is pointed
// at `fallback` and the frames go on at once.
class ShowAtRefresh final : public FrameShow {
public:
    ShowAtRefresh(ShowParts parts, Presenting& presenting, FrameShow*& current, ShowAtOnce& fallback)
        : parts_(parts), presenting_(presenting), current_(current), fallback_(fallback) {}
    // Chosen: Present's events reach `changed`, and the frames are copied
    // onto the window in whole.
    void start(void (*changed)(void*), void* data);
    // A completion in: the frame shown is the one the readout counts.
    void count_shown();
    bool allows_frame(double now) override;
    double frame_due(double now) override;
    double before_compose(Composer& c, Tiling& t) override;
    void show(Composer& c, const Tiling& t, double now, double server_wait) override;
    bool waits_for_server() const override { return true; }
    void show_again(Composer& c, const Tiling& t) override;
    void wait_until_shown() override;
    void before_close(Composer& c, const Tiling& t) override;
    void after_last_moment() override;
    void follow_window() override;
    void pixmaps_gone() override;

private:
    void give_up(const char* why);
    double period() const;
    void draw_readout_in(const std::vector<Composer::FramePiece>& pieces);
    ShowParts parts_;
    Presenting& presenting_;
    FrameShow*& current_;
    ShowAtOnce& fallback_;
};

// The -fps readout, drawn into the frame in every monitor's picture.
bool readout_shown(const Settings& s);
void draw_readout_into(const ShowParts& parts, Drawable where);
