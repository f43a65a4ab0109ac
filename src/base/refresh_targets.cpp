#include "base/refresh_targets.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "base/pacing.h"

// Refreshes over which the period is measured before it is believed, and
// after which the measure starts afresh, so that a change of mode is
// followed within seconds.
constexpr std::uint64_t least_measured_refreshes = 4;
constexpr std::uint64_t measured_refreshes = 240;

void hear_refresh(RefreshClock& c, std::uint64_t msc, double ust) {
    auto start_measure = [&] {
        c.base_msc = msc;
        c.base_ust = ust;
        c.half_msc = 0;
    };
    if (c.msc == 0 || msc < c.msc) {
        start_measure();
    } else if (msc == c.msc) {
        return;
    } else if (c.period > 0) {
        double implied = (ust - c.ust) / static_cast<double>(msc - c.msc);
        if (implied < c.period / 2 || implied > c.period * 2) start_measure();
    }
    c.msc = msc;
    c.ust = ust;
    std::uint64_t span = msc - c.base_msc;
    if (span >= least_measured_refreshes) {
        c.period = (ust - c.base_ust) / static_cast<double>(span);
        c.measured_over = span;
    }
    if (span >= measured_refreshes / 2 && c.half_msc <= c.base_msc) {
        c.half_msc = msc;
        c.half_ust = ust;
    }
    // Taken up afresh from halfway: a measure started from nothing would
    // stand on a few refreshes again, and on their moments' error.
    if (span >= measured_refreshes) {
        c.base_msc = c.half_msc;
        c.base_ust = c.half_ust;
        c.half_msc = 0;
    }
}

// How early or late a refresh's moment may be told.
constexpr double moment_told_off_by = 0.004;

double rate_doubt(const RefreshClock& c) {
    if (c.period <= 0 || c.measured_over == 0) return 0;
    return 2 * moment_told_off_by / (c.period * static_cast<double>(c.measured_over));
}

double refresh_period(const RefreshClock& c, double guessed_hz) {
    if (c.period > 0) return c.period;
    return 1.0 / (guessed_hz > 0 ? guessed_hz : fallback_refresh_hz);
}

std::uint64_t refresh_at(const RefreshClock& c, double period, double now) {
    if (c.msc == 0) return 0;
    double refreshes = std::floor((now - c.ust) / period);
    double at = static_cast<double>(c.msc) + refreshes;
    return at < 1 ? 1 : static_cast<std::uint64_t>(at);
}

double refresh_start(const RefreshClock& c, double period, std::uint64_t msc) {
    return c.ust + (static_cast<double>(msc) - static_cast<double>(c.msc)) * period;
}

// Frames judged together before the step is set again, and how many of
// them may miss their refresh: a frame late now and then costs a refresh,
// a step more costs every other one. How long the step waits before it
// tries one less, doubled each time the try fails, up to the longest.
constexpr int judged_frames = 32;
constexpr int allowed_misses = 7;
constexpr int first_try_after = 60;
constexpr int longest_try_after = 3840;

void set_least_step(FrameTargets& t, double period, int max_fps, double doubt) {
    if (t.try_after == 0) t.try_after = first_try_after;
    t.period = period;
    double hz = 1.0 / period;
    int least = refreshes_per_frame(hz, max_fps);
    // The step stands for a rate no further from the one it was set for
    // than the measure's doubt: a rate at the cap's boundary (60 for 30)
    // would else flip it at every measure a hair fast.
    bool same_rate = t.step_hz > 0 && std::abs(hz - t.step_hz) <= doubt * t.step_hz;
    if (least == t.least_step || same_rate) {
        if (least == t.least_step) t.step_hz = hz;
        return;
    }
    t.step_hz = hz;
    // A clock found to run at another rate than guessed: the step anew.
    t.least_step = t.step = least;
    t.depth = 1;
    t.lead = least_lead;
    t.judged = t.missed = t.clean_run = 0;
    t.trying = false;
}

// The frame in flight that a piece of that serial belongs to.
static FrameTargets::InFlight* in_flight(FrameTargets& t, std::uint32_t serial) {
    for (FrameTargets::InFlight& f : t.flight)
        if (f.awaited > 0 && f.serial - serial < static_cast<std::uint32_t>(f.pieces)) return &f;
    return nullptr;
}

// The lead: one frame in flight, under a cap, a frame that missed has the
// next ones begun half a refresh earlier, up to as soon as the last is
// shown, before the step grows. True where the miss is taken so.
static bool lead_grown(FrameTargets& t, bool missed) {
    bool one_in_flight = !targets_overlap(t);
    if (!missed || !one_in_flight || t.lead >= t.step) return false;
    t.lead = std::min(t.lead + 0.5, static_cast<double>(t.step));
    return true;
}

// Whether the program's own part of a frame fits in a refresh: where it
// does not, no queue makes every refresh, as one frame is composed at a
// time.
static bool work_fits_a_refresh(const FrameTargets& t) { return t.work < t.period; }

// Whether the rung above is a deeper queue rather than a longer step.
static bool may_queue_deeper(const FrameTargets& t) {
    return t.step == 1 && t.depth < deepest_queue && work_fits_a_refresh(t);
}

// One rung up, frames having kept missing: at every refresh the frames
// queue one deeper first, then the step grows, its frames overlapping as
// they do at any step grown.
static void grow(FrameTargets& t) {
    if (may_queue_deeper(t)) {
        ++t.depth;
        return;
    }
    t.step += 1;
}

// Whether one frame less in the queue could make its refresh: the frame
// then begun once the word of the one before has come must be composed
// within the refresh that word came in. Where the server's part at the
// refresh and the program's part take longer, a trial only drops frames.
static bool shallower_could_keep_up(const FrameTargets& t) { return t.word_delay + t.work <= t.period / 2; }

// One rung down, on trial; false where there is none worth trying. Down
// from a step grown to every refresh, the frames are tried at the least
// latency first, and queue deeper again only as they miss.
static bool try_one_rung_less(FrameTargets& t) {
    t.tried_from_step = t.step;
    t.tried_from_depth = t.depth;
    if (t.step == 1 && t.depth > 1) {
        if (!shallower_could_keep_up(t)) return false;
        --t.depth;
        return true;
    }
    if (t.step <= t.least_step || (t.step == 2 && !work_fits_a_refresh(t))) return false;
    t.step -= 1;
    if (t.step == 1) t.depth = 1;
    return true;
}

// The window of frames judged together: it closes when full, or at once
// when too many of its frames missed, which takes the frames a rung up. A
// rung on trial is given up at its second miss, and so is a queue that
// could be deeper: that costs a refresh of latency, not of rate.
namespace {
enum class Window { open, closed, grown };
}
static Window judge_in_window(FrameTargets& t, bool missed) {
    t.missed += missed;
    int allowed = t.trying || may_queue_deeper(t) ? 1 : allowed_misses;
    if (++t.judged < judged_frames && t.missed <= allowed) return Window::open;
    bool too_many = t.missed > allowed;
    t.judged = t.missed = 0;
    if (!too_many) return Window::closed;
    // The frames in flight were given their refreshes on the rung left:
    // they say nothing of the new one.
    for (FrameTargets::InFlight& f : t.flight) f.moved = true;
    // A rung on trial that failed goes back to the one it was tried from.
    if (t.trying) {
        t.step = t.tried_from_step;
        t.depth = t.tried_from_depth;
    } else {
        grow(t);
    }
    return Window::grown;
}

// The trial of one rung less, as each window closes: tried after a long
// enough run with no miss; a try that failed at once makes the next wait
// twice as long, one that held a window's frames ends the wait's growth.
static void try_step_less(FrameTargets& t, Window closed) {
    if (closed == Window::grown) {
        if (t.trying) t.try_after = std::min(2 * t.try_after, longest_try_after);
        t.trying = false;
    }
    if (t.clean_run >= t.try_after && try_one_rung_less(t)) {
        t.trying = true;
        t.clean_run = 0;
    } else if (t.trying && t.clean_run >= judged_frames) {
        t.trying = false;
        t.try_after = first_try_after;
    }
}

// A frame judged, as made or missed: by the lead first, else in its window,
// and the trial as a window closes.
static void judge(FrameTargets& t, bool missed) {
    if (lead_grown(t, missed)) return;
    t.clean_run = missed ? 0 : t.clean_run + 1;
    Window window = judge_in_window(t, missed);
    if (window != Window::open) try_step_less(t, window);
}

// How far into its refresh, in refreshes, the completion of the last frame
// is waited for before the frame is taken to have missed it. The word of a
// frame shown at its refresh reaches the program within a millisecond or
// so; taken as a miss while still on its way, it would have the next frame
// leave a refresh with nothing new. A frame whose server work ran past its
// refresh is shown at the next one, and a frame presented meanwhile must
// then be given the one after, or the two share a refresh and one is
// dropped: waiting a third of a refresh or more, frames of 11 ms in the
// program and 9 in the server at 60 a second are dropped so.
constexpr double completion_waited = 0.25;

// The refresh the last frame is shown at, as far as is known now: where it
// was shown, or its target, or, where that has begun and its completion is
// not in, the next refresh, the earliest it can still be shown at.
static std::uint64_t last_shown_by(const FrameTargets& t, const RefreshClock& c, double period, double now) {
    if (t.last_completed) return std::max(t.last_target, t.last_msc);
    if (t.last_target == 0) return 0;
    double heard_by = refresh_start(c, period, t.last_target) + period * completion_waited;
    if (now <= heard_by) return t.last_target;
    return std::max(t.last_target, refresh_at(c, period, now) + 1);
}

static std::uint64_t presented(FrameTargets& t, PresentedFrame frame, std::uint64_t target, bool moved) {
    t.flight[t.next_slot] = {frame.serial, frame.pieces, frame.pieces, target, moved};
    t.next_slot = (t.next_slot + 1) % FrameTargets::flight_slots;
    t.last_target = target;
    t.last_serial = frame.serial;
    t.work = frame.work;
    t.last_completed = false;
    return target;
}

// The soonest refresh for a frame handed over now, counted from the one
// under way: the next, but where frames queue two deep or more and fewer
// are in flight ahead of it than that queue holds, the one after. Such a
// frame starts the queue again (the first at a deeper queue, or the first
// after the queue ran dry): given the next refresh while the server could
// not take it in time, it would be shown with the one behind it and
// dropped, and the queue would run dry again.
static std::uint64_t refreshes_to_queue_again(const FrameTargets& t, const RefreshClock& c) {
    bool queue_dry = frames_in_flight(t) < frames_in_flight_allowed(t, c) - 1;
    return t.step == 1 && t.depth > 1 && queue_dry ? 2 : 1;
}

PresentedFrame presented_frame(std::uint32_t presented_before, std::size_t pieces) {
    return {presented_before + static_cast<std::uint32_t>(pieces), static_cast<int>(pieces)};
}

std::uint64_t next_target(FrameTargets& t, PresentedFrame frame, const RefreshClock& c, double period, double now) {
    if (c.msc == 0) return presented(t, frame, 0, false);
    std::uint64_t earliest = refresh_at(c, period, now) + refreshes_to_queue_again(t, c);
    std::uint64_t after_last = last_shown_by(t, c, period, now);
    std::uint64_t target = after_last == 0 ? earliest : after_last + static_cast<std::uint64_t>(t.step);
    bool moved = target < earliest;
    if (moved) judge(t, true);
    return presented(t, frame, std::max(target, earliest), moved);
}

bool frame_completed(FrameTargets& t, std::uint32_t serial, std::uint64_t msc, bool shown) {
    FrameTargets::InFlight* f = in_flight(t, serial);
    if (!f) return false;
    // The pieces of a frame need not complete in the order they were
    // presented: the frame is in flight until the last of them is in.
    --f->awaited;
    if (serial != f->serial) return false;
    if (serial == t.last_serial) {
        t.last_completed = true;
        t.last_msc = msc;
    }
    // The first frames, for the next refresh whichever it is, are late only
    // when dropped. A frame given a later refresh because the one before
    // was not yet known to be shown is late too: the refreshes between
    // showed nothing new.
    bool late = !shown || (f->target != 0 && msc > f->target);
    if (shown) {
        std::uint64_t step = static_cast<std::uint64_t>(t.step);
        if (t.shown_msc != 0 && msc > t.shown_msc + step) late = true;
        t.shown_msc = std::max(t.shown_msc, msc);
    }
    // A frame moved is judged when it was moved.
    if (!f->moved) judge(t, late);
    return true;
}

int frames_in_flight(const FrameTargets& t) {
    return static_cast<int>(std::count_if(std::begin(t.flight), std::end(t.flight),
                                          [](const FrameTargets::InFlight& f) { return f.awaited > 0; }));
}

void forget_frames_in_flight(FrameTargets& t) {
    for (FrameTargets::InFlight& f : t.flight) f = {};
}

bool learn_from_completion(RefreshClock& c, FrameTargets& t, FrameMeter& meter, const Completion& done,
                           double guessed_hz, int max_fps) {
    // Another client's present on the window, or one on the window drawn
    // in before, says nothing of this one's frames.
    if (!in_flight(t, done.serial)) return false;
    hear_refresh(c, done.msc, done.ust);
    set_least_step(t, refresh_period(c, guessed_hz), max_fps, rate_doubt(c));
    // The server's part at the refresh, as the program sees it: the word
    // of a frame shown comes once the server has copied it.
    if (done.shown && done.heard > done.ust) t.word_delay = work_after_frame(t.word_delay, done.heard - done.ust);
    if (!frame_completed(t, done.serial, done.msc, done.shown)) return false;
    meter.refreshes = t.step;
    return done.shown;
}

double compose_due(const FrameTargets& t, const RefreshClock& c, double period, double work, double now) {
    if (c.msc == 0 || targets_overlap(t)) return now;
    std::uint64_t after_last = last_shown_by(t, c, period, now);
    if (after_last == 0) return now;
    std::uint64_t target = after_last + static_cast<std::uint64_t>(t.step);
    double lead = std::max(t.lead * period, work + period / 2);
    return std::max(now, refresh_start(c, period, target) - lead);
}

double work_after_frame(double work, double took) { return std::max(took, work * 7 / 8 + took / 8); }

// Under a cap one frame is in flight, so that the frame shown is a fresh
// one; a step grown because frames could not keep up wants the program and
// the server at work side by side, as at every refresh.
bool targets_overlap(const FrameTargets& t) { return t.step <= 1 || t.step > t.least_step; }

int frames_in_flight_allowed(const FrameTargets& t, const RefreshClock& c) {
    if (!targets_overlap(t) || c.msc == 0) return 1;
    return t.step == 1 ? t.depth : 2;
}

int busy_pixmaps_allowed(const FrameTargets& t, const RefreshClock& c) {
    int frames = frames_in_flight_allowed(t, c);
    return targets_overlap(t) && c.msc > 0 ? std::max(frames, 2) : frames;
}

bool frame_may_begin(const FrameTargets& t, const RefreshClock& c, std::size_t busy_pixmaps) {
    return frames_in_flight(t) < frames_in_flight_allowed(t, c) &&
           busy_pixmaps < static_cast<std::size_t>(busy_pixmaps_allowed(t, c));
}

bool waits_for_word(const FrameTargets& t, const RefreshClock& c, std::size_t busy_pixmaps) {
    return !frame_may_begin(t, c, busy_pixmaps);
}
