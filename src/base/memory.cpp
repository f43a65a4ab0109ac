#include "base/memory.h"

#include <cstdio>
#include <cstdlib>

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
