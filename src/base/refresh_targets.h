// Frames presented at a refresh: the display's clock as the server's
// completions tell it (the refresh counter and the moment each refresh
// began), and the refresh each frame is given, so that no frame composed is
// then dropped in favour of the next. Times are seconds of the monotonic
// clock; refreshes are the server's counter.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/pacing.h"

// The display's clock, from the completions heard.
struct RefreshClock {
    std::uint64_t msc = 0;  // the latest completion's refresh; 0 before any
    double ust = 0;         // the moment that refresh began
    std::uint64_t base_msc = 0;  // an earlier completion, from which the period is measured
    double base_ust = 0;
    // One from halfway through the measure, where it is taken up afresh:
    // the period is always measured over half the measure at least.
    std::uint64_t half_msc = 0;
    double half_ust = 0;
    double period = 0;  // seconds a refresh, once measured; 0 before
    std::uint64_t measured_over = 0;  // the refreshes it was measured over
};

// A completion heard: its refresh and the moment that refresh began. A
// counter that goes back or jumps (the window moved to another monitor)
// starts the measure again.
void hear_refresh(RefreshClock& c, std::uint64_t msc, double ust);
// Seconds a refresh: as measured, else one over the rate guessed (the
// monitor's mode) until the clock has said.
double refresh_period(const RefreshClock& c, double guessed_hz);
// How far off the measured rate may be, as a fraction of it: the moments
// told may be a little early or late (a server that times its refreshes by
// a timer under load), which a measure over few refreshes cannot tell from
// another rate; 0 before any measure.
double rate_doubt(const RefreshClock& c);
// The refresh under way at `now`, and the moment refresh `msc` begins.
std::uint64_t refresh_at(const RefreshClock& c, double period, double now);
double refresh_start(const RefreshClock& c, double period, std::uint64_t msc);

// How many refreshes before its refresh a frame one step after the last
// is begun, before any frame has come late: a frame whose work takes a
// refresh, with half a refresh to spare, as compose_due asks of work.
constexpr double least_lead = 1.5;

// The frames presented and the step between them: each frame stays `step`
// refreshes, at least the cap's. A frame that cannot make the refresh one
// step after the last takes the next one it can, and the frames behind it
// follow from there. Where frames keep missing their refresh the step
// grows by one, so that they come evenly at every k-th refresh rather than
// at a jittering mix; it comes back once they have had time to spare for a
// while. It also keeps the frames in flight, presented and not yet
// completed, which Present's completions are matched against.
struct FrameTargets {
    int least_step = 1;  // the cap's
    double step_hz = 0;  // the clock's rate it was set for; 0 before
    int step = 1;
    std::uint64_t last_target = 0;  // of the frame presented last; 0: the next refresh, whichever it is
    std::uint32_t last_serial = 0;
    bool last_completed = true;     // its completion is in; true before any
    std::uint64_t last_msc = 0;     // the refresh that showed it, once completed
    std::uint64_t shown_msc = 0;    // the refresh of the latest frame shown
    // The frames in flight: each one's serial (its last piece's), its
    // pieces whose completions are not in (0: a free slot), its refresh,
    // and whether it was moved past the step because it came late.
    struct InFlight {
        std::uint32_t serial = 0;
        int pieces = 0;
        int awaited = 0;
        std::uint64_t target = 0;
        bool moved = false;
    };
    // More than the most frames ever allowed in flight.
    static constexpr int flight_slots = 4;
    InFlight flight[flight_slots];
    int next_slot = 0;
    int judged = 0, missed = 0;  // frames judged since the step was last set, and those that missed
    int clean_run = 0;           // frames in a row that made their refresh
    int try_after = 0;           // a clean run this long tries one step less
    bool trying = false;         // the step is one less on trial, or the queue one shallower
    int tried_from_step = 1, tried_from_depth = 1;  // the rung the trial is from
    // How many refreshes before its refresh a frame one step after the last
    // is begun: learned from the frames that came late.
    double lead = least_lead;
    // At every refresh, how many frames may be in flight: 1, each begun
    // once the last is shown, at the least latency; 2, one composed while
    // the server shows the last; 3, two waiting in the server while a third
    // is composed. Frames that keep missing their refresh queue one deeper
    // before the step grows, and a refresh of latency is given back on
    // trial only where the chain of one frame less could make its refresh.
    int depth = 1;
    double period = 0;      // the clock's, as the step was last set for it
    double word_delay = 0;  // how long after its refresh a completion reaches the program
    double work = 0;        // the program's part of the frame presented last
};

// The most frames queued in flight at every refresh: the composers keep a
// buffer for each, and one more that the next frame is composed in.
constexpr int deepest_queue = 3;

// The step under a cap: the smallest number of refreshes whose rate is at
// most max_fps (0: no cap, every refresh). A rate measured with a doubt
// (rate_doubt) sets it anew only where it is further than that from the
// rate it was set for.
void set_least_step(FrameTargets& t, double period, int max_fps, double doubt = 0);

// A frame handed over in pieces, one present each (one per monitor showing
// the same picture), numbered by the server's serials after the last
// presented. The frame's serial is its last piece's: it counts when its
// last piece is shown, not its first.
struct PresentedFrame {
    std::uint32_t serial = 0;
    int pieces = 1;
    double work = 0;  // the program's part of it, seconds
};
PresentedFrame presented_frame(std::uint32_t presented_before, std::size_t pieces);
// The refresh for the frame presented now, which is in flight from now on.
// Before any completion: 0, the next refresh, whichever it is.
std::uint64_t next_target(FrameTargets& t, PresentedFrame frame, const RefreshClock& c, double period, double now);
// A completion of the frame of that serial (its last piece's) at refresh
// msc, shown or skipped; false where it was not a frame's last piece in
// flight. A frame stays in flight until all its pieces are in.
bool frame_completed(FrameTargets& t, std::uint32_t serial, std::uint64_t msc, bool shown);
// Frames presented whose pieces are not all completed.
int frames_in_flight(const FrameTargets& t);
// The frames go to another window: those in flight on the old one are no
// longer waited for.
void forget_frames_in_flight(FrameTargets& t);

// A completion as Present tells it: the piece's serial, the refresh it was
// completed at and the moment that refresh began, and whether it was
// shown (or skipped for a newer one).
struct Completion {
    std::uint32_t serial = 0;
    std::uint64_t msc = 0;
    double ust = 0;
    bool shown = false;
    double heard = 0;  // when it reached the program; 0: not known
};
// What a completion teaches: the clock hears its refresh, the step is set
// for the clock's rate, and a frame's last piece completes it, whose step
// the readout says. A completion of no frame in flight teaches nothing.
// True where it completed a frame that was shown: the one the readout
// counts.
bool learn_from_completion(RefreshClock& c, FrameTargets& t, FrameMeter& meter, const Completion& done,
                           double guessed_hz, int max_fps);

// When the next frame is to be composed, after the last was presented: so
// long before the refresh it will be given as frames have been seen to
// need, and at least its own `work` (seconds), but not before now. With
// frames overlapping, now.
double compose_due(const FrameTargets& t, const RefreshClock& c, double period, double work, double now);
// The program's part of a frame as compose_due takes it, after a frame
// that took `took` seconds: a slow frame is taken at once, so that the
// next is begun early enough, and quicker ones bring it down gently.
double work_after_frame(double work, double took);
// Whether frames may overlap: one frame waits in the server while the next
// is composed. So at every refresh, as deep as the queue is, and where the
// step has grown because frames could not keep up; not under a cap's step.
bool targets_overlap(const FrameTargets& t);
// How many frames may be in flight, presented and not yet shown: the
// queue's depth at every refresh, two where the step has grown, once a
// completion has said where the server's count stands; else one, so that
// under a cap the frame shown is a fresh one, and the first frames wait
// for the clock.
int frames_in_flight_allowed(const FrameTargets& t, const RefreshClock& c);
// A frame is begun while fewer pixmaps presented than this are busy (each
// counted once): as many as frames may be in flight, but at every refresh
// two at least, so that the pixmap of the frame just shown, which the
// server may still read after its word has come, does not hold the next
// frame back; that one is composed in another.
int busy_pixmaps_allowed(const FrameTargets& t, const RefreshClock& c);
// Whether a frame may be begun now: fewer frames in flight and fewer
// pixmaps presented still busy than allowed, so that the one composed into
// is not one the server may still read.
bool frame_may_begin(const FrameTargets& t, const RefreshClock& c, std::size_t busy_pixmaps);
// After a frame is handed over, whether the next waits for the server's
// word (a completion, a pixmap idle again), which then brings the loop
// back; else it is begun, or waits for its moment, at once.
bool waits_for_word(const FrameTargets& t, const RefreshClock& c, std::size_t busy_pixmaps);
