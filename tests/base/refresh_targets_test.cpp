// Frames presented at a refresh: the display's clock read from the
// completions, and each frame's refresh. The tables play a server's clock
// against the program's loop: frames that take their time in the program
// and in the server, a frame that comes late once, a cap, and clocks whose
// rate is not the one guessed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <vector>

#include "base/refresh_targets.h"

namespace {

// What a run of the loop against the played server showed.
struct Played {
    int shown = 0, skipped = 0;
    std::vector<std::uint64_t> shown_at;  // the refresh of each frame shown
    int final_step = 0, final_depth = 0;
    // How many refreshes after its work began each frame shown over the
    // last half of the run was shown, at most and on average.
    double most_latency = 0, mean_latency = 0;
    // The gaps between frames shown over the last half of the run, and how
    // many of them were of the final step.
    int gaps = 0, even_gaps = 0;
    std::uint64_t most_gap = 0;
};

struct Loop {
    double hz = 60;          // the server's clock
    double guessed_hz = 60;  // the monitor's mode, before the clock has said
    int max_fps = 0;
    double compose = 0.002;  // the program's part of a frame, seconds
    double server = 0.002;   // the server's part, after the frame is handed over
    double seconds = 20;
    // One frame whose program part takes this much longer; -1: none.
    int slow_frame = -1;
    double slow_by = 0;
    // A server that tells a completion only once it has done the work it
    // was at when the refresh came, as a server with one thread does.
    bool busy_server_tells_late = false;
    // How many frames from slow_frame on are slower so: the frames turned
    // slow for good, as after the window has grown.
    int slow_frames = 1;
    // The server's part at the refresh: the frame shown is copied to the
    // window from its refresh on (or once the server is free), and its
    // word told when the copy is done; 0: none.
    double copy_at_refresh = 0;
    // A server that shows at a refresh no frame that reached it later than
    // this far (in refreshes) into the refresh before; 0: any ready.
    double shown_if_in_by = 0;
    // Each frame's program part begins with a round trip, answered once
    // the server is done with what it was at (the cell read back).
    bool compose_waits_for_server = false;
    // The moments told late by up to this much, at random: a server that
    // times its refreshes by a timer under load.
    double told_late_by = 0;
    // Every so many frames one is slow_by slower in the program; 0: none.
    int slow_every = 0;
};

// The played server: at each refresh it shows the newest frame handed over
// for it or before it whose work it has done; the older ones are skipped.
// Each completion reaches the program a little after its refresh, and with
// it the word that the frame's pixmap is idle again.
struct PlayedServer {
    struct Queued {
        std::uint32_t serial;
        std::uint64_t target;
        double ready;
        double arrived;  // when the server took the request
    };
    struct Heard {
        double at;
        Completion completion;
    };
    explicit PlayedServer(const Loop& l) : loop(l) {}
    const Loop& loop;
    const double period = 1.0 / loop.hz, delivery = 0.0002;
    std::deque<Queued> queued;
    std::deque<Heard> heard;
    double free_at = 0;  // when the server is done with the frames handed over
    std::uint64_t msc = 0;
    std::uint32_t late_seed = 1;

    void refreshes_until(double now) {
        for (auto due = static_cast<std::uint64_t>(std::floor(now / period)) + 1; msc < due;) refresh(++msc);
    }
    void refresh(std::uint64_t at) {
        double ust = static_cast<double>(at - 1) * period;
        double in_by = loop.shown_if_in_by > 0 ? ust - period + loop.shown_if_in_by * period : ust;
        auto ready = [&](const Queued& q) {
            return q.ready <= ust && q.arrived <= in_by && (q.target == 0 || q.target <= at);
        };
        auto newest = std::find_if(queued.rbegin(), queued.rend(), ready);
        if (newest == queued.rend()) return;
        std::uint32_t shown = newest->serial;
        double told = ust + delivery;
        if (loop.busy_server_tells_late && free_at > ust) told = std::max(told, free_at);
        if (loop.copy_at_refresh > 0) {
            free_at = std::max(free_at, ust) + loop.copy_at_refresh;
            told = free_at + delivery;
        }
        double ust_told = ust + told_late();
        for (; !queued.empty() && queued.front().serial <= shown; queued.pop_front())
            heard.push_back({told, {queued.front().serial, at, ust_told, queued.front().serial == shown, told}});
    }
    double told_late() {
        late_seed = late_seed * 1103515245u + 12345u;
        return loop.told_late_by * static_cast<double>((late_seed >> 16) % 1000) / 1000.0;
    }
    void take(std::uint32_t serial, std::uint64_t target, double now) {
        double arrived = std::max(free_at, now);
        free_at = arrived + loop.server;
        queued.push_back({serial, target, free_at, arrived});
    }
    // A pixmap handed over is busy until its completion is heard.
    std::size_t busy_pixmaps() const { return queued.size() + heard.size(); }
};

// How far the frames shown over the last half of the run kept the step.
void count_gaps(Played& played, int step) {
    played.final_step = step;
    for (std::size_t k = played.shown_at.size() / 2 + 1; k < played.shown_at.size(); ++k) {
        std::uint64_t gap = played.shown_at[k] - played.shown_at[k - 1];
        ++played.gaps;
        played.even_gaps += gap == static_cast<std::uint64_t>(step);
        played.most_gap = std::max(played.most_gap, gap);
    }
}

// The latency of the frames shown over the last half of the run.
void count_latency(Played& played, const std::vector<double>& latencies) {
    double sum = 0;
    std::size_t counted = 0;
    for (std::size_t k = latencies.size() / 2; k < latencies.size(); ++k, ++counted) {
        played.most_latency = std::max(played.most_latency, latencies[k]);
        sum += latencies[k];
    }
    played.mean_latency = counted > 0 ? sum / static_cast<double>(counted) : 0;
}

// The program's loop against the played server, in steps of 50 us: the
// completions heard first, then a frame handed over or begun, each by the
// program's own rules, called as the refresh's showing calls them. After a
// frame is handed over the loop may wait for the server's word, which only
// a completion then brings.
Played play(const Loop& loop) {
    PlayedServer server(loop);
    RefreshClock clock;
    FrameTargets targets;
    FrameMeter meter;
    double work = 0, began = 0, composing_until = -1;
    std::uint32_t serial = 0;
    int frames = 0;
    bool waiting_for_word = false;
    std::vector<double> began_at{0}, latencies;  // each frame's by its serial; the frames shown's
    Played played;
    set_least_step(targets, refresh_period(clock, loop.guessed_hz), loop.max_fps);
    for (double now = 0; now < loop.seconds; now += 0.00005) {
        server.refreshes_until(now);
        for (; !server.heard.empty() && server.heard.front().at <= now; server.heard.pop_front()) {
            const Completion& done = server.heard.front().completion;
            learn_from_completion(clock, targets, meter, done, loop.guessed_hz, loop.max_fps);
            waiting_for_word = false;
            ++(done.shown ? played.shown : played.skipped);
            if (!done.shown) continue;
            played.shown_at.push_back(done.msc);
            double shown_ust = static_cast<double>(done.msc - 1) * server.period;
            latencies.push_back((shown_ust - began_at[done.serial]) / server.period);
        }
        double p = refresh_period(clock, loop.guessed_hz);
        if (composing_until >= 0) {
            if (now < composing_until) continue;
            composing_until = -1;
            work = work_after_frame(work, now - began);
            PresentedFrame frame = presented_frame(serial, 1);
            frame.work = work;
            serial = frame.serial;
            began_at.push_back(began);
            server.take(serial, next_target(targets, frame, clock, p, now), now);
            waiting_for_word = waits_for_word(targets, clock, server.busy_pixmaps());
            continue;
        }
        if (waiting_for_word || !frame_may_begin(targets, clock, server.busy_pixmaps())) continue;
        if (compose_due(targets, clock, p, work, now) > now) continue;
        began = now;
        bool slow = (loop.slow_frame >= 0 && frames >= loop.slow_frame && frames < loop.slow_frame + loop.slow_frames) ||
                    (loop.slow_every > 0 && frames % loop.slow_every == 0);
        double answered = loop.compose_waits_for_server ? std::max(now, server.free_at) : now;
        composing_until = answered + loop.compose + (slow ? loop.slow_by : 0);
        ++frames;
    }
    count_gaps(played, targets.step);
    played.final_depth = targets.depth;
    count_latency(played, latencies);
    return played;
}

}  // namespace

TEST(RefreshClock, ThePeriodComesFromTheCompletionsNotTheGuess) {
    struct Case {
        const char* name;
        double hz;
        double guessed_hz;
    };
    const Case cases[] = {
        {"the guess right", 60, 60},
        {"a mode of 75 on a clock of 60", 60, 75},
        {"59.94", 59.94, 60},
        {"144 guessed as 60", 144, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RefreshClock clock;
        EXPECT_DOUBLE_EQ(refresh_period(clock, c.guessed_hz), 1 / c.guessed_hz) << "the guess before any";
        // Completions at every other refresh, heard with the moment each began.
        for (std::uint64_t msc = 1000; msc < 1040; msc += 2) hear_refresh(clock, msc, 5.0 + static_cast<double>(msc - 1000) / c.hz);
        EXPECT_NEAR(refresh_period(clock, c.guessed_hz), 1 / c.hz, 1e-9);
        EXPECT_EQ(refresh_at(clock, 1 / c.hz, 5.0 + 40.5 / c.hz), 1040u);
        EXPECT_NEAR(refresh_start(clock, 1 / c.hz, 1041), 5.0 + 41 / c.hz, 1e-9);
    }
}

TEST(RefreshClock, ACounterThatJumpsOrGoesBackStartsTheMeasureAgain) {
    RefreshClock clock;
    for (std::uint64_t msc = 1; msc <= 20; ++msc) hear_refresh(clock, msc, static_cast<double>(msc) / 60.0);
    ASSERT_NEAR(clock.period, 1 / 60.0, 1e-9);
    // Another monitor's counter, far behind, at 75 a second.
    for (std::uint64_t msc = 3; msc <= 12; ++msc) hear_refresh(clock, msc, 1.0 + static_cast<double>(msc) / 75.0);
    EXPECT_NEAR(clock.period, 1 / 75.0, 1e-9);
    // A jump of a thousand refreshes in a moment is no period of 1 ms.
    hear_refresh(clock, 1012, 1.0 + 13 / 75.0);
    EXPECT_NEAR(clock.period, 1 / 75.0, 1e-9);
}

TEST(FrameTargets, TheStepCountsRefreshesOfTheClockUnderACap) {
    struct Case {
        double hz;
        int max_fps, step;
    };
    const Case cases[] = {
        {60, 0, 1}, {60, 30, 2}, {75, 30, 3}, {60.03, 30, 2}, {59.94, 30, 2}, {144, 60, 3}, {60, 1000, 1},
    };
    for (const Case& c : cases) {
        FrameTargets t;
        set_least_step(t, 1 / c.hz, c.max_fps);
        EXPECT_EQ(t.step, c.step) << c.hz << " Hz, cap " << c.max_fps;
    }
}

// Frames that the program and the server can make at every refresh, or at
// every k-th, come evenly, and none composed is dropped once the clock is
// known; where the two take longer than a refresh together, the program
// composes the next while the server works on this one.
TEST(FrameTargets, FramesComeAtAnEvenStepAndNoneIsSkipped) {
    struct Case {
        const char* name;
        Loop loop;
        int step;
        double least_shown_per_second;
    };
    const Case cases[] = {
        {"quick frames at 60", {60, 60, 0, 0.002, 0.002}, 1, 59},
        {"4K: longer than a refresh, program and server together", {60, 60, 0, 0.011, 0.009}, 1, 59},
        {"the program's part longer than a refresh", {60, 60, 0, 0.021, 0.003}, 2, 29.5},
        {"the server's part longer than a refresh", {60, 60, 0, 0.004, 0.020}, 2, 29.5},
        {"a cap of 30 at 60, frames of 22 ms", {60, 60, 30, 0.012, 0.010}, 2, 29.5},
        {"a cap of 30 at 60, frames of 30 ms", {60, 60, 30, 0.015, 0.015}, 2, 29.5},
        {"a cap of 30 on a clock of 75", {75, 75, 30, 0.004, 0.004}, 3, 24.5},
        {"a cap of 30 on a clock of 60 that the mode calls 75", {60, 75, 30, 0.004, 0.004}, 2, 29.5},
        {"frames slower than two refreshes", {60, 60, 0, 0.040, 0.005}, 3, 19.5},
        {"8K: program and server each longer than a refresh", {60, 60, 0, 0.026, 0.025}, 2, 28},
        {"a large cell, the server still at work when the refresh comes",
         {60, 60, 0, 0.004, 0.012, 20, -1, 0, true},
         1,
         59},
        {"a larger cell, the server still at work when the refresh comes: frames queued deeper",
         {60, 60, 0, 0.010, 0.014, 20, -1, 0, true},
         1,
         59},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Played played = play(c.loop);
        EXPECT_EQ(played.final_step, c.step);
        // The step below is tried now and then, and given up at the first
        // frames that miss.
        EXPECT_GE(played.even_gaps, played.gaps * 97 / 100) << "an even step over the last half";
        EXPECT_GE(played.shown / c.loop.seconds, c.least_shown_per_second);
        EXPECT_LE(played.skipped, 2) << "composed frames dropped, at most while the clock and step are found";
    }
}

// A server whose part of each frame is at the refresh (the frame copied to
// the window then, its word told once the copy is done), and one that shows
// no frame reaching it later than halfway into the refresh before: where
// the two parts do not fit in a refresh, the next frame is composed while
// the server shows this one and handed over well before its refresh, queued
// two deep or three; where everything fits, each frame is begun once the
// last is shown and shown at the next refresh, as quick as before. Under a
// cap on a clock whose moments are told a few milliseconds late, every
// frame stays the cap's two refreshes.
TEST(FrameTargets, FramesQueueAheadOnlyWhereTheServerAndTheProgramDoNotFitARefresh) {
    struct Case {
        const char* name;
        Loop loop;
        int step, depth;
        double least_shown_per_second;
        double most_mean_latency;  // refreshes from a frame's work begun to its refresh
    };
    const Case cases[] = {
        {"8K: a copy of 13 ms at the refresh, 6.5 in the program after a round trip",
         {.compose = 0.0065, .server = 0.0005, .copy_at_refresh = 0.013, .compose_waits_for_server = true},
         1, 2, 58.5, 3},
        {"5K: a copy of 6 ms, 3.5 in the program, nothing shown that comes after half a refresh",
         {.compose = 0.0035, .server = 0.0005, .copy_at_refresh = 0.006, .shown_if_in_by = 0.5,
          .compose_waits_for_server = true},
         1, 2, 58.5, 2},
        {"8K, nothing shown that comes after half a refresh",
         {.compose = 0.0065, .server = 0.0005, .copy_at_refresh = 0.013, .shown_if_in_by = 0.5,
          .compose_waits_for_server = true},
         1, 3, 58.5, 3},
        {"5K: one frame in eight 2 ms slower, past half a refresh",
         {.compose = 0.0025, .server = 0.0005, .slow_by = 0.002, .copy_at_refresh = 0.0045, .shown_if_in_by = 0.5,
          .compose_waits_for_server = true, .slow_every = 8},
         1, 2, 59.5, 2},
        {"1080p: everything in a fraction of a refresh",
         {.compose = 0.002, .server = 0.0005, .copy_at_refresh = 0.001, .shown_if_in_by = 0.5,
          .compose_waits_for_server = true},
         1, 1, 59.5, 1},
        {"4K: a copy of 3.3 ms, 3 in the program",
         {.compose = 0.003, .server = 0.0005, .copy_at_refresh = 0.0033, .shown_if_in_by = 0.5,
          .compose_waits_for_server = true},
         1, 1, 59.5, 1},
        {"a cap of 30, moments told up to 3 ms late",
         {.max_fps = 30, .compose = 0.004, .server = 0.001, .told_late_by = 0.003}, 2, 1, 29.9, 2},
        {"a cap of 30 at 4K, moments told up to 3 ms late, nothing shown that comes after half a refresh",
         {.max_fps = 30, .compose = 0.015, .server = 0.0005, .copy_at_refresh = 0.0033, .shown_if_in_by = 0.5,
          .compose_waits_for_server = true, .told_late_by = 0.003},
         2, 1, 29.9, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Played played = play(c.loop);
        EXPECT_EQ(played.final_step, c.step);
        EXPECT_EQ(played.final_depth, c.depth);
        EXPECT_EQ(played.even_gaps, played.gaps) << "every frame the step over the last half";
        EXPECT_GE(played.shown / c.loop.seconds, c.least_shown_per_second);
        EXPECT_LE(played.skipped, 3) << "composed frames dropped, at most while the clock and the depth are found";
        EXPECT_LE(played.mean_latency, c.most_mean_latency);
    }
}

// One frame that comes late takes the next refresh free, and the frames
// queued behind it follow: none of them is dropped, and the step goes back
// to every refresh.
TEST(FrameTargets, ALateFrameTakesTheNextFreeRefreshAndTheOthersFollow) {
    Loop loop{60, 60, 0, 0.008, 0.006};
    loop.slow_frame = 200;
    loop.slow_by = 0.030;
    Played played = play(loop);
    EXPECT_LE(played.skipped, 0);
    EXPECT_EQ(played.final_step, 1);
    EXPECT_EQ(played.most_gap, 1u);
}

// Under a cap, frames that turn slow for good (the window grown) are begun
// early enough from the second on: the first slow frame's time is the
// work the next is begun for, not an eighth of it.
TEST(FrameTargets, FramesTurnedSlowUnderACapMissOnlyTheFirst) {
    Loop loop{60, 60, 20, 0.004, 0.004};
    loop.slow_frame = 100;
    loop.slow_frames = 1000;
    loop.slow_by = 0.041;  // 45 ms of a step of 50
    Played played = play(loop);
    ASSERT_EQ(played.final_step, 3);
    ASSERT_GT(played.shown_at.size(), 150u);
    int late = 0;
    for (std::size_t k = 50; k < played.shown_at.size(); ++k) late += played.shown_at[k] - played.shown_at[k - 1] > 3;
    EXPECT_EQ(late, 1) << "frames late after they turned slow";
}

// A frame given a later refresh because the one before it was not yet
// known to be shown when it was presented makes its own refresh, yet the
// refresh between showed nothing new: such frames count as late, and where
// they keep coming the step grows, so that frames come evenly.
TEST(FrameTargets, FramesWithARefreshBetweenThemAreLate) {
    const double period = 1 / 60.0;
    RefreshClock clock;
    for (std::uint64_t msc = 1; msc <= 8; ++msc) hear_refresh(clock, msc, static_cast<double>(msc) * period);
    FrameTargets t;
    set_least_step(t, period, 0);
    std::uint32_t serial = 1;
    std::uint64_t target = next_target(t, {serial, 1}, clock, period, refresh_start(clock, period, 9) - period / 2);
    for (int frame = 0; frame < 40 && t.step == 1; ++frame) {
        // The completion of the frame before is not in a while after its refresh.
        double now = refresh_start(clock, period, target) + period * 0.3;
        std::uint64_t next = next_target(t, {serial + 1, 1}, clock, period, now);
        ASSERT_EQ(next, target + 2);
        hear_refresh(clock, target, refresh_start(clock, period, target));
        frame_completed(t, serial, target, true);
        ++serial;
        target = next;
    }
    EXPECT_EQ(t.step, 2);
}

// A frame handed over in pieces (one per monitor showing the same picture)
// counts when its last piece is shown, whichever order the completions
// come in, and stays in flight until all its pieces are in. A completion of
// no frame in flight (another client's present on the window) teaches
// nothing, not even the clock.
TEST(FrameTargets, AFrameInPiecesCountsAtItsLastPieceAndFliesUntilAllAreIn) {
    struct Heard {
        int piece;  // 1 the first; 0 the piece presented before the frame, no longer in flight
        bool counted;
        int in_flight;
    };
    struct Case {
        const char* what;
        int pieces;
        std::vector<Heard> heard;
    };
    const Case cases[] = {
        {"one piece", 1, {{1, true, 0}}},
        {"two in order", 2, {{1, false, 1}, {2, true, 0}}},
        {"two, the last first", 2, {{2, true, 1}, {1, false, 0}}},
        {"three, the middle last", 3, {{1, false, 1}, {3, true, 1}, {2, false, 0}}},
        {"one of no frame in flight, then two", 2, {{0, false, 1}, {1, false, 1}, {2, true, 0}}},
    };
    const double period = 1 / 60.0;
    const std::uint32_t presented_before = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RefreshClock clock;
        for (std::uint64_t msc = 1; msc <= 8; ++msc) hear_refresh(clock, msc, static_cast<double>(msc) * period);
        FrameTargets targets;
        set_least_step(targets, period, 0);
        FrameMeter meter;
        PresentedFrame frame = presented_frame(presented_before, static_cast<std::size_t>(c.pieces));
        std::uint64_t target = next_target(targets, frame, clock, period, refresh_start(clock, period, 9) - period / 2);
        ASSERT_EQ(frames_in_flight(targets), 1);
        for (const Heard& h : c.heard) {
            // A stray completion says a refresh far off, which the clock must not take.
            std::uint64_t msc = h.piece == 0 ? target + 100 : target;
            std::uint64_t clock_before = clock.msc;
            std::uint32_t serial = presented_before + static_cast<std::uint32_t>(h.piece);
            Completion done{serial, msc, refresh_start(clock, period, msc), true};
            EXPECT_EQ(learn_from_completion(clock, targets, meter, done, 60, 0), h.counted) << "piece " << h.piece;
            EXPECT_EQ(frames_in_flight(targets), h.in_flight) << "after piece " << h.piece;
            if (h.piece == 0) {
                EXPECT_EQ(clock.msc, clock_before) << "the clock taken from a stray completion";
            }
        }
    }
}

// One frame in flight under a cap, so that the frame shown is a fresh one,
// and before the first completion has said where the clock stands; as many
// as the queue is deep at every refresh, and two at a step grown past the
// cap's. At every refresh the pixmap of the frame just shown may still be
// busy while the next is begun in another.
TEST(FrameTargets, FramesInFlightOnlyWhereFramesOverlapOnAKnownClock) {
    struct Case {
        const char* what;
        int max_fps;
        int grown;   // refreshes the step has grown by, frames having kept missing
        int depth;   // of the queue at every refresh
        bool heard;  // a completion has come
        int allowed, busy_allowed;
    };
    const Case cases[] = {
        {"every refresh, the clock known", 0, 0, 1, true, 1, 2},
        {"every refresh, queued one deeper", 0, 0, 2, true, 2, 2},
        {"every refresh, queued deepest", 0, 0, 3, true, 3, 3},
        {"every refresh, before the first completion", 0, 0, 3, false, 1, 1},
        {"a cap of 30 at 60", 30, 0, 1, true, 1, 1},
        {"a cap of 30 at 60, before the first completion", 30, 0, 1, false, 1, 1},
        {"a cap of 20 at 60", 20, 0, 1, true, 1, 1},
        {"a cap's step grown past the cap's", 30, 1, 1, true, 2, 2},
        {"a step grown at every refresh", 0, 1, 1, true, 2, 2},
        {"a step grown from frames queued deepest", 0, 1, 3, true, 2, 2},
    };
    for (const Case& c : cases) {
        FrameTargets targets;
        set_least_step(targets, 1 / 60.0, c.max_fps);
        targets.step += c.grown;
        targets.depth = c.depth;
        RefreshClock clock;
        if (c.heard) hear_refresh(clock, 1000, 5.0);
        EXPECT_EQ(frames_in_flight_allowed(targets, clock), c.allowed) << c.what;
        EXPECT_EQ(busy_pixmaps_allowed(targets, clock), c.busy_allowed) << c.what;
    }
}

// A clock whose moments are told a millisecond early or late, as a server
// timing its refreshes by a timer under load tells them: the mode's rate,
// right here, stands until the refreshes measured are enough to say better.
TEST(RefreshClock, AFewRefreshesDoNotOutweighTheGuess) {
    const double hz = 60, jitter = 0.001;
    RefreshClock clock;
    for (std::uint64_t n = 0; n < 600; ++n) {
        double told = 5.0 + static_cast<double>(n) / hz + (n % 2 ? jitter : -jitter);
        hear_refresh(clock, 1000 + n, told);
        ASSERT_NEAR(refresh_period(clock, hz), 1 / hz, jitter / 2) << "after " << n + 1 << " completions";
    }
}

// Moments told up to 3 ms late at random, as a server timing its refreshes
// by a timer under load tells them: once the first measure is long, the
// period stays within a few thousandths of the clock's whenever the measure is
// taken up afresh: it never stands on a few refreshes again.
TEST(RefreshClock, AMeasureTakenUpAfreshStaysLong) {
    const double hz = 60;
    RefreshClock clock;
    std::uint32_t seed = 7;
    for (std::uint64_t n = 0; n < 3000; ++n) {
        seed = seed * 1103515245u + 12345u;
        double late = 0.003 * static_cast<double>((seed >> 16) % 1000) / 1000.0;
        hear_refresh(clock, 1000 + n, 5.0 + static_cast<double>(n) / hz + late);
        if (n < 240) continue;
        ASSERT_NEAR(refresh_period(clock, hz) * hz, 1.0, 4e-3) << "after " << n + 1 << " completions";
    }
}

// A mode changed on the same counter, so that no jump says so: the period
// is the new rate's within seconds, not an average over the whole run.
TEST(RefreshClock, ARateChangedOnTheSameCounterIsFollowed) {
    struct Case {
        double hz_before, hz_after;
    };
    const Case cases[] = {{60, 75}, {75, 60}, {60, 59.94}, {144, 120}};
    for (const Case& c : cases) {
        RefreshClock clock;
        std::uint64_t msc = 1;
        double ust = 5.0;
        auto run = [&](double hz, double seconds) {
            for (double s = 0; s < seconds; s += 1 / hz) hear_refresh(clock, ++msc, ust += 1 / hz);
        };
        run(c.hz_before, 30);
        ASSERT_NEAR(refresh_period(clock, 60), 1 / c.hz_before, 1e-9);
        run(c.hz_after, 10);
        EXPECT_NEAR(refresh_period(clock, 60), 1 / c.hz_after, 1e-9) << c.hz_before << " Hz, then " << c.hz_after;
    }
}

namespace {

// Frames presented one at a time on a known clock, each the moment the
// last was heard shown, and each shown at its refresh or one refresh late.
struct Frames {
    double period;
    int max_fps;
    RefreshClock clock;
    FrameTargets targets;
    std::uint32_t serial = 0;
    double ust = 5.0;

    Frames(double hz, int cap) : period(1 / hz), max_fps(cap) {
        for (std::uint64_t msc = 1000; msc < 1008; ++msc) heard(msc);
        set_least_step(targets, period, max_fps);
    }
    void heard(std::uint64_t msc) {
        if (clock.msc != 0) ust += static_cast<double>(msc - clock.msc) * period;
        hear_refresh(clock, msc, ust);
    }
    double now() const { return refresh_start(clock, period, clock.msc); }
    void frame(bool made) {
        std::uint64_t target = next_target(targets, {++serial, 1}, clock, period, now());
        std::uint64_t msc = made ? target : target + 1;
        heard(msc);
        frame_completed(targets, serial, msc, true);
    }
    // How many refreshes before its refresh the next frame is begun, its
    // work taking so many refreshes.
    double begun_before(double work) const {
        double due = compose_due(targets, clock, period, work * period, now());
        return (refresh_start(clock, period, clock.msc + static_cast<std::uint64_t>(targets.step)) - due) / period;
    }
    // Frames that all make their refresh until the step comes down.
    int frames_until_step_tried() {
        int step = targets.step, frames = 0;
        for (; targets.step == step && frames < 10000; ++frames) frame(true);
        return frames;
    }
    // Frames that miss one in two until the step grows.
    void miss_until_step_grows() {
        int step = targets.step;
        for (int n = 0; targets.step == step && n < 1000; ++n) frame(n % 2 == 0);
    }
};

}  // namespace

// Under a cap, one frame in flight: each frame that comes late has the
// next begun half a refresh earlier, up to as soon as the last is shown,
// and never later than its own work needs; a step set anew, the clock
// having proved another rate, starts afresh.
TEST(FrameTargets, AFrameIsBegunAsLongBeforeItsRefreshAsLateFramesAndItsWorkSay) {
    struct Case {
        const char* what;
        double hz;
        int max_fps, late_frames;
        double work;      // refreshes
        double found_hz;  // the clock then found to run at; 0: as it was
        double begun_before;
    };
    const Case cases[] = {
        {"frames on time", 60, 20, 0, 0.1, 0, 1.5},
        {"one frame late", 60, 20, 1, 0.1, 0, 2},
        {"two frames late", 60, 20, 2, 0.1, 0, 2.5},
        {"three frames late: as soon as the last is shown", 60, 20, 3, 0.1, 0, 3},
        {"four frames late: still no sooner", 60, 20, 4, 0.1, 0, 3},
        {"work of two refreshes", 60, 20, 0, 2, 0, 2.5},
        {"work of two refreshes, one frame late", 60, 20, 1, 2, 0, 2.5},
        {"a cap of 30 at 75, frames late, the clock then found at 60", 75, 30, 3, 0.1, 60, 1.5},
    };
    for (const Case& c : cases) {
        Frames f(c.hz, c.max_fps);
        f.frame(true);
        for (int k = 0; k < c.late_frames; ++k) f.frame(false);
        if (c.found_hz > 0) {
            f.period = 1 / c.found_hz;
            set_least_step(f.targets, f.period, c.max_fps);
            f.frame(true);
        }
        EXPECT_NEAR(f.begun_before(c.work), c.begun_before, 1e-6) << c.what;
    }
}

// A step on trial that holds makes the next trial, once frames have missed
// again, come as soon as the first did: only trials that fail in a row
// wait longer each time.
TEST(FrameTargets, ATrialThatHoldsEndsTheBackOff) {
    Frames f(60, 0);
    f.miss_until_step_grows();
    ASSERT_EQ(f.targets.step, 2);
    int first_wait = f.frames_until_step_tried();
    f.miss_until_step_grows();  // the trial fails
    ASSERT_EQ(f.targets.step, 2);
    int wait_after_failure = f.frames_until_step_tried();
    EXPECT_GT(wait_after_failure, first_wait);
    for (int k = 0; k < 100; ++k) f.frame(true);  // the trial holds
    ASSERT_EQ(f.targets.step, 1);
    f.miss_until_step_grows();
    ASSERT_EQ(f.targets.step, 2);
    EXPECT_EQ(f.frames_until_step_tried(), first_wait);
}
