// Frames only when they can be seen, at most as often as the cap allows, with
// the program awake for keys and signals in between; and the rate readout.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

#include "support/observe.h"
#include "support/xvfb.h"

namespace {

// Over a second and a half the program draws nothing and spends (almost) no
// CPU: it waits on the connection. A busy loop would take about 150 ticks.
void expect_idle(ProgramRun& program, DamageCounter& frames, Display* dpy) {
    XSync(dpy, False);
    frames.count();
    // A settle, not a condition: reports of frames drawn before the window
    // went out of sight may still be on their way, and none marks the last.
    wait_until([] { return false; }, 0.3);
    long shown = frames.count();
    long long ticks = process_cpu_ticks(program.pid());
    // Measures that nothing happens: no frame and no CPU over this time.
    wait_until([] { return false; }, 1.5);
    EXPECT_EQ(frames.count(), shown) << "no frame while nobody can see it";
    EXPECT_LE(process_cpu_ticks(program.pid()) - ticks, 10) << "blocked, not spinning";
}

// Unmapped, the window is shown no frame and the program sleeps; mapped
// again, the frames resume.
void expect_paused_while_unmapped(ProgramRun& program, DamageCounter& frames, Display* dpy, Window window) {
    XUnmapWindow(dpy, window);
    expect_idle(program, frames, dpy);
    XMapWindow(dpy, window);
    XSync(dpy, False);
    EXPECT_TRUE(wait_for_frames(frames, 20)) << "frames resume on the map";
}

}  // namespace

TEST(Pause, NoFramesWhileTheWindowIsUnmappedOrCovered) {
    XvfbServer server(800, 600);
    Display* dpy = server.connection();
    ProgramRun program(server.name(), {"-geometry", "300x200+0+0"});
    Window canvas = wait_for_canvas(dpy);
    ASSERT_NE(canvas, None);
    Window shell = find_program_window(dpy);
    DamageCounter frames(dpy, canvas);
    ASSERT_TRUE(wait_for_frames(frames, 20));

    // Unmapped, as a window manager iconifies it; then mapped again.
    expect_paused_while_unmapped(program, frames, dpy, shell);

    // Covered whole by another window; then uncovered.
    XSetWindowAttributes over{};
    over.override_redirect = True;
    Window cover = XCreateWindow(dpy, DefaultRootWindow(dpy), 0, 0, 800, 600, 0, CopyFromParent, InputOutput,
                                 CopyFromParent, CWOverrideRedirect, &over);
    XMapRaised(dpy, cover);
    expect_idle(program, frames, dpy);
    XUnmapWindow(dpy, cover);
    XSync(dpy, False);
    EXPECT_TRUE(wait_for_frames(frames, 20)) << "frames resume once it can be seen";

    // Keys still act while paused.
    XUnmapWindow(dpy, shell);
    XSync(dpy, False);
    RunResult run = end_with_sigint(program, 10);
    EXPECT_EQ(run.err, "");
}

// A window started iconic is never mapped: it counts as unseen from the
// start, its first frame drawn and then nothing until it is mapped. The
// test stands in for a window manager that keeps it iconic: it takes the
// map requests and leaves them unanswered.
TEST(Pause, AWindowNeverMappedDrawsNoFramesAfterItsFirst) {
    XvfbServer server(800, 600);
    Display* dpy = server.connection();
    XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureRedirectMask);
    XSync(dpy, False);
    ProgramRun program(server.name(), {"-iconic", "-geometry", "300x200+0+0"});
    Window shell = None;
    ASSERT_TRUE(wait_until([&] { return (shell = find_program_window(dpy)) != None; }));
    ASSERT_TRUE(wait_until([&] {
        XWMHints* hints = XGetWMHints(dpy, shell);
        bool set = hints && (hints->flags & IconPixmapHint);
        if (hints) XFree(hints);
        return set;
    })) << "start-up is over";
    EXPECT_EQ(attributes_of(dpy, shell).map_state, IsUnmapped);
    // A settle, not a condition: the first frame, and what was under way,
    // may still be drawing, and nothing tells from outside when it is done.
    wait_until([] { return false; }, 0.3);
    long long ticks = process_cpu_ticks(program.pid());
    // Measures that nothing happens: no CPU spent on frames over this time.
    wait_until([] { return false; }, 1.5);
    EXPECT_LE(process_cpu_ticks(program.pid()) - ticks, 10) << "blocked, not drawing unseen frames";
    XMapWindow(dpy, shell);
    XSync(dpy, False);
    Window canvas = first_child(dpy, shell);
    DamageCounter frames(dpy, canvas);
    EXPECT_TRUE(wait_for_frames(frames, 20)) << "frames start on the map";
    end_with_sigint(program, 10);
}

TEST(Pause, AWindowDrawnInStopsTheFramesWhileUnmapped) {
    XvfbServer server(640, 480);
    Display* dpy = server.connection();
    Window target = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 200, 150, 0, 0, 0);
    XMapWindow(dpy, target);
    XSync(dpy, False);
    const std::string id = std::to_string(target);
    ProgramRun program(server.name(), {"-window-id", id});
    DamageCounter frames(dpy, target);
    ASSERT_TRUE(wait_for_frames(frames, 20));
    expect_paused_while_unmapped(program, frames, dpy, target);
    end_with_sigint(program, 10);

    // The first frame is drawn whatever: -quit ends after it, unmapped or not.
    XUnmapWindow(dpy, target);
    XSync(dpy, False);
    RunResult once = run_program(server.name(), {"-window-id", id, "-quit"}, 10);
    EXPECT_EQ(once.status, 0);
}

TEST(Cap, KeysAndInterruptsAreHandledDuringTheCapsPause) {
    XvfbServer server(640, 480);
    Display* dpy = server.connection();
    ProgramRun program(server.name(), {"-max-fps", "1"});
    Window canvas = wait_for_canvas(dpy);
    ASSERT_NE(canvas, None);
    DamageCounter frames(dpy, canvas);
    ASSERT_TRUE(wait_for_frames(frames, 1, 5));
    // Right after a frame, a whole second before the next.
    double pressed = program.seconds_since_start();
    press_key(dpy, canvas, XK_d);
    ASSERT_TRUE(wait_until([&] { return program.out_so_far().find("animations_number") != std::string::npos; }, 5));
    EXPECT_LT(program.seconds_since_start() - pressed, 0.6) << "the key is not kept for the next frame";

    ASSERT_TRUE(wait_for_frames(frames, 1, 5));
    double signalled = program.seconds_since_start();
    RunResult run = end_with_sigint(program, 10);
    // One last frame, then the closing second; not the cap's second first.
    EXPECT_LT(run.seconds - signalled, 1.6);
}

// -wait pauses after every frame, not only before the end of -quit: the
// frame after the first comes once its pause is over, and the next ones
// follow. The pause is long enough that a busy machine cannot blur its
// first half, whatever the moment the first frame is seen.
TEST(Wait, TheNextFrameComesOnlyOnceThePauseIsOver) {
    XvfbServer server(640, 480);
    Display* dpy = server.connection();
    ProgramRun program(server.name(), {"-wait", "4000000", "-geometry", "300x200+0+0"});
    Window canvas = wait_for_canvas(dpy);
    ASSERT_NE(canvas, None);
    Pixels first = grab_window(dpy, canvas);
    auto changed = [&] { return grab_window(dpy, canvas).values != first.values; };
    EXPECT_FALSE(wait_until(changed, 2.0)) << "a frame during the pause after the first";
    EXPECT_TRUE(wait_until(changed, 20)) << "the next frame once the pause is over";
    end_with_sigint(program, 10);
}

// The readout is in the frame that is shown, so that no screenshot misses
// it, however fast the frames come; and never in the still that -quit
// leaves, which has no rate to show.
TEST(Readout, TheFrameRateIsInEveryFrameShownAndNeverInTheStill) {
    XvfbServer server(640, 480);
    Display* dpy = server.connection();
    const unsigned long blue = named_pixel(dpy, "#204080");
    const std::vector<std::string> empty_cell = {"-lines", "0", "-circles", "0", "-bg", "#204080", "-fps"};

    // A frame of the empty cell with the readout: the background's colour
    // but for the text. The window's own background is of that colour too,
    // and shows it alone until the first frame is put on the window.
    auto with_readout = [&](const Pixels& p) { return p.count(blue) > 0 && p.count(blue) != p.values.size(); };

    // In a window: every pixel is the background's but for a line of text
    // in the top left corner; were the text in the cell, it would repeat.
    std::vector<std::string> args = empty_cell;
    args.insert(args.end(), {"-max-fps", "20", "-geometry", "400x300+0+0"});
    ProgramRun program(server.name(), args);
    Window shell = wait_for_program_window(dpy, 30);
    ASSERT_NE(shell, None);
    Window canvas = first_child(dpy, shell);
    ASSERT_NE(canvas, None);
    ASSERT_TRUE(wait_until([&] { return with_readout(grab_window(dpy, canvas)); }, 30));
    Pixels shown = grab_window(dpy, canvas);
    int right = 0, bottom = 0;
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x)
            if (shown.at(x, y) != blue) {
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
    EXPECT_GT(right, 10);
    EXPECT_LT(right, 200) << "one short line";
    EXPECT_LT(bottom, 40) << "in the top left corner";
    end_with_sigint(program);

    // Uncapped, presented or back to back, with each composer: in every
    // screenshot once the first frame is shown.
    for (const char* pacing : {"-vsync", "-novsync"})
        for (const char* composer : {"server", "client"}) {
            SCOPED_TRACE(std::string(pacing) + " " + composer);
            args = empty_cell;
            args.insert(args.end(), {pacing, "-compose", composer, "-geometry", "400x300+0+0"});
            ProgramRun uncapped(server.name(), args);
            Window top = wait_for_program_window(dpy, 30);
            ASSERT_NE(top, None);
            Window area = first_child(dpy, top);
            ASSERT_TRUE(wait_until([&] { return with_readout(grab_window(dpy, area)); }, 30)) << "the first frame";
            int without = 0;
            for (int k = 0; k < 40; ++k) {
                Pixels p = grab_window(dpy, area);
                without += p.count(blue) == p.values.size();
            }
            EXPECT_EQ(without, 0) << "screenshots without the readout";
            end_with_sigint(uncapped);
            ASSERT_TRUE(wait_until([&] { return find_program_window(dpy) == None; }, 10));
        }

    // On the root window, the last level itself (kept as the wallpaper) has
    // no text at all.
    args = empty_cell;
    args.insert(args.end(), {"-root", "-quit"});
    RunResult run = run_program(server.name(), args);
    EXPECT_EQ(run.status, 0);
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char* data = nullptr;
    XGetWindowProperty(dpy, DefaultRootWindow(dpy), XInternAtom(dpy, "_XROOTPMAP_ID", False), 0, 1, False,
                       XA_PIXMAP, &type, &format, &items, &after, &data);
    ASSERT_NE(data, nullptr);
    Pixmap level = *reinterpret_cast<Pixmap*>(data);
    XFree(data);
    Pixels kept = grab(dpy, level, 640, 480);
    EXPECT_EQ(kept.count(blue), kept.values.size());
}

namespace {

// The fewest milliseconds, by the server's clock, that any `frames`
// frames in a row took from the painting before them; none: -1.
long shortest_span_ms(const std::vector<unsigned long>& painted_at, std::size_t frames) {
    long shortest = -1;
    for (std::size_t k = frames; k < painted_at.size(); ++k) {
        const long span = static_cast<long>(painted_at[k] - painted_at[k - frames]);
        if (shortest < 0 || span < shortest) shortest = span;
    }
    return shortest;
}

// The refresh of each frame completed so far, in the order they came.
std::vector<std::uint64_t> refreshes_of(PresentCompletions& completions) {
    completions.count();
    std::vector<std::uint64_t> refreshes;
    for (const PresentCompletions::Completion& c : completions.seen()) refreshes.push_back(c.msc);
    return refreshes;
}

// "... 1 1 2 0 1": the refreshes from each frame to the next, the last
// hundred of them.
std::string steps_text(const std::vector<std::uint64_t>& refreshes) {
    constexpr std::size_t shown_most = 100;
    std::size_t from = refreshes.size() > shown_most + 1 ? refreshes.size() - shown_most : 1;
    std::string text = from > 1 ? "..." : "";
    for (std::size_t k = from; k < refreshes.size(); ++k) {
        if (!text.empty()) text += ' ';
        text += std::to_string(refreshes[k] - refreshes[k - 1]);
    }
    return text;
}

struct RateCase {
    const char* what;
    std::vector<std::string> args;
    int step;  // refreshes from one frame to the next; 0: not presented, faster than the refreshes
};

}  // namespace

// The refresh paces the frames: the default shows one at every refresh of
// Xvfb's 60 Hz clock through Present, a cap of 30 every other refresh, of 25
// every third; -novsync runs faster than the display refreshes. (Xvfb always
// has Present: the timer that stands in without it is decided in the core.)
// The frames are told by the refresh each was shown at, as the server counts
// them, not by how many come in a second: a frame that misses its refresh
// on a busy machine makes the program take a longer step for a while, so
// the test waits until it has shown a run of frames at the step, and
// checks that no more frames came than the step allows. -novsync's frames,
// which nothing presents, are timed by the server's clock on X Damage's
// reports, waited for until a run of them has come faster than a refresh.
TEST(Refresh, FramesComeAtTheDisplaysRefresh) {
    const RateCase cases[] = {
        {"the default", {}, 1},
        {"-max-fps 30", {"-max-fps", "30"}, 2},
        {"-max-fps 25: every third refresh", {"-max-fps", "25"}, 3},
        {"the server composer", {"-compose", "server"}, 1},
        {"-novsync", {"-novsync"}, 0},
    };
    // A third of a second of frames at 60 a second.
    constexpr int run_wanted = 20;
    for (const RateCase& c : cases) {
        SCOPED_TRACE(c.what);
        XvfbServer server(640, 480);
        Display* dpy = server.connection();
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-geometry", "300x300", "-size", "30"});
        ProgramRun program(server.name(), args);
        Window canvas = wait_for_canvas(dpy);
        ASSERT_NE(canvas, None);
        PresentCompletions completions(dpy, canvas);
        if (c.step > 0) {
            const std::uint64_t step = static_cast<std::uint64_t>(c.step);
            std::size_t seen = 0;
            int run = 0;
            EXPECT_TRUE(wait_until([&] {
                const std::vector<std::uint64_t> shown = refreshes_of(completions);
                for (; seen < shown.size(); ++seen)
                    run = seen > 0 && shown[seen] - shown[seen - 1] == step ? run + 1 : 0;
                return run >= run_wanted;
            }, 30)) << run_wanted << " frames in a row, each " << step
                    << " refreshes after the one before; the steps: " << steps_text(refreshes_of(completions));
            // However late some came, never more often than the step: a frame
            // that missed its refresh may share the next with the frame after
            // it, and the first seen may have been one such.
            const std::vector<std::uint64_t> shown = refreshes_of(completions);
            ASSERT_GE(shown.size(), 2u);
            EXPECT_LE(shown.size() - 1, (shown.back() - shown.front()) / step + 2)
                << "frames shown between refreshes " << shown.front() << " and " << shown.back()
                << "; the steps: " << steps_text(shown);
        } else {
            // Faster than the 60 refreshes a second could show them: a run of
            // frames that came, by the server's clock, quicker than 90 a
            // second. A busy machine slows some stretches, not every one.
            DamageCounter frames(dpy, canvas);
            constexpr std::size_t run = 30;
            constexpr long most_ms = 1000 * static_cast<long>(run) / 90;
            EXPECT_TRUE(wait_until([&] {
                frames.count();
                const long shortest = shortest_span_ms(frames.painted_at(), run);
                return shortest >= 0 && shortest < most_ms;
            }, 30)) << run << " frames within " << most_ms << " ms; the quickest took "
                    << shortest_span_ms(frames.painted_at(), run) << " ms, of " << frames.count() << " frames";
            EXPECT_TRUE(refreshes_of(completions).empty()) << "nothing presented";
        }
        RunResult run = end_with_sigint(program, 10);
        EXPECT_EQ(run.err.find("timer"), std::string::npos) << "Present did not fail: " << run.err;
    }
}

// Frames presented at every other refresh under a cap of 30 on Xvfb's 60 Hz
// clock: once the first second's figures are in, the readout says so
// ("30.0 fps  2.1 ms  every 2nd refresh"), a line far longer than the
// figures alone. Its width is told in the characters of the font it is
// drawn in.
TEST(Readout, AStepAboveOneRefreshIsSaid) {
    XvfbServer server(640, 480);
    Display* dpy = server.connection();
    const unsigned long blue = named_pixel(dpy, "#204080");
    XFontStruct* font = XLoadQueryFont(dpy, "fixed");
    ASSERT_NE(font, nullptr);
    const std::string beyond_figures = "30.0 fps  2.1 ms  every";
    const int least_width = XTextWidth(font, beyond_figures.data(), static_cast<int>(beyond_figures.size()));
    XFreeFont(dpy, font);
    ProgramRun program(server.name(), {"-lines", "0", "-circles", "0", "-bg", "#204080", "-fps", "-fn", "fixed",
                                       "-vsync", "-max-fps", "30", "-geometry", "400x300+0+0"});
    Window shell = wait_for_program_window(dpy, 30);
    ASSERT_NE(shell, None);
    Window canvas = first_child(dpy, shell);
    int right = 0;
    auto readout_right = [&] {
        Pixels shown = grab_window(dpy, canvas);
        right = 0;
        for (int y = 0; y < shown.height; ++y)
            for (int x = 0; x < shown.width; ++x)
                if (shown.at(x, y) != blue) right = std::max(right, x);
        return right;
    };
    EXPECT_TRUE(wait_until([&] { return readout_right() >= least_width; }, 30))
        << "the readout reaches " << right << " px, not the " << least_width << " of \"" << beyond_figures << "\"";
    program.signal(SIGINT);
    EXPECT_EQ(program.wait().status, 0);
}
