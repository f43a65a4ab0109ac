// Every input the fuzzer ever failed on, kept in fuzz_regressions/, and its
// seed corpus with the installed animation file, replayed through the token
// reader and the animation file reader with the fuzzer's own checks, at the
// fuzzer's budget and at the program's.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "harness/reader_checks.h"
#include "animation/scratch.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> replayed_inputs() {
    const fs::path source = XPRISMOIRE_SOURCE_DIR;
    std::vector<fs::path> inputs = {source / "data" / "animation.dat"};
    for (const fs::path& dir : {source / "fuzz" / "corpus", source / "tests" / "animation" / "fuzz_regressions"}) {
        if (!fs::is_directory(dir)) continue;
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.is_regular_file()) inputs.push_back(entry.path());
    }
    return inputs;
}

TEST(AnimationFuzzRegressions, EveryKeptInputKeepsTheReadersPromises) {
    std::vector<fs::path> inputs = replayed_inputs();
    // The seed corpus is always there; the regressions folder holds what
    // the fuzzer found, if it ever found anything.
    ASSERT_GT(inputs.size(), 5u);
    for (const fs::path& input : inputs) {
        std::string bytes = scratch::read_file(input);
        for (std::size_t budget : {reader_checks::fuzz_budget, default_animation_memory_budget}) {
            SCOPED_TRACE(input.string() + " with a budget of " + std::to_string(budget));
            Store st;
            st.memory_budget = budget;
            scratch::CapturedStream err(2, stderr, scratch::test_dir() / "stderr.txt");
            std::string problem = reader_checks::reader_problem(
                st, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
            EXPECT_EQ(problem, "");
        }
    }
}

}  // namespace
