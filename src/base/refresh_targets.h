// Frames presented at a refresh: the display's clock as the server's
// completions tell it (the refresh counter and the moment each refresh
// began), and the refresh each frame is given, so that no frame composed is
// then dropped in favour of the next. Times are seconds of the monotonic
// clock; refreshes are the server's counter.
#pragma once

#include <cstdint>

// The display's clock, from the completions heard.
struct RefreshClock {
    std::uint64_t msc = 0;  // the latest completion's refresh; 0 before any
    double ust = 0;         // the moment that refresh began
    std::uint64_t base_msc = 0;  // an earlier completion, from which the period is measured
    double base_ust = 0;
    double period = 0;  // seconds a refresh, once measured; 0 before
};

// A completion heard: its refresh and the moment that refresh began. A
// counter that goes back or jumps (the window moved to another monitor)
// starts the measure again.
void hear_refresh(RefreshClock& c, std::uint64_t msc, double ust);
// Seconds a refresh: as measured, else one over the rate guessed (the
// monitor's mode) until the clock has said.
double refresh_period(const RefreshClock& c, double guessed_hz);
// The refresh under way at `now`, and the moment refresh `msc` begins.
std::uint64_t refresh_at(const RefreshClock& c, double period, double now);
double refresh_start(const RefreshClock& c, double period, std::uint64_t msc);

// The frames presented and the step between them: each frame stays `step`
// refreshes, at least the cap's. A frame that cannot make the refresh one
// step after the last takes the next one it can, and the frames behind it
// follow from there. Where frames keep missing their refresh the step
// grows by one, so that they come evenly at every k-th refresh rather than
// at a jittering mix; it comes back once they have had time to spare for a
// while.
struct FrameTargets {
    int least_step = 1;  // the cap's
    int step = 1;
    std::uint64_t last_target = 0;  // of the frame presented last; 0: the next refresh, whichever it is
    std::uint32_t last_serial = 0;
    bool last_completed = true;     // its completion is in; true before any
    std::uint64_t last_msc = 0;     // the refresh that showed it, once completed
    std::uint64_t shown_msc = 0;    // the refresh of the latest frame shown
    // The frames in flight: each one's serial, its refresh, and whether it
    // was moved past the step because it came late.
    struct InFlight {
        std::uint32_t serial = 0;
        std::uint64_t target = 0;
        bool moved = false;
    };
    static constexpr int flight_slots = 4;
    InFlight flight[flight_slots];
    int next_slot = 0;
    int judged = 0, missed = 0;  // frames judged since the step was last set, and those that missed
    int clean_run = 0;           // frames in a row that made their refresh
    int try_after = 0;           // a clean run this long tries one step less
    bool trying = false;         // the step is one less on trial
    // How many refreshes before its refresh a frame one step after the last
    // is begun: learned from the frames that came late.
    double lead = 1.5;
    double least_lead = 1.5;
};

// The step under a cap: the smallest number of refreshes whose rate is at
// most max_fps (0: no cap, every refresh).
void set_least_step(FrameTargets& t, double period, int max_fps);
// The refresh for the frame presented now. Before any completion: 0, the
// next refresh, whichever it is.
std::uint64_t next_target(FrameTargets& t, std::uint32_t serial, const RefreshClock& c, double period,
                          double now);
// The frame of that serial was completed at refresh msc, shown or skipped;
// false where no frame presented had that serial.
bool frame_completed(FrameTargets& t, std::uint32_t serial, std::uint64_t msc, bool shown);
// When the next frame is to be composed, after the last was presented: so
// long before the refresh it will be given as frames have been seen to
// need, and at least its own `work` (seconds), but not before now. With
// frames overlapping, now.
double compose_due(const FrameTargets& t, const RefreshClock& c, double period, double work, double now);
// Whether frames overlap: one frame waits in the server while the next is
// composed, two in flight at most. So at every refresh, and where the step
// has grown because frames could not keep up; not under a cap's step.
bool targets_overlap(const FrameTargets& t);
// How many frames may be in flight, presented and not yet shown (and so
// how many pixmaps presented may be busy): two where frames overlap, once a
// completion has said where the server's count stands; else one, so that
// under a cap the frame shown is a fresh one, and the first frames wait
// for the clock.
int frames_in_flight_allowed(const FrameTargets& t, const RefreshClock& c);
