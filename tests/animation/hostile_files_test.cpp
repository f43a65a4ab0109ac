// Animation files made to hurt: counts at the limits of int, counts that
// only fit because the file ends early, single tokens of megabytes, NUL
// bytes, random bytes. Each is loaded as the program loads it, in a child
// process of its own whose peak memory is measured: every case is either
// read or refused with one line, and none takes more than the store's
// budget and a little besides.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "animation/scratch.h"
#include "animation/store.h"
#include "harness/process_figures.h"

namespace {

// What the whole reading may cost beyond the budget: the stdio buffer, the
// message, page granularity. The sanitized build keeps shadow memory and
// larger block headers besides.
#if defined(__SANITIZE_ADDRESS__)
constexpr long margin_kb = 24 * 1024;
#else
constexpr long margin_kb = 8 * 1024;
#endif

struct Outcome {
    long peak_growth_kb = -1;  // above the resident size when reading began
    int animations_number = 0;
    bool consistent = false;   // every pointer agrees with its count
    char message[512] = {};    // standard error, cut
};

bool store_consistent(const Store& st) {
    if (st.animations_number <= 0) return st.animations == nullptr;
    if (!st.animations) return false;
    for (int i = 0; i < st.animations_number; ++i) {
        const Animation& a = st.animations[i];
        if ((a.pictures == nullptr) != (a.pictures_number <= 0)) return false;
        for (int j = 0; j < a.pictures_number; ++j) {
            const Picture& p = a.pictures[j];
            if (p.lines_number == 0 || p.circles_number == 0) return false;
            if ((p.line_data == nullptr) != (p.lines_number < 0)) return false;
            if ((p.circle_data == nullptr) != (p.circles_number < 0)) return false;
        }
    }
    return true;
}

// Loads the file in a forked child, as start-up does, and reports back.
Outcome load_in_child(const std::string& path, const std::string& err_path) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        std::FILE* err = std::freopen(err_path.c_str(), "w", stderr);
        Outcome o;
        // Start the high-water mark afresh at what the child holds now.
        if (std::FILE* reset = std::fopen("/proc/self/clear_refs", "w")) {
            std::fputs("5", reset);
            std::fclose(reset);
        }
        long before = process_status_kb(getpid(), "VmRSS");
        Store st;
        load_animations(st, path.c_str());
        o.peak_growth_kb = process_status_kb(getpid(), "VmHWM") - before;
        o.animations_number = st.animations_number;
        o.consistent = store_consistent(st);
        free_animations(st);
        if (err) std::fflush(err);
        std::string text = scratch::read_file(err_path);
        std::snprintf(o.message, sizeof o.message, "%s", text.c_str());
        ssize_t written = write(fds[1], &o, sizeof o);
        _exit(written == static_cast<ssize_t>(sizeof o) ? 0 : 1);
    }
    close(fds[1]);
    Outcome o;
    ssize_t got = read(fds[0], &o, sizeof o);
    close(fds[0]);
    int raw = 0;
    waitpid(child, &raw, 0);
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << "the reading child ended badly: " << raw;
    EXPECT_EQ(got, static_cast<ssize_t>(sizeof o));
    return o;
}

std::string random_bytes(unsigned seed, std::size_t length) {
    std::string bytes(length, '\0');
    for (char& b : bytes) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<char>(seed >> 16);
    }
    return bytes;
}

std::string repeated(const std::string& unit, std::size_t times) {
    std::string text;
    text.reserve(unit.size() * times);
    for (std::size_t i = 0; i < times; ++i) text += unit;
    return text;
}

enum class Ends { read, refused, either };

struct HostileCase {
    const char* what;
    std::function<std::string()> bytes;
    Ends ends;
    int animations_number = 0;  // as read, when read
};

const std::vector<HostileCase> hostile_cases = {
    {"animations at INT_MIN", [] { return std::string("-2147483648 1 1 1 1 1 2 3 4"); }, Ends::read, INT_MIN},
    {"animations beyond INT_MIN saturate", [] { return std::string("-99999999999999999999"); },
     Ends::read, INT_MIN},
    {"animations at INT_MAX minus one", [] { return std::string("2147483646"); }, Ends::refused},
    {"pictures at INT_MIN", [] { return std::string("2 -2147483648 -2147483647"); }, Ends::read, 2},
    {"lines and circles at INT_MIN", [] { return std::string("1 1 5 -2147483648 -2147483648 7"); },
     Ends::read, 1},
    {"circles beyond INT_MAX saturate and are refused",
     [] { return std::string("1 1 5 1 99999999999999999999 1 2 3 4"); }, Ends::refused},
    {"pictures that fit only because the file ends early",
     [] { return std::string("1 1700000"); }, Ends::refused},
    {"animations of one empty picture each",
     [] { return "1200000 " + repeated("1 0 0 0 ", 1200000); }, Ends::refused},
    {"a quoted token of 16 MB that never closes",
     [] { return "'" + std::string(16 << 20, '7'); }, Ends::refused},
    {"a comment of 16 MB without a line end", [] { return "#" + std::string(16 << 20, '1'); }, Ends::read},
    {"16 MB of separators", [] { return repeated(" ,:;\t\n", (16 << 20) / 6); }, Ends::read},
    {"4 MB of NUL bytes", [] { return std::string(4 << 20, '\0'); }, Ends::read},
    {"NUL bytes ending numbers",
     [] { return std::string("1\0 1\0 3\0 1 1 1 2 3 4 5 6", 24); }, Ends::read, 1},
    {"only comments, megabytes", [] { return repeated("# a remark\n% another\n", 200000); }, Ends::read},
    {"a megabyte of random bytes", [] { return random_bytes(7, 1 << 20); }, Ends::either},
    {"another megabyte of random bytes", [] { return random_bytes(1234567, 1 << 20); }, Ends::either},
    {"a million small pictures, each value given",
     [] { return "1 1000000 " + repeated("1 1 1 1 2 3 4 5 6 ", 1000000); }, Ends::refused},
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.what; }

// The parent holds no store: each case is read in a child of its own.
class AnimationHostileFiles : public ::testing::TestWithParam<HostileCase> {};

TEST_P(AnimationHostileFiles, ReadOrRefusedWithinTheBudget) {
    const HostileCase& c = GetParam();
    auto dir = scratch::test_dir();
    std::string path = (dir / "hostile.dat").string();
    scratch::write_file(path, c.bytes());
    Outcome o = load_in_child(path, (dir / "stderr.txt").string());

    const long bound_kb = static_cast<long>(default_animation_memory_budget / 1024) + margin_kb;
    EXPECT_GE(o.peak_growth_kb, 0);
    EXPECT_LE(o.peak_growth_kb, bound_kb) << "peak memory of the reading";
    EXPECT_TRUE(o.consistent);
    std::string message = o.message;
    if (c.ends == Ends::refused) {
        EXPECT_EQ(o.animations_number, 0);
        EXPECT_EQ(message.rfind("xprismoire: animation file " + path + " refused: ", 0), 0u)
            << message;
        EXPECT_EQ(message.find('\n'), message.size() - 1) << "one line: " << message;
    } else if (c.ends == Ends::either) {
        // Random bytes: whichever it is, read without a word or refused with one line.
        if (!message.empty()) {
            EXPECT_EQ(o.animations_number, 0);
            EXPECT_EQ(message.find('\n'), message.size() - 1) << message;
        }
    } else {
        EXPECT_EQ(message, "");
        EXPECT_EQ(o.animations_number, c.animations_number);
    }
    ::testing::Test::RecordProperty("peak_growth_kb", std::to_string(o.peak_growth_kb));
    std::printf("[ memory   ] %s: peak %ld kB above the start\n", c.what, o.peak_growth_kb);
}

INSTANTIATE_TEST_SUITE_P(Animation, AnimationHostileFiles, ::testing::ValuesIn(hostile_cases),
                         [](const auto& run) { return scratch::case_name(run.param.what); });

}  // namespace

// Names that are there but are no file to read are refused at once, with
// one line naming them and what is wrong; the run goes on without
// animations. (Each would hang or spin if it were read: a FIFO nobody
// writes, an endless device.)
TEST(AnimationFilesThatAreNotFiles, AreRefusedWithOneLine) {
    const std::filesystem::path dir = scratch::test_dir();
    const std::string fifo = (dir / "fifo.dat").string();
    std::filesystem::remove(fifo);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string sparse = (dir / "sparse.dat").string();
    {
        std::FILE* f = std::fopen(sparse.c_str(), "w");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(ftruncate(fileno(f), off_t{1} << 30), 0);  // 1 GiB of nothing, on no disk
        std::fclose(f);
    }
    struct Case {
        std::string name;
        std::string why;
    };
    const Case cases[] = {
        {dir.string(), "a folder, not a file"},
        {fifo, "not a regular file"},
        {"/dev/zero", "not a regular file"},
        {sparse, "too large: 1073741824 bytes, more than the 536870912 an animation file may have"},
    };
    for (const Case& c : cases) {
        Store st;
        AnimationSearch search = load_animations(st, c.name.c_str(), "/nonexistent-data-dir");
        EXPECT_FALSE(search.found) << c.name;
        EXPECT_EQ(no_file_line(search), "xprismoire: animation file " + c.name + " refused: " + c.why);
        EXPECT_EQ(search.tried, std::vector<std::string>{c.name}) << "an absolute name is tried as it stands only";
        EXPECT_EQ(st.animations_number, 0);
    }
    // Unreadable: only where permissions are checked (not for root).
    if (geteuid() != 0) {
        const std::string locked = (dir / "locked.dat").string();
        std::ofstream(locked) << "1 1 1 1 0 0 1 1 0 0 1\n";
        std::filesystem::permissions(locked, std::filesystem::perms::none);
        Store st;
        EXPECT_EQ(no_file_line(load_animations(st, locked.c_str(), "/nonexistent-data-dir")),
                  "xprismoire: animation file " + locked + " refused: permission denied");
    }
}
