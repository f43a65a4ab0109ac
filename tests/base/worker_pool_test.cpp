// The pool that shares a frame's rows: every part of every run done once
// and finished when run returns, the rows split without gap or overlap, the
// threads joined however the pool or the process ends.
#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <algorithm>
#include <thread>
#include <atomic>
#include <cstdlib>
#include <vector>

#include "base/worker_pool.h"

TEST(WorkerPool, PartsCoverTheRowsInOrderWithoutOverlap) {
    struct Case {
        int parts, rows;
    };
    const Case cases[] = {{1, 1080}, {4, 1080}, {4, 1081}, {4, 1083}, {3, 2}, {4, 0}, {7, 1}, {16, 2160}};
    for (const Case& c : cases) {
        int next = 0, smallest = c.rows, largest = 0;
        for (int part = 0; part < c.parts; ++part) {
            RowRange r = part_rows(part, c.parts, c.rows);
            EXPECT_EQ(r.begin, next) << c.parts << " parts of " << c.rows << ", part " << part;
            EXPECT_LE(r.begin, r.end);
            next = r.end;
            smallest = std::min(smallest, r.end - r.begin);
            largest = std::max(largest, r.end - r.begin);
        }
        EXPECT_EQ(next, c.rows) << c.parts << " parts of " << c.rows;
        EXPECT_LE(largest - smallest, 1) << c.parts << " parts of " << c.rows << ": as even as they come";
    }
}

TEST(WorkerPool, SmallFramesStayOnOneThread) {
    struct Case {
        std::size_t pixels;
        unsigned hardware;
        int threads;
        bool paced = false;
    };
    const Case cases[] = {
        {640 * 480, 16, 1},        {(1u << 20) - 1, 16, 1}, {1u << 20, 16, 4}, {1920 * 1080, 2, 2},
        {1920 * 1080, 3, 3},       {1920 * 1080, 1, 1},     {1920 * 1080, 0, 1}, {3840 * 2160, 64, 4},
        {3840 * 2160, 16, 1, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pool_threads(c.pixels, c.hardware, c.paced), c.threads)
            << c.pixels << " pixels, " << c.hardware << (c.paced ? ", paced" : "");
}

// Threads by the work measured: fewer while the server is the slower and
// the longer compose still fits in its time with room to spare, more while
// the program hardly waits, none changed where neither holds.
TEST(WorkerPool, ThreadsArePaidForByTheWorkMeasured) {
    struct Case {
        int threads, most;
        double compose_ms, wait_ms;
        int expected;
    };
    const Case cases[] = {
        {4, 4, 0.25, 1.75, 1},  // the server takes 2 ms a frame: one thread's 1 ms fits
        {4, 4, 0.5, 1.5, 2},    // 2 ms alone is more than 0.7 of the frame; 1 ms on two is not
        {4, 4, 1.0, 1.0, 3},    // 4 ms of work in a 2 ms frame: three threads still fit
        {4, 4, 1.5, 0.5, 4},    // 6 ms of work in 2 ms: all four are needed
        {1, 4, 2.0, 0.05, 2},   // the program is the slower: more threads
        {2, 4, 1.0, 0.0, 4},
        {4, 4, 1.0, 0.0, 4},    // at the most already
        {1, 1, 2.0, 0.0, 1},    // one processor
        {1, 4, 1.0, 3.0, 1},    // one thread and time to spare: stays
        {3, 4, 0.0, 2.0, 3},    // nothing measured
    };
    for (const Case& c : cases)
        EXPECT_EQ(threads_that_pay(c.threads, c.most, c.compose_ms / 1000, c.wait_ms / 1000), c.expected)
            << c.threads << " threads, compose " << c.compose_ms << " ms, wait " << c.wait_ms << " ms";
}

// A process pinned to fewer processors than the machine has (taskset, a
// container's cpuset) shares its frames between those only.
TEST(WorkerPool, CountsOnlyTheProcessorsItMayRunOn) {
    unsigned pinned = 0;
    std::thread probe([&pinned] {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu() >= 0 ? sched_getcpu() : 0, &one);
        if (sched_setaffinity(0, sizeof one, &one) == 0) pinned = usable_processors();
    });
    probe.join();
    EXPECT_EQ(pinned, 1u);
    EXPECT_GE(usable_processors(), 1u);
}

// Each run writes its number into every part's slot; once run returns, every
// slot must hold it, from the thread that did the part.
struct Slots {
    std::vector<long> run_of_part;
    std::vector<int> parts_seen;
    long run = 0;
};

TEST(WorkerPool, EveryPartIsDoneOnceAndFinishedWhenRunReturns) {
    for (int threads : {1, 2, 3, 4, 8}) {
        WorkerPool pool(threads);
        ASSERT_EQ(pool.threads(), threads);
        Slots slots;
        slots.run_of_part.assign(threads, 0);
        slots.parts_seen.assign(threads, 0);
        auto task = [&slots](int part, int parts) {
            slots.run_of_part[part] = slots.run;
            slots.parts_seen[part] = parts;
        };
        for (slots.run = 1; slots.run <= 3000; ++slots.run) {
            pool.run(task);
            for (int part = 0; part < threads; ++part)
                ASSERT_EQ(slots.run_of_part[part], slots.run) << threads << " threads, part " << part;
        }
        for (int part = 0; part < threads; ++part) EXPECT_EQ(slots.parts_seen[part], threads);
    }
}

TEST(WorkerPool, PartsRunOnTheirOwnThreads) {
    WorkerPool pool(4);
    std::vector<pthread_t> ids(4);
    auto task = [&ids](int part, int) { ids[part] = pthread_self(); };
    pool.run(task);
    EXPECT_TRUE(pthread_equal(ids[0], pthread_self())) << "the caller does part 0";
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b) EXPECT_FALSE(pthread_equal(ids[a], ids[b])) << a << " " << b;
}

TEST(WorkerPool, WorkersLeaveSignalsToTheMainThread) {
    WorkerPool pool(3);
    std::vector<int> blocked(3, -1);
    auto task = [&blocked](int part, int) {
        sigset_t mask;
        pthread_sigmask(SIG_BLOCK, nullptr, &mask);
        blocked[part] = sigismember(&mask, SIGINT);
    };
    pool.run(task);
    EXPECT_EQ(blocked[0], 0) << "the caller's mask is its own";
    EXPECT_EQ(blocked[1], 1);
    EXPECT_EQ(blocked[2], 1);
    sigset_t mine;
    pthread_sigmask(SIG_BLOCK, nullptr, &mine);
    EXPECT_EQ(sigismember(&mine, SIGINT), 0) << "the caller's mask is given back";
}

TEST(WorkerPool, AfterStopTheCallerDoesTheWholeTask) {
    WorkerPool pool(4);
    pool.stop();
    pool.stop();
    EXPECT_EQ(pool.threads(), 1);
    int parts_seen = 0, calls = 0;
    auto task = [&](int, int parts) {
        parts_seen = parts;
        ++calls;
    };
    pool.run(task);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(parts_seen, 1);
}

TEST(WorkerPool, NoThreadsAskedForIsTheCallerAlone) {
    for (int threads : {0, -3}) {
        WorkerPool pool(threads);
        EXPECT_EQ(pool.threads(), 1) << threads;
    }
}

TEST(WorkerPool, PoolsComeAndGoWhileBusy) {
    // As on every rebuild of the plan: a pool stopped and made anew, many
    // times, with runs in between.
    std::atomic<long> sum{0};
    auto task = [&sum](int part, int) { sum += part + 1; };
    for (int round = 0; round < 200; ++round) {
        WorkerPool pool(1 + round % 4);
        pool.run(task);
        pool.run(task);
    }
    long expected = 0;
    for (int round = 0; round < 200; ++round) {
        int n = 1 + round % 4;
        expected += 2 * n * (n + 1) / 2;
    }
    EXPECT_EQ(sum.load(), expected);
}

TEST(WorkerPoolDeathTest, StdExitWithAPoolOpenJoinsItsIdleThreads) {
    // The way out on a lost connection: std::exit while the pool, a static
    // object, still has its workers; a joinable thread left to its
    // destructor would end the process through std::terminate instead.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            static WorkerPool pool(4);
            int calls = 0;
            // Only the caller's part counts: the others must not touch it.
            auto task = [&calls](int part, int) {
                if (part == 0) ++calls;
            };
            pool.run(task);
            std::exit(calls == 1 ? 7 : 8);
        },
        testing::ExitedWithCode(7), "");
}

// Rows taken by bands by whichever thread asks: every row once, in bands
// of at most the size asked, whatever the rows, the band and the threads.
TEST(WorkerPool, RowBandsHandEveryRowOutOnce) {
    struct Case {
        int rows, band_rows, threads;
    };
    const Case cases[] = {{1080, 8, 4}, {1081, 8, 3}, {7, 8, 4}, {0, 8, 2}, {2160, 1, 7}, {5, 3, 16}, {643, 8, 1}};
    for (const Case& c : cases) {
        std::vector<std::atomic<int>> taken(static_cast<std::size_t>(c.rows));
        std::atomic<bool> too_large{false}, outside{false};
        RowBands bands(c.rows, c.band_rows);
        WorkerPool pool(c.threads);
        auto task = [&](int, int) {
            RowRange r{};
            while (bands.take(r)) {
                if (r.begin < 0 || r.end > c.rows || r.begin >= r.end) outside = true;
                if (r.end - r.begin > c.band_rows) too_large = true;
                for (int y = std::max(r.begin, 0); y < std::min(r.end, c.rows); ++y) ++taken[static_cast<std::size_t>(y)];
            }
        };
        pool.run(task);
        SCOPED_TRACE(testing::Message() << c.rows << " rows by " << c.band_rows << " on " << c.threads << " threads");
        EXPECT_FALSE(outside);
        EXPECT_FALSE(too_large);
        EXPECT_TRUE(std::all_of(taken.begin(), taken.end(), [](const std::atomic<int>& n) { return n == 1; }));
        RowRange after{};
        EXPECT_FALSE(bands.take(after)) << "rows left once the run is over";
    }
}
