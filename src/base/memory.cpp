#include "base/memory.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

// Called by operator new when the memory is not there, on any thread, and
// by the X libraries' handlers: only what is safe without memory, one write
// and the immediate end (the worker threads may be running, so no exit
// handlers run).
void end_out_of_memory() {
    static const char line[] = "xprismoire: out of memory: the program's memory limit or the system's was reached\n";
    ssize_t ignored = write(STDERR_FILENO, line, sizeof line - 1);
    (void)ignored;
    _exit(1);
}

void end_when_memory_runs_out() { std::set_new_handler(end_out_of_memory); }

void* checked_calloc(std::size_t count, std::size_t size, const char* what) {
    // calloc of 0 may return nullptr legitimately; ask for one element so
    // that a null result always means the memory was not there.
    void* block = std::calloc(count ? count : 1, size ? size : 1);
    if (!block) {
        std::fprintf(stderr, "xprismoire: out of memory for %s (%zu x %zu bytes)\n",
                     what, count, size);
        std::exit(1);
    }
    return block;
}
