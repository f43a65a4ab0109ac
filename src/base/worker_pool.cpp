#include "base/worker_pool.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>

RowRange part_rows(int part, int parts, int rows) {
    if (parts < 1 || rows < 1) return {0, 0};
    int each = rows / parts, more = rows % parts;
    int begin = part * each + std::min(part, more);
    return {begin, begin + each + (part < more)};
}

int pool_threads(std::size_t pixels, unsigned hardware, bool paced) {
    constexpr std::size_t worth_sharing = std::size_t{1} << 20;
    if (pixels < worth_sharing || hardware < 2 || paced) return 1;
    return static_cast<int>(std::min(hardware, 4u));
}

int threads_that_pay(int threads, int most, double compose_seconds, double wait_seconds) {
    // The share of the server's time that a compose may take: the rest is
    // left for the machine's noise, so the choice does not swing.
    constexpr double margin = 0.7;
    // Below this share of the compose the program is taken to wait for
    // nothing: it is the slower.
    constexpr double hardly = 0.1;
    if (compose_seconds <= 0) return threads;
    if (wait_seconds < hardly * compose_seconds) return std::min(std::max(most, 1), threads * 2);
    double work = compose_seconds * threads;  // a thread's worth, as if alone
    for (int fewer = 1; fewer < threads; ++fewer)
        if (work / fewer <= margin * (compose_seconds + wait_seconds)) return fewer;
    return threads;
}

unsigned usable_processors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<unsigned>(CPU_COUNT(&set));
    return std::thread::hardware_concurrency();
}

// The workers are made with every signal blocked, which they keep: a signal
// is the main thread's to handle, as in a program with no pool.
WorkerPool::WorkerPool(int threads) {
    int wanted = std::max(threads, 1) - 1;
    workers_.reserve(static_cast<std::size_t>(wanted));
    sigset_t all, kept;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &kept);
    for (int part = 1; part <= wanted; ++part) {
        try {
            workers_.emplace_back(&WorkerPool::work, this, part);
        } catch (const std::system_error&) {
            break;  // fewer parts; every part still gets done
        }
    }
    pthread_sigmask(SIG_SETMASK, &kept, nullptr);
}

WorkerPool::~WorkerPool() { stop(); }

void WorkerPool::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    start_.notify_all();
    for (std::thread& t : workers_) t.join();
    workers_.clear();
}

void WorkerPool::run(Task task, void* data) {
    int parts = threads();
    if (parts == 1) return task(data, 0, 1);
    {
        std::lock_guard lock(mutex_);
        task_ = task;
        data_ = data;
        parts_ = parts;
        unfinished_ = parts - 1;
        ++run_number_;
    }
    start_.notify_all();
    task(data, 0, parts);
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return unfinished_ == 0; });
}

void WorkerPool::work(int part) {
    unsigned long done_run = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
        start_.wait(lock, [&] { return stopping_ || run_number_ != done_run; });
        // A run under way is finished before stopping: its caller waits for it.
        if (run_number_ == done_run) return;
        done_run = run_number_;
        Task task = task_;
        void* data = data_;
        int parts = parts_;
        lock.unlock();
        task(data, part, parts);
        lock.lock();
        if (--unfinished_ == 0) done_.notify_one();
    }
}

std::size_t last_level_cache_bytes() {
    long bytes = 0;
#ifdef _SC_LEVEL3_CACHE_SIZE
    bytes = sysconf(_SC_LEVEL3_CACHE_SIZE);
    if (bytes <= 0) bytes = sysconf(_SC_LEVEL2_CACHE_SIZE);
#endif
    return bytes > 0 ? static_cast<std::size_t>(bytes) : 0;
}
