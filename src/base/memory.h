// Memory the program cannot do without: heap arrays, every allocation of
// the C++ library and what the X libraries allocate for the program (their
// records of graphics contexts, replies, images: x11/windows/x_memory) end the
// run with one clear line on standard error and exit status 1 when they
// fail, instead of an uncaught exception's abort or a null pointer used
// later. Memory the program can do without (a composer's buffers, which
// another composer can replace) is asked for where a failure is an answer.
#pragma once

#include <cstddef>
#include <new>

// From the start of the run: a failed allocation ends it so.
void end_when_memory_runs_out();

// The end of a run whose memory ran out, from any thread or handler: the
// line and status 1 at once, with no exit handlers (other threads may be
// running, and the X connection may be broken).
[[noreturn]] void end_out_of_memory();

// What a call that gives null only where its memory was not there made
// (XCreateGC, a reply's record), or the end of the run.
template <typename T>
T* must(T* made) {
    if (!made) end_out_of_memory();
    return made;
}

// While one is alive, a failed allocation throws std::bad_alloc for the
// caller to handle. The handler is the process's: make one only where no
// other thread allocates meanwhile.
class AllocationsMayFail {
public:
    AllocationsMayFail() : before_(std::set_new_handler(nullptr)) {}
    ~AllocationsMayFail() { std::set_new_handler(before_); }
    AllocationsMayFail(const AllocationsMayFail&) = delete;
    AllocationsMayFail& operator=(const AllocationsMayFail&) = delete;

private:
    std::new_handler before_;
};

void* checked_calloc(std::size_t count, std::size_t size, const char* what);

template <typename T>
T* allocate_array(std::size_t count, const char* what) {
    return static_cast<T*>(checked_calloc(count, sizeof(T), what));
}
