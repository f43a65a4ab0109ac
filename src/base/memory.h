// Heap arrays whose loss the program cannot recover from: one clear line on
// standard error and exit status 1 instead of undefined behaviour later.
#pragma once

#include <cstddef>

void* checked_calloc(std::size_t count, std::size_t size, const char* what);

template <typename T>
T* allocate_array(std::size_t count, const char* what) {
    return static_cast<T*>(checked_calloc(count, sizeof(T), what));
}
