// The client composer's CPU a frame, frames back to back, in windows of
// 1920x1080, 3840x2160 and 7680x4320, each on a server of its size, set
// beside what writing the frame's bytes costs at the least: one core
// filling a buffer of the frame's size with non-temporal stores (those that
// do not read their target first), the fastest a frame's bytes can be
// written. This build and, where one is given, another build's benchmark
// binary take turns on the same server, their order swapped every round,
// with the fill measured in each round too, so that a change in the
// machine's load falls on all alike.

#include <time.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "bench.h"
#include "rounds.h"
#include "table.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

double thread_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The buffer is 64-byte aligned, so every store is a whole one; where the
// machine has no streaming stores, plain ones.
void fill_streamed(std::uint32_t* to, std::size_t pixels, std::uint32_t value) {
#if defined(__SSE2__)
    __m128i v = _mm_set1_epi32(static_cast<int>(value));
    for (std::size_t i = 0; i + 4 <= pixels; i += 4) _mm_stream_si128(reinterpret_cast<__m128i*>(to + i), v);
    _mm_sfence();
#else
    for (std::size_t i = 0; i < pixels; ++i) to[i] = value;
#endif
}

// CPU seconds of one fill of w x h pixels: the best of a few, after one
// that touches every page first.
double fill_seconds(int w, int h, int fills) {
    std::size_t pixels = std::size_t(w) * std::size_t(h);
    struct Free {
        void operator()(std::uint32_t* p) const { ::operator delete[](p, std::align_val_t{64}); }
    };
    std::unique_ptr<std::uint32_t[], Free> buffer(
        static_cast<std::uint32_t*>(::operator new[](pixels * 4, std::align_val_t{64})));
    std::memset(buffer.get(), 1, pixels * 4);
    double best = INFINITY;
    for (int k = 0; k < fills; ++k) {
        double start = thread_cpu_seconds();
        fill_streamed(buffer.get(), pixels, std::uint32_t(k));
        best = std::min(best, thread_cpu_seconds() - start);
    }
    return best;
}

struct FrameSize {
    int width, height, frames;
};

struct Runs {
    std::vector<double> fill, mine, other;              // ms a frame
    std::vector<double> mine_server, other_server;      // the server's ms a frame
    std::vector<double> mine_x_fill, other_x_fill;
};

void take(const Results& r, double fill_ms, std::vector<double>& cpu, std::vector<double>& server,
          std::vector<double>& x_fill) {
    auto at = [&](const char* key) { return r.count(key) ? r.at(key) * 1e3 : std::nan(""); };
    cpu.push_back(at("client_cpu"));
    server.push_back(at("server_cpu"));
    x_fill.push_back(at("client_cpu") / fill_ms);
}

void print_size(const MarkdownTable& table, const FrameSize& size, const Runs& runs, bool other) {
    std::string name = std::to_string(size.width) + "x" + std::to_string(size.height);
    table.row({name, median_text(runs.fill), "this build", median_text(runs.mine), median_text(runs.mine_x_fill),
               median_text(runs.mine_server)});
    if (other)
        table.row({name, median_text(runs.fill), "other build", median_text(runs.other),
                   median_text(runs.other_x_fill), median_text(runs.other_server)});
}

}  // namespace

void run_frame_cost(bool smoke, double scale, int rounds, const std::string& other_bench, const FrameCostCase& run,
                    const std::function<void(const std::string&)>& fail) {
    const FrameSize sizes[] = {{1920, 1080, 300}, {3840, 2160, 120}, {7680, 4320, 40}};
    bool other = !other_bench.empty();
    std::printf("\nThe client composer's CPU a frame, frames back to back (-compose client -novsync, the default "
                "elements), on a server of the window's size, beside one core's non-temporal fill of the "
                "frame's bytes (the best of 10 in each round); %d interleaved round(s), medians with the "
                "rounds' range; ms a frame; \"x fill\" is of the same round's fill:\n\n",
                rounds);
    const MarkdownTable table({"window", "fill ms", "build", "client CPU ms", "x fill", "server CPU ms"});
    for (const FrameSize& size : sizes) {
        Server on = start_server(size.width, size.height);
        if (on.name.empty()) {
            fail("frame cost: Xvfb of " + std::to_string(size.width) + "x" + std::to_string(size.height) +
                 " did not start");
            continue;
        }
        int frames = smoke ? 4 : std::max(10, int(size.frames * scale));
        BenchCase one{"defaults " + std::to_string(size.width) + "x" + std::to_string(size.height), size.width,
                      size.height, {}, frames, false};
        Runs runs;
        for (int round = 0; round < rounds; ++round) {
            double fill_ms = fill_seconds(size.width, size.height, smoke ? 2 : 10) * 1e3;
            runs.fill.push_back(fill_ms);
            auto other_run = [&] {
                if (other) take(run(on, one, other_bench), fill_ms, runs.other, runs.other_server, runs.other_x_fill);
            };
            if (round % 2 == 0) other_run();
            take(run(on, one, ""), fill_ms, runs.mine, runs.mine_server, runs.mine_x_fill);
            if (round % 2 == 1) other_run();
        }
        print_size(table, size, runs, other);
        stop_server(on, fail);
    }
}
