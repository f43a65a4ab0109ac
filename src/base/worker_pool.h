// A few threads that share one task between them by parts, for the work of
// a frame that splits by rows. The caller does part 0 itself and returns
// once every part is done, so each run is also a barrier. Nothing is
// allocated per run: a task is a function and a pointer to its data.
//
// The workers only ever run the tasks they are given; they wait on a
// condition variable between runs. stop() (also the destructor) wakes and
// joins them. At any ending the workers are idle, since a run returns only
// when every part is done, so a pool that the process leaves open when it
// exits holds nothing up.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

// The parts' half-open ranges of `rows` rows, as even as they come; the
// first parts take one more row when they do not divide evenly.
struct RowRange {
    int begin, end;
};
RowRange part_rows(int part, int parts, int rows);

// Rows handed out by bands of `band_rows` to whichever part asks next,
// from any thread: a part that ends its band early, or that was woken
// late, takes more of them, so that at the end of a run no part waits long
// for another's rows. Every row is handed out once; the bands go in order.
class RowBands {
public:
    RowBands(int rows, int band_rows) : rows_(std::max(rows, 0)), band_rows_(std::max(band_rows, 1)) {}
    // The next band, or false once every row is handed out.
    bool take(RowRange& out) {
        int band = next_.fetch_add(1, std::memory_order_relaxed);
        long begin = static_cast<long>(band) * band_rows_;
        if (begin >= rows_) return false;
        out = {static_cast<int>(begin), static_cast<int>(std::min<long>(begin + band_rows_, rows_))};
        return true;
    }

private:
    int rows_, band_rows_;
    std::atomic<int> next_{0};
};

// How many threads share a frame of this many pixels of work: one below
// about a million, where waking threads costs more than it saves, else as
// many as the machine has, up to four. Paced frames (frames_paced) take one
// thread too: they have time to spare, and more threads only cost more CPU
// for the same frame. `hardware` is what usable_processors says (0: not
// known).
int pool_threads(std::size_t pixels, unsigned hardware, bool paced);

// Frames back to back, whose next cell the server draws while the program
// composes: over a span of frames the compose took `compose_seconds` of
// wall time a frame on `threads` threads, and the program then waited
// `wait_seconds` a frame for the server. Where the server is the slower,
// fewer threads keep up as long as the longer compose still ends well
// before the server does, and each thread less is CPU saved; where the
// program hardly waits, it is the slower, and more threads (up to `most`)
// pay for themselves. Returns the threads for the next span.
int threads_that_pay(int threads, int most, double compose_seconds, double wait_seconds);

// The processors this process may run on (its affinity, as taskset or a
// container's cpuset leaves it), or what std::thread::hardware_concurrency
// says where that cannot be read.
unsigned usable_processors();
// The largest cache the machine says it has, in bytes; 0 where it says
// nothing.
std::size_t last_level_cache_bytes();

class WorkerPool {
public:
    // A task must not throw: it runs on a worker, where nothing catches.
    using Task = void (*)(void* data, int part, int parts);

    // `threads` parts, the caller's one among them: threads - 1 workers.
    // Should the system refuse a thread, the pool keeps those it has.
    explicit WorkerPool(int threads = 1);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    int threads() const { return static_cast<int>(workers_.size()) + 1; }
    // Runs task(data, part, threads()) for every part; the caller does part 0.
    // From one thread at a time, never from a task.
    void run(Task task, void* data);
    template <typename F>
    void run(F& f) {
        run([](void* data, int part, int parts) { (*static_cast<F*>(data))(part, parts); }, &f);
    }
    // The workers are woken and joined; later runs are done by the caller
    // alone. Safe to call again.
    void stop();

private:
    void work(int part);

    std::mutex mutex_;
    std::condition_variable start_, done_;
    std::vector<std::thread> workers_;
    Task task_ = nullptr;
    void* data_ = nullptr;
    int parts_ = 1;
    unsigned long run_number_ = 0;  // which run the workers are to do
    int unfinished_ = 0;            // workers still in the current run
    bool stopping_ = false;
};
