// The program under a limit on its memory (RLIMIT_AS, set in the child):
// where the client composer's buffers cannot be had, at start-up or after
// a resize, the ring composer takes over with one line and the run goes
// on; under any limit the run ends with a status of its own (0, or 1 with
// a line that says what was wrong), never through an uncaught exception's
// abort nor a signal, also where what runs out is the X libraries' memory
// rather than the program's. The limits are taken from what the run itself
// holds (with the ring composer, or what the loader needs to start it), so
// that they mean the same in any build.
#include <gtest/gtest.h>

#include <X11/Xatom.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "harness/process_figures.h"
#include "support/confine.h"
#include "support/xvfb.h"

namespace {

// The process's address space at its largest, in bytes; 0 once it is gone.
long peak_address_space(pid_t pid) { return std::max(0L, process_status_kb(pid, "VmPeak")) * 1024; }

const std::vector<std::string> large_window = {"-geometry", "2990x2990+0+0", "-size", "40"};

std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

std::string last_line(const std::string& text) {
    std::size_t end = text.find_last_not_of('\n');
    if (end == std::string::npos) return "";
    std::size_t begin = text.rfind('\n', end);
    return text.substr(begin == std::string::npos ? 0 : begin + 1, end - (begin == std::string::npos ? 0 : begin + 1) + 1);
}

}  // namespace

TEST(MemoryLimit, TheRingComposerTakesOverWhereTheClientsBuffersCannotBeHad) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's shadow memory needs an address space without a limit";
#endif
    XvfbServer server(3000, 3000);
    Display* dpy = server.connection();
    // What the run holds without the client composer's buffers: its frames
    // alone are 2 x 36 MB at 3000 x 3000.
    long ring_peak = 0;
    {
        ProgramRun ring(server.name(), with(large_window, {"-compose", "ring"}));
        Window canvas = wait_for_canvas(dpy, 30);
        ASSERT_NE(canvas, None);
        DamageCounter frames(dpy, canvas);
        ASSERT_TRUE(wait_until([&] { return frames.count() >= 3; }, 30));
        ring_peak = peak_address_space(ring.pid());
        ring.signal(SIGINT);
        ASSERT_EQ(ring.wait(10).status, 0);
    }
    ASSERT_GT(ring_peak, 0);
    // At start-up, asked for by name or taken by auto; or after a resize,
    // the buffers of a small window had and those of the large one not.
    struct Case {
        const char* word;
        std::vector<std::string> window;
        bool resized;
    };
    const Case cases[] = {
        {"client", large_window, false},
        {"auto", large_window, false},
        {"client", {"-geometry", "300x300+0+0", "-size", "40"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.word) + (c.resized ? ", resized" : ""));
        rlim_t limit = static_cast<rlim_t>(ring_peak + 24 * 1024 * 1024);
        ProgramRun program(server.name(), with(c.window, {"-compose", c.word}), "", {}, XPRISMOIRE_BINARY,
                           [limit] { limit_address_space(limit); });
        Window canvas = wait_for_canvas(dpy, 30);
        ASSERT_NE(canvas, None);
        DamageCounter frames(dpy, canvas);
        if (c.resized) {
            ASSERT_TRUE(wait_until([&] { return frames.count() >= 3; }, 30));
            EXPECT_EQ(program.err_so_far(), "") << "the small window's buffers were had";
            XResizeWindow(dpy, find_program_window(dpy), 2990, 2990);
            XSync(dpy, False);
            ASSERT_TRUE(wait_until([&] { return attributes_of(dpy, canvas).width == 2990; }, 10));
        }
        long before = frames.count();
        EXPECT_TRUE(wait_until([&] { return frames.count() >= before + 3; }, 30)) << "frames go on";
        RunResult run = end_with_sigint(program, 10);
        EXPECT_EQ(run.err.rfind("xprismoire: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find("could not be "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("; the ring composer takes over\n"), std::string::npos) << run.err;
    }
}

// From a limit the program cannot even start under to one it runs in: every
// run ends with a status of its own, and one that fails says why in its
// last line.
TEST(MemoryLimit, EveryLimitEndsTheRunWithAStatusOfItsOwn) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's shadow memory needs an address space without a limit";
#endif
    XvfbServer server(3000, 3000);
    for (long mb : {12, 16, 20, 32, 64, 128, 256}) {
        SCOPED_TRACE(std::to_string(mb) + " MB");
        rlim_t limit = static_cast<rlim_t>(mb) * 1024 * 1024;
        ProgramRun program(server.name(), with(large_window, {"-compose", "client", "-lines", "2000"}), "", {},
                           XPRISMOIRE_BINARY, [limit] { limit_address_space(limit); });
        // A run that starts is ended as a user would end it; one that
        // cannot start has ended by then.
        wait_until([&] { return !program.running(); }, 3);
        program.signal(SIGTERM);
        RunResult run = program.wait(15);
        // 127: the loader could not map the libraries, before the program.
        EXPECT_TRUE(run.status == 0 || run.status == 1 || run.status == 127 || run.status == 128 + SIGTERM)
            << run.status << ": " << run.err;
        EXPECT_NE(run.status, 128 + SIGABRT) << run.err;
        if (run.status == 1) {
            EXPECT_EQ(last_line(run.err).rfind("xprismoire: ", 0), 0u) << run.err;
        }
    }
}

namespace {

bool says_out_of_memory(const RunResult& run) { return last_line(run.err).rfind("xprismoire: out of memory", 0) == 0; }

RunResult run_limited(const std::string& display, const std::vector<std::string>& args, rlim_t limit) {
    ProgramRun program(display, args, "", {}, XPRISMOIRE_BINARY, [limit] { limit_address_space(limit); });
    return program.wait(20);
}

// The least limit, to 16 KB, under which the loader maps the program and
// its libraries (below it the run ends with 127 before the program's first
// line): what every run holds before it does anything.
rlim_t loader_floor(const std::string& display) {
    rlim_t fails = 1 << 20, starts = rlim_t{1} << 30;
    while (starts - fails > 16 * 1024) {
        rlim_t middle = (fails + starts) / 2;
        (run_limited(display, {"-version"}, middle).status == 0 ? starts : fails) = middle;
    }
    return starts;
}

}  // namespace

// 10000 lines and 10000 circles have 20000 graphics contexts, whose records
// are the X library's memory (about 3 MB): under a limit a little above
// the loader's floor, and again once the client composer's two frames of
// 1920 x 1080 (16 MB of shared memory) are mapped, they are what runs out
// first (XCreateGC gives null), with the icon's pixels (XpmNoMemory) at
// the top of each band; the C++ allocations of start-up and the first
// frame run out on the rungs between. Measured on this build with a
// debugger on every rung: both bands crashed in XSetForeground with a null
// graphics context before the X libraries' memory was checked.
TEST(MemoryLimit, WhereTheXLibrariesMemoryRunsOutTheRunEndsWithTheLine) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's shadow memory needs an address space without a limit";
#endif
    XvfbServer server(1920, 1080);
    const rlim_t floor = loader_floor(server.name());
    const std::vector<std::string> args = {"-geometry", "1920x1080", "-lines", "10000", "-circles", "10000", "-quit"};
    // Above the floor, in MB: start-up's band, then the band once the
    // client composer's frames are mapped.
    struct Band {
        double from, to;
    };
    const Band bands[] = {{0, 3}, {16, 19.5}};
    // Each band is some 3 MB wide; a run near its top makes most of the
    // graphics contexts, a round trip each, before it ends.
    constexpr double step = 0.5;
    std::string table;
    for (const Band& band : bands) {
        int ended_for_memory = 0;
        for (double mb = band.from; mb <= band.to + 1e-9; mb += step) {
            rlim_t limit = floor + static_cast<rlim_t>(mb * 1024 * 1024);
            SCOPED_TRACE(std::to_string(limit / 1024) + " KB");
            RunResult run = run_limited(server.name(), args, limit);
            char row[64];
            std::snprintf(row, sizeof row, "%8.2f MB  %d\n", static_cast<double>(limit) / (1024 * 1024), run.status);
            table += row;
            EXPECT_TRUE(run.status == 0 || run.status == 1) << run.status << ": " << run.err;
            if (run.status == 1) {
                EXPECT_TRUE(says_out_of_memory(run)) << run.err;
                ++ended_for_memory;
            }
        }
        // The ladder is where memory runs out, not above it.
        EXPECT_GT(ended_for_memory, 0) << "band from " << band.from << " MB above the floor";
    }
    std::printf("loader's floor %.2f MB; limit -> status:\n%s", static_cast<double>(floor) / (1024 * 1024),
                table.c_str());
}

// A reply larger than the memory left: the resource database, 64 MB on the
// root window, which the X library reads as the display opens. XCB cannot
// get the room for it and ends the connection; the X library's handler of
// a broken connection hears of it, and says it was the memory.
TEST(MemoryLimit, AReplyTooLargeForTheMemoryLeftEndsTheRunWithTheLine) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's shadow memory needs an address space without a limit";
#endif
    XvfbServer server(640, 480);
    const rlim_t floor = loader_floor(server.name());
    Display* dpy = server.connection();
    const std::string line = "xprismoire.unread: a resource that no one asks for\n";
    std::string chunk;
    while (chunk.size() < (1u << 20)) chunk += line;
    constexpr int chunks = 64;
    for (int i = 0; i < chunks; ++i)
        XChangeProperty(dpy, DefaultRootWindow(dpy), XA_RESOURCE_MANAGER, XA_STRING, 8,
                        i == 0 ? PropModeReplace : PropModeAppend, reinterpret_cast<const unsigned char*>(chunk.data()),
                        static_cast<int>(chunk.size()));
    XSync(dpy, False);
    // Room enough for a run of this size, less than the reply.
    rlim_t limit = floor + 32 * 1024 * 1024;
    RunResult run = run_limited(server.name(), {"-geometry", "640x480", "-quit"}, limit);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_TRUE(says_out_of_memory(run)) << run.err;
    XDeleteProperty(dpy, DefaultRootWindow(dpy), XA_RESOURCE_MANAGER);
    XSync(dpy, False);
    // And without it the same limit is enough.
    run = run_limited(server.name(), {"-geometry", "640x480", "-quit"}, limit);
    EXPECT_EQ(run.status, 0) << run.err;
}
