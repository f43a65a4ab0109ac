// The frame loop on a front end that only writes down what it is asked:
// the loop's own decisions (when a frame starts, what is composed, when
// the step leaves the front end's loop, the keys, the way out), with no
// display at all, as any front end would see them.
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "app/frames.h"
#include "app/keys.h"
#include "app/lifecycle.h"
#include "support/command_line.h"

namespace {

class WrittenDownFront final : public FrontEnd {
public:
    void open(int&, char**, GivenOptions&) override {}
    std::vector<std::string> compose_words() const override { return {"auto"}; }
    double dpi() const override { return 0; }
    void start(const Settings&, int&, char**, const LoopHooks& loop_hooks, void (*)(const char*, void*),
               void*) override {
        hooks = loop_hooks;
    }
    void elements_made(const Elements&) override {}
    void show_window() override {}
    void watch_readable(int, void (*)(void*), void*) override {}
    void step_when_idle(bool (*)(void*), void*) override { ++idle_steps; }
    void run() override {}
    Visibility visibility() const override { return seen; }
    bool allows_frame(double) override { return allows; }
    double frame_due(double now, double) override { return now; }
    void compose(const Elements&, int angle, NextCell next) override {
        // A composer that draws the next cell ahead takes the picture on
        // itself, within the frame.
        angles.push_back(angle);
        if (draws_ahead && next.advance) next.advance(next.data);
        say("compose");
    }
    void show(double) override { say("show"); }
    bool waits_for_display() const override { return waits; }
    void finish() override { say("finish"); }
    void last_frame(const Elements&, int) override { say("last_frame"); }
    void close_frames() override { say("close_frames"); }
    void after_last_moment() override { say("after_last_moment"); }
    void release() override { say("release"); }
    void wait_until_shown() override {}

    // What the loop asked, in order; the death tests' children say it on
    // standard error too, where the parent reads it.
    void say(const char* what) {
        asked += std::string(asked.empty() ? "" : " ") + what;
        if (speaks) std::fprintf(stderr, "%s\n", what);
    }
    LoopHooks hooks;
    Visibility seen{false, true, false};
    bool allows = true, waits = false, draws_ahead = false, speaks = false;
    std::vector<int> angles;
    std::string asked;
    int idle_steps = 0;
};

// What the tests start lives to the end, as the program's record does,
// and stays reachable from here: made once and never destroyed, so that
// nothing is freed by the exit's destructors under a program still using
// it, and the leak check finds it all.
struct Started {
    std::deque<WrittenDownFront> fronts;
    std::deque<CommandLine> lines;
    std::vector<Program*> programs;
};
Started& made = *new Started;

WrittenDownFront& new_front() { return made.fronts.emplace_back(); }

// Started as main starts it, with the seed fixed and no animation file;
// the loop counts as started without the signals' handlers, which belong
// to the test program.
Program& started(WrittenDownFront& front, std::vector<std::string> args = {}) {
    args.insert(args.end(), {"-seed", "7"});
    CommandLine& line = made.lines.emplace_back(args);
    Program& p = start_up(front, line.argc, line.argv(), {1, false, nullptr});
    made.programs.push_back(&p);
    p.loop.started = true;
    return p;
}

TEST(FrameLoop, AFrameSeenIsComposedAndShownAndThePictureTurnsOncePerFrame) {
    std::vector<int> turned[2];
    for (bool ahead : {false, true}) {
        SCOPED_TRACE(ahead ? "the composer advances the picture ahead" : "the loop advances it");
        WrittenDownFront& front = new_front();
        front.draws_ahead = ahead;
        Program& p = started(front);
        for (int k = 0; k < 3; ++k) EXPECT_FALSE(frame_step(&p)) << "frames back to back stay on the loop";
        EXPECT_EQ(front.asked, "compose show compose show compose show");
        EXPECT_EQ(p.loop.frames, 3);
        turned[ahead] = front.angles;
    }
    EXPECT_NE(turned[0][0], turned[0][1]);
    EXPECT_EQ(turned[0], turned[1]) << "a picture advanced ahead is not advanced again";
}

TEST(FrameLoop, NoFrameStartsWhileNobodySeesItOrTheFrontEndHoldsIt) {
    struct Case {
        const char* name;
        Visibility seen;
        bool allows;
        const char* second;  // what the second step asks
        bool leaves;         // the second step leaves the loop
    };
    const Case cases[] = {
        {"unmapped", {false, false, false}, true, "finish", true},
        {"fully covered", {false, true, true}, true, "finish", true},
        {"the root, never paused", {true, false, true}, true, "compose show", false},
        {"the frames on their way hold the next", {false, true, false}, false, "finish", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WrittenDownFront& front = new_front();
        Program& p = started(front);
        frame_step(&p);
        front.asked.clear();
        front.seen = c.seen;
        front.allows = c.allows;
        EXPECT_EQ(frame_step(&p), c.leaves);
        EXPECT_EQ(front.asked, c.second);
    }
}

TEST(FrameLoop, AFrameThatWaitsForTheDisplayLeavesTheLoopUntilFramesAreWanted) {
    WrittenDownFront& front = new_front();
    front.waits = true;
    Program& p = started(front);
    p.loop.registered = true;
    EXPECT_TRUE(frame_step(&p));
    p.loop.registered = false;
    front.hooks.frames_wanted(front.hooks.loop);
    front.hooks.frames_wanted(front.hooks.loop);
    EXPECT_EQ(front.idle_steps, 1) << "registered once, however often frames are wanted";
}

TEST(FrameLoop, TheWayOutClosesTheFramesThenReleasesEverything) {
    const char* order = "close_frames\nafter_last_moment\nrelease\n";
    WrittenDownFront& front = new_front();
    front.speaks = true;
    Program& p = started(front);
    EXPECT_EXIT(front.hooks.key(front.hooks.loop, 'q'), testing::ExitedWithCode(0), order);
    EXPECT_EXIT(front.hooks.close(front.hooks.loop), testing::ExitedWithCode(0), order);
    WrittenDownFront& still = new_front();
    still.speaks = true;
    Program& one = started(still, {"-quit"});
    EXPECT_EXIT(frame_step(&one), testing::ExitedWithCode(0), std::string("compose\nshow\n") + order);
    // Keys that are not the program's do nothing.
    front.hooks.key(front.hooks.loop, 'z');
    EXPECT_EQ(front.asked, "");
    EXPECT_EQ(key_action('z'), nullptr);
    EXPECT_EQ(p.loop.frames, 0);
}

}  // namespace
