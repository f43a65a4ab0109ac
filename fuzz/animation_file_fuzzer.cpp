// Fuzz target for the token reader and the animation file reader: every
// input is read as an animation file, from memory and as a file stream, and
// then drives the general token reader over every kind of source (see
// reader_checks.h). A broken promise stops the run, and libFuzzer keeps the
// input as an artifact.
#include <cstdio>
#include <cstdlib>

#include "harness/reader_checks.h"

// Every input is read into this store, which each run leaves empty.
static Store fuzz_store{0, nullptr, reader_checks::fuzz_budget};

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string problem = reader_checks::reader_problem(fuzz_store, data, size);
    if (!problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
