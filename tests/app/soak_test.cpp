// A long run on a private Xvfb: thousands of frames, counted from outside,
// with the elements drifting and, for stretches, pulled by an animation.
// After a warm-up, the program's memory does not grow and the resources it
// holds in the server stay exactly as they were.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "support/xvfb.h"

namespace {

// Two animations of short pictures, so that an animation started with the a
// key is over within a few seconds and the drift takes its turn again.
const char* const soak_animations =
    "2\n"
    "3  1 2 1  -50 0 50 0  0 -50 0 50  0 0\n"
    "   1 1 2  -80 -80 80 80  40 40 -40 -40\n"
    "   1 1 1  0 90 0 -90  0 0\n"
    "2  1 1 1  10 10 -10 -10  20 20\n"
    "   1 2 2  60 0 -60 0  0 60 0 -60  30 0 -30 0\n";

// Growth allowed after the warm-up: allocator noise, far less than anything
// kept per frame would add over thousands of frames. Under the sanitizers
// their own runtime (shadow memory, the fake stacks of returned frames)
// keeps growing for a while; the released build is the one that measures
// the program, the sanitized one still has LeakSanitizer at the exit.
#if defined(__SANITIZE_ADDRESS__)
constexpr long rss_slack_kb = 8 * 1024;
#else
constexpr long rss_slack_kb = 1024;
#endif

// The X library allocates and frees a few small blocks on every reply, one
// a frame. The sanitizers keep freed blocks in quarantine, which would show
// as steady growth; for this run they are reused at once instead.
std::vector<std::string> program_environment() {
#if defined(__SANITIZE_ADDRESS__)
    const char* inherited = std::getenv("ASAN_OPTIONS");
    return {"ASAN_OPTIONS=" + std::string(inherited ? inherited : "") + ":quarantine_size_mb=0"};
#else
    return {};
#endif
}

std::string resources_text(const std::map<std::string, long>& held) {
    std::string text;
    for (const auto& [name, count] : held) text += name + "=" + std::to_string(count) + " ";
    return text;
}

}  // namespace

TEST(Soak, ThousandsOfFramesKeepMemoryAndServerResourcesSteady) {
    XvfbServer server(1024, 768);
    Display* dpy = server.connection();
    std::string dir = temp_dir("soak");
    write_file(dir + "/animation.dat", soak_animations);
    ProgramRun program(server.name(), {"-wait", "0"}, dir, program_environment());
    Window canvas = wait_for_canvas(dpy);
    ASSERT_NE(canvas, None);
    Window shell = find_program_window(dpy);
    DamageCounter frames(dpy, canvas);

    // Warm-up: both ways of moving have run and every buffer has grown.
    press_key(dpy, canvas, XK_a);
    ASSERT_TRUE(wait_for_frames(frames, 300, 60));
    press_key(dpy, canvas, XK_a);
    ASSERT_TRUE(wait_for_frames(frames, 100, 60));
    const long rss_start = process_status_kb(program.pid(), "VmRSS");
    const std::map<std::string, long> held_start = client_resources(dpy, shell);
    const long frames_start = frames.count();

    // The long run: the memory looked at every few frames, a new animation
    // every 6 seconds (its pictures are held for seconds, so the clock sets
    // its pace), drift in between, until the frames wanted are shown; the
    // limit leaves room for two slow cores under the sanitizers.
    const long frames_wanted = 3000;
    const long frames_between_looks = 25;
    const double limit_seconds = 200;
    const double animation_every_seconds = 6;
    long rss_peak = rss_start;
    auto began = std::chrono::steady_clock::now();
    double run_seconds = 0;
    double next_animation = animation_every_seconds;
    for (;;) {
        wait_for_frames(frames, frames_between_looks, std::max(0.0, limit_seconds - run_seconds));
        long shown = frames.count() - frames_start;
        rss_peak = std::max(rss_peak, process_status_kb(program.pid(), "VmRSS"));
        run_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        if (run_seconds >= next_animation) {
            press_key(dpy, canvas, XK_a);
            next_animation += animation_every_seconds;
        }
        if (shown >= frames_wanted || run_seconds > limit_seconds) break;
    }
    const long rss_end = process_status_kb(program.pid(), "VmRSS");
    const std::map<std::string, long> held_end = client_resources(dpy, shell);
    const long frames_run = frames.count() - frames_start;

    std::printf("[ soak     ] %ld frames in %.0f s; VmRSS %ld kB at the start, %ld kB at the end, "
                "%ld kB at most; server resources at the start: %s; at the end: %s\n",
                frames_run, run_seconds, rss_start, rss_end, rss_peak,
                resources_text(held_start).c_str(), resources_text(held_end).c_str());
    EXPECT_GE(frames_run, frames_wanted) << "several thousand frames";
    ASSERT_GT(rss_start, 0);
    EXPECT_LE(rss_end, rss_start + rss_slack_kb);
    EXPECT_LE(rss_peak, rss_start + rss_slack_kb);
    ASSERT_FALSE(held_start.empty());
    EXPECT_GT(held_start.at("PIXMAP"), 0);
    EXPECT_GT(held_start.at("GC"), 0);
    EXPECT_EQ(held_end, held_start) << "server resources of the client";

    EXPECT_TRUE(program.running());
    RunResult run = end_with_sigint(program);
    EXPECT_EQ(run.err, "");
}
