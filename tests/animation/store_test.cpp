/*
 * Checks how the text of an animation file becomes a Store: where each value lands, what a dump
 * prints, what is refused and what the memory budget allows. Tables pair a text with the store it
 * should give, or with part of the refusal message, and the parameterized tests run each row. The
 * tests share the fixture's store st, which a new read replaces and TearDown releases. Captured
 * output is fetched with text() before it is judged, because that call also puts the real stream
 * back. The later tests feed failing reads, large input and random bytes.
 */
#include "animation/store.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "animation/scratch.h"

namespace {

using scratch::StoreTest;

// The rows below fill these fields by position, so their order matters. A line takes four values
// and a circle two. The counts are those held after reading: a 0 in the file is expected here as 1
// with zero data, while a negative count keeps its sign and goes with an empty vector.
struct ExpectedPicture {
    std::int64_t hold_seconds;
    int lines_number;
    int circles_number;
    std::vector<int> line_data;    // empty: no data
    std::vector<int> circle_data;
};

// The number stands apart from the vector because a negative one is kept as read: -3 goes with no
// pictures at all. When it is positive, the vector must hold that many entries, since expect_store
// indexes it by the store's count.
struct ExpectedAnimation {
    int pictures_number;
    std::vector<ExpectedPicture> pictures;
};

// A failed ASSERT leaves this helper but not the test that called it, so the caller's next checks
// still run. The counts are asserted before anything is indexed by them.
void expect_store(const Store& st, int number, const std::vector<ExpectedAnimation>& expected) {
    ASSERT_EQ(st.animations_number, number);
    // Zero and negative numbers both mean that no array exists, but the number itself is kept: a
    // file starting with -2 leaves -2 and a null pointer.
    if (number <= 0) {
        EXPECT_EQ(st.animations, nullptr);
        return;
    }
    ASSERT_NE(st.animations, nullptr);
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(number));
    for (int i = 0; i < number; ++i) {
        const Animation& a = st.animations[i];
        SCOPED_TRACE("animation " + std::to_string(i));
        ASSERT_EQ(a.pictures_number, expected[i].pictures_number);
        if (a.pictures_number <= 0) {
            EXPECT_EQ(a.pictures, nullptr);
            continue;
        }
        ASSERT_NE(a.pictures, nullptr);
        for (int j = 0; j < a.pictures_number; ++j) {
            SCOPED_TRACE("picture " + std::to_string(j));
            const Picture& p = a.pictures[j];
            const ExpectedPicture& e = expected[i].pictures[j];
            EXPECT_EQ(p.hold_seconds, e.hold_seconds);
            EXPECT_EQ(p.lines_number, e.lines_number);
            EXPECT_EQ(p.circles_number, e.circles_number);
            std::vector<int> lines, circles;
            // A negative count has a null pointer and leaves the vector empty, which is how the
            // tables write it. The values are copied into int vectors so that they compare
            // directly with the expected numbers.
            if (p.line_data)
                for (int k = 0; k < 4 * p.lines_number; ++k) lines.push_back(p.line_data[k]);
            if (p.circle_data)
                for (int k = 0; k < 2 * p.circles_number; ++k) circles.push_back(p.circle_data[k]);
            EXPECT_EQ(lines, e.line_data);
            EXPECT_EQ(circles, e.circle_data);
            // The reader stores a count of zero as one, so a count below one is a negative one
            // here, and that is the case without a data block.
            EXPECT_EQ(p.line_data == nullptr, p.lines_number < 1);
            EXPECT_EQ(p.circle_data == nullptr, p.circles_number < 1);
        }
    }
}

// The example animation file of the manual: two animations, comments,
// quotes and a zero count of each kind.
const std::string example_text = scratch::example_animation_file();
// Points into example_text, so it must be defined after it. Within one source file such objects
// are initialised from top to bottom, and store_cases further down copies the text through this
// pointer. Despite its name it is the content, not a path.
const char* const example_file = example_text.c_str();

// Compared byte for byte, blanks at the line ends included: three blanks follow each line's four
// values and each circle's two. The field hold_seconds is printed under the label count.
const char* const example_dump =
    "animations_number = 2\n"
    "\n"
    "animations[0].pictures_number = 1\n"
    "\n"
    "animations[0].pictures[0].count = 3\n"
    "animations[0].pictures[0].lines_number = 2\n"
    "animations[0].pictures[0].circles_number = 1\n"
    "Line Data : -50 0 50 0   0 -50 0 50   \n"
    "Circle Data : 0 0   \n"
    "\n"
    "animations[1].pictures_number = 2\n"
    "\n"
    "animations[1].pictures[0].count = 5\n"
    "animations[1].pictures[0].lines_number = 1\n"
    "animations[1].pictures[0].circles_number = 1\n"
    "Line Data : 0 0 0 0   \n"
    "Circle Data : 30 -56   \n"
    "\n"
    "animations[1].pictures[1].count = 2\n"
    "animations[1].pictures[1].lines_number = 1\n"
    "animations[1].pictures[1].circles_number = 1\n"
    "Line Data : 100 100 -100 -100   \n"
    "Circle Data : 0 0   \n"
    "\n";

// The field number is the count as stored and may be negative; the vector animations is then left
// empty.
struct StoreCase {
    const char* what;
    std::string text;
    int number;
    std::vector<ExpectedAnimation> animations;
    const char* dump;  // nullptr: not compared
};

const std::vector<StoreCase> store_cases = {
    {"the example file", example_file, 2,
     {{1, {{3, 2, 1, {-50, 0, 50, 0, 0, -50, 0, 50}, {0, 0}}}},
      {2, {{5, 1, 1, {0, 0, 0, 0}, {30, -56}}, {2, 1, 1, {100, 100, -100, -100}, {0, 0}}}}},
     example_dump},
    {"values keep their low eight bits",
     "1 1 0 2 1  127 128 -128 -200  200 300 -129 0  255 256", 1,
     {{1, {{0, 2, 1, {127, -128, -128, 56, -56, 44, 127, 0}, {-1, 0}}}}}, nullptr},
    {"zero counts become one zero line and one zero circle, reading nothing",
     "1 1 4 0 0 7 8", 1, {{1, {{4, 1, 1, {0, 0, 0, 0}, {0, 0}}}}},
     "animations_number = 1\n\n"
     "animations[0].pictures_number = 1\n\n"
     "animations[0].pictures[0].count = 4\n"
     "animations[0].pictures[0].lines_number = 1\n"
     "animations[0].pictures[0].circles_number = 1\n"
     "Line Data : 0 0 0 0   \n"
     "Circle Data : 0 0   \n\n"},
    {"only the number 0", "0", 0, {}, "animations_number = 0\n\n"},
    {"only comments", "# nothing\n% here either\n", 0, {}, "animations_number = 0\n\n"},
    {"empty file", "", 0, {}, "animations_number = 0\n\n"},
    {"negative number of animations", "-2 1 1 1 1 1 2 3 4 5 6", -2, {},
     "animations_number = -2\n\n"},
    {"negative number of pictures", "2 -3 1 5 1 1 1 2 3 4 5 6", 2,
     {{-3, {}}, {1, {{5, 1, 1, {1, 2, 3, 4}, {5, 6}}}}},
     "animations_number = 2\n\n"
     "animations[0].pictures_number = -3\n\n"
     "animations[1].pictures_number = 1\n\n"
     "animations[1].pictures[0].count = 5\n"
     "animations[1].pictures[0].lines_number = 1\n"
     "animations[1].pictures[0].circles_number = 1\n"
     "Line Data : 1 2 3 4   \n"
     "Circle Data : 5 6   \n\n"},
    {"negative lines_number holds no lines and reads none", "1 1 9 -1 1 40 50", 1,
     {{1, {{9, -1, 1, {}, {40, 50}}}}},
     "animations_number = 1\n\n"
     "animations[0].pictures_number = 1\n\n"
     "animations[0].pictures[0].count = 9\n"
     "animations[0].pictures[0].lines_number = -1\n"
     "animations[0].pictures[0].circles_number = 1\n"
     "Line Data : \n"
     "Circle Data : 40 50   \n\n"},
    {"negative circles_number holds no circles", "1 1 9 1 -5 1 2 3 4", 1,
     {{1, {{9, 1, -5, {1, 2, 3, 4}, {}}}}},
     "animations_number = 1\n\n"
     "animations[0].pictures_number = 1\n\n"
     "animations[0].pictures[0].count = 9\n"
     "animations[0].pictures[0].lines_number = 1\n"
     "animations[0].pictures[0].circles_number = -5\n"
     "Line Data : 1 2 3 4   \n"
     "Circle Data : \n\n"},
    {"a file that ends early reads on zeros", "2 2 3 1 1 10 20", 2,
     {{2, {{3, 1, 1, {10, 20, 0, 0}, {0, 0}}, {0, 1, 1, {0, 0, 0, 0}, {0, 0}}}}, {0, {}}},
     nullptr},
    {"count is widened with its sign and saturates", "2 1 -1 1 1 0 0 0 0 0 0 1 "
     "99999999999 1 1 0 0 0 0 0 0", 2,
     {{1, {{-1, 1, 1, {0, 0, 0, 0}, {0, 0}}}}, {1, {{INT_MAX, 1, 1, {0, 0, 0, 0}, {0, 0}}}}},
     "animations_number = 2\n\n"
     "animations[0].pictures_number = 1\n\n"
     "animations[0].pictures[0].count = -1\n"
     "animations[0].pictures[0].lines_number = 1\n"
     "animations[0].pictures[0].circles_number = 1\n"
     "Line Data : 0 0 0 0   \n"
     "Circle Data : 0 0   \n\n"
     "animations[1].pictures_number = 1\n\n"
     "animations[1].pictures[0].count = 2147483647\n"
     "animations[1].pictures[0].lines_number = 1\n"
     "animations[1].pictures[0].circles_number = 1\n"
     "Line Data : 0 0 0 0   \n"
     "Circle Data : 0 0   \n\n"},
    {"carriage returns right after numbers do no harm",
     "1\r\n1\r\n3 1 1\r\n-50 0 50 0\r\n10 20\r\n", 1,
     {{1, {{3, 1, 1, {-50, 0, 50, 0}, {10, 20}}}}}, nullptr},
    {"carriage returns inside comments do no harm", "1 1 3 1 1 # a note\r\n1 2 3 4 5 6\r\n",
     1, {{1, {{3, 1, 1, {1, 2, 3, 4}, {5, 6}}}}}, nullptr},
    {"a carriage return after a blank shifts the values", "1\n1\n3 1 1\n1 2 \r\n3 4\n5 6\n", 1,
     {{1, {{3, 1, 1, {1, 2, 0, 3}, {4, 5}}}}}, nullptr},
    {"a carriage return on a blank line shifts the values", "1\n\r\n1\n3 1 1\n", 1,
     {{0, {}}}, nullptr},
    {"a carriage return after a closing quote shifts the values",
     "1 1 '3'\r\n1 1 1 2 3 4 5 6", 1, {{1, {{3, 1, 1, {0, 0, 0, 0}, {1, 1}}}}}, nullptr},
};

// GoogleTest finds this by the argument's type and shows the description, where it would otherwise
// print the bytes of the whole record.
void PrintTo(const StoreCase& c, std::ostream* os) { *os << c.what; }

// StoreTest is already a Test, so the parameter is added through WithParamInterface; TestWithParam
// would bring in a second Test base.
class AnimationStoreCases : public StoreTest,
                            public ::testing::WithParamInterface<StoreCase> {};

TEST_P(AnimationStoreCases, ReadsRecordsAndDumps) {
    const StoreCase& c = GetParam();
    // The same text from a file and from a byte block.
    auto path = scratch::test_dir() / "case.dat";
    scratch::write_file(path, c.text);
    std::FILE* file = std::fopen(path.c_str(), "r");
    ASSERT_NE(file, nullptr);
    // The stream stays the caller's: it is closed here after the reading, not by read_animations.
    read_animations(st, file);
    std::fclose(file);
    expect_store(st, c.number, c.animations);
    if (c.dump) {
        EXPECT_EQ(dump_text(), c.dump);
    }

    // The store still holds the result from the file, so this second read also covers replacing a
    // filled store. Equal expectations after both reads show that the two ways in agree.
    read_text(c.text);
    expect_store(st, c.number, c.animations);
    if (c.dump) {
        EXPECT_EQ(dump_text(), c.dump);
    }
}

// Test names must be unique and hold no blanks, so case_name reduces "only the number 0" to
// OnlyTheNumber0. Two descriptions that differ only in punctuation or blanks would collide.
INSTANTIATE_TEST_SUITE_P(Animation, AnimationStoreCases, ::testing::ValuesIn(store_cases),
                         [](const auto& run) { return scratch::case_name(run.param.what); });

using AnimationStore = StoreTest;

TEST_F(AnimationStore, DumpWithoutArgumentWritesStandardOutput) {
    read_text(example_file);
    scratch::CapturedStream out(1, stdout, scratch::test_dir() / "stdout.txt");
    dump_animations(st);
    // text() restores standard output before the comparison, so a failure report reaches the
    // terminal and not the captured file.
    EXPECT_EQ(out.text(), example_dump);
}

TEST_F(AnimationStore, FreeEmptiesTheStoreAndMayBeRepeated) {
    read_text(example_file);
    free_animations(st);
    EXPECT_EQ(st.animations_number, 0);
    EXPECT_EQ(st.animations, nullptr);
    // Freeing leaves an empty store, which is why a second call is harmless. TearDown depends on
    // this too, as it frees once more after the test.
    free_animations(st);
    EXPECT_EQ(dump_text(), "animations_number = 0\n\n");
}

TEST_F(AnimationStore, ReadingAgainReplacesTheStore) {
    read_text(example_file);
    read_text("1 1 7 1 1 1 2 3 4 5 6");
    expect_store(st, 1, {{1, {{7, 1, 1, {1, 2, 3, 4}, {5, 6}}}}});
    // A negative count must replace the earlier store as well: the old array goes and -4 stays
    // with a null pointer.
    read_text("-4");
    expect_store(st, -4, {});
}

// What the store holds, in the bytes the budget charges for it.
std::uint64_t store_bytes(const Store& st) {
    if (st.animations_number <= 0 || !st.animations) return 0;
    // Each block is charged separately, in step with how the store is laid out: one for the
    // animations, one for each picture array, one for each set of lines or circles. The counts are
    // widened to 64 bits before multiplying so that the product cannot overflow int.
    std::uint64_t bytes = animation_block_cost(std::uint64_t(st.animations_number) * sizeof(Animation));
    for (int i = 0; i < st.animations_number; ++i) {
        const Animation& a = st.animations[i];
        if (a.pictures_number <= 0) continue;
        bytes += animation_block_cost(std::uint64_t(a.pictures_number) * sizeof(Picture));
        for (int j = 0; j < a.pictures_number; ++j) {
            const Picture& p = a.pictures[j];
            // A value takes one byte, hence 4 for each line and 2 for each circle. Negative counts
            // own no block and must be skipped, as the cast would turn them into enormous sizes.
            if (p.lines_number > 0) bytes += animation_block_cost(4 * std::uint64_t(p.lines_number));
            if (p.circles_number > 0) bytes += animation_block_cost(2 * std::uint64_t(p.circles_number));
        }
    }
    return bytes;
}

// Checks that every pointer agrees with its count, so that a reader of the
// store (playback, dump, free) can trust it.
void expect_consistent_store(const Store& st) {
    if (st.animations_number <= 0) {
        EXPECT_EQ(st.animations, nullptr);
        return;
    }
    ASSERT_NE(st.animations, nullptr);
    for (int i = 0; i < st.animations_number; ++i) {
        const Animation& a = st.animations[i];
        // This also guards the loop below: when pictures is null the count is not positive, so
        // nothing is dereferenced.
        ASSERT_EQ(a.pictures == nullptr, a.pictures_number <= 0) << "animation " << i;
        for (int j = 0; j < a.pictures_number; ++j) {
            const Picture& p = a.pictures[j];
            // Zero is never a valid stored count, because the reader replaces it with one zero
            // line or circle. That leaves negative counts as the ones with null data.
            ASSERT_NE(p.lines_number, 0);
            ASSERT_NE(p.circles_number, 0);
            ASSERT_EQ(p.line_data == nullptr, p.lines_number < 0);
            ASSERT_EQ(p.circle_data == nullptr, p.circles_number < 0);
        }
    }
}

struct RefusalCase {
    const char* what;
    std::string text;
    const char* reason;  // a part of the message that says why
};

// 1048576 nines. The message is expected to show the first twenty digits followed by dots, so it
// stays short however long the token is.
std::string big_digits() { return std::string(1 << 20, '9'); }

// The budget behind these texts is 64 MiB, or 67108864 bytes. For 2000000 pictures that leaves
// about 33 bytes each, which must cover the record and its two data blocks, so even pictures read
// as zeros go past it. In the counts beyond int, the sign and leading zeros are dropped from the
// message (+0002147483648 is shown as 2147483648), and 3000000000x is shown up to the x.
const std::vector<RefusalCase> refusal_cases = {
    {"huge number of animations", "2147483647", "2147483647 animations need more than 64 MiB"},
    {"huge number of pictures", "1 2147483647",
     "animation 0 with 2147483647 pictures takes it past 64 MiB"},
    {"huge number of lines", "1 1 5 2147483647 1",
     "animation 0, picture 0 with 2147483647 lines takes it past 64 MiB"},
    {"huge number of circles", "1 1 5 1 2147483647 1 2 3 4",
     "animation 0, picture 0 with 2147483647 circles takes it past 64 MiB"},
    {"many pictures read on zeros past the end", "1 2000000", "takes it past 64 MiB"},
    // A count beyond int is named as the file writes it, not as the
    // INT_MAX it was read as.
    {"a megabyte of digits as the count", big_digits(),
     "its 99999999999999999999... animations need more than 64 MiB"},
    {"ten to the 32 animations", "100000000000000000000000000000000",
     "its 10000000000000000000... animations need more than 64 MiB"},
    {"pictures beyond int", "1 +0002147483648",
     "animation 0 with 2147483648 pictures takes it past 64 MiB"},
    {"lines beyond int", "1 1 5 99999999999 1",
     "animation 0, picture 0 with 99999999999 lines takes it past 64 MiB"},
    {"circles beyond int", "1 1 5 1 3000000000x 1 2 3 4",
     "animation 0, picture 0 with 3000000000 circles takes it past 64 MiB"},
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.what; }

class AnimationRefusals : public StoreTest,
                          public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(AnimationRefusals, RefusesWithOneLineAndRunsOn) {
    const RefusalCase& c = GetParam();
    scratch::CapturedStream err(2, stderr, scratch::test_dir() / "stderr.txt");
    read_text(c.text, "hostile.dat");
    std::string message = err.text();
    EXPECT_EQ(st.animations_number, 0);
    EXPECT_EQ(st.animations, nullptr);
    // rfind with position 0 looks at the very start only, so this tests for a prefix.
    EXPECT_EQ(message.rfind("xprismoire: animation file hostile.dat refused: ", 0), 0u)
        << message;
    EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    // The first line break being the last character means there is exactly one line. An empty
    // message would satisfy this as well, since both sides wrap to npos; the prefix check above
    // rules that out.
    EXPECT_EQ(message.find('\n'), message.size() - 1) << "one line: " << message;
    EXPECT_EQ(dump_text(), "animations_number = 0\n\n");
}

INSTANTIATE_TEST_SUITE_P(Animation, AnimationRefusals, ::testing::ValuesIn(refusal_cases),
                         [](const auto& run) { return scratch::case_name(run.param.what); });

TEST_F(AnimationStore, RefusalThroughLoadNamesTheFile) {
    auto path = scratch::test_dir() / "huge.dat";
    // 100000000 lines need 400000000 bytes, far past 64 MiB, so the count alone causes the refusal
    // and no line values are needed in the file.
    scratch::write_file(path, "1 1 5 100000000 1\n");
    std::string name = path.string();
    scratch::CapturedStream err(2, stderr, scratch::test_dir() / "stderr.txt");
    load_animations(st, name.c_str());
    EXPECT_EQ(err.text(), "xprismoire: animation file " + name +
                              " refused: animation 0, picture 0 with 100000000 lines takes "
                              "it past 64 MiB\n");
    EXPECT_EQ(st.animations_number, 0);
}

// A read that fails refuses the file, as a file that cannot be opened is
// refused: one line naming it and the failure, no animations, and the run
// goes on. Reading stops at the failure.
TEST_F(AnimationStore, AReadThatFailsRefusesTheFile) {
    // Two animations read, then the file fails: what came before is not kept.
    struct FailingFile {
        std::string text;
        std::size_t position = 0;
        int reads_after_failure = 0;
    };
    // The other callbacks stay null: the stream is only read, and closing it leaves the cookie
    // alone, which is a local object of this test.
    cookie_io_functions_t io{};
    io.read = [](void* cookie, char* into, std::size_t size) -> ssize_t {
        auto& file = *static_cast<FailingFile*>(cookie);
        // Returning -1 with errno set reports an error, whereas 0 would report the end of the
        // file, and a file that ends early is accepted and read on as zeros. The test depends on
        // that difference.
        if (file.position == file.text.size()) {
            ++file.reads_after_failure;
            errno = EIO;
            return -1;
        }
        std::size_t n = std::min(size, file.text.size() - file.position);
        std::memcpy(into, file.text.data() + file.position, n);
        file.position += n;
        return static_cast<ssize_t>(n);
    };
    // An animation with one picture, one line and one circle takes ten values, so the ones here
    // complete the first animation and begin the second. The claim of 2000000 animations leaves
    // plenty still to read, so a reader that carried on after the error would show up in the
    // counter.
    FailingFile failing{"2000000 1 1 1 1 1 1 1 1 1 1 1 1 "};
    std::FILE* file = fopencookie(&failing, "r", io);
    ASSERT_NE(file, nullptr);
    // Without a buffer the reads go straight to the callback, so its counter reflects what the
    // reader does. This has to come before the first read from the stream.
    std::setvbuf(file, nullptr, _IONBF, 0);
    scratch::CapturedStream err(2, stderr, scratch::test_dir() / "stderr.txt");
    read_animations(st, file, "failing.dat");
    std::fclose(file);
    EXPECT_EQ(err.text(), "xprismoire: animation file failing.dat refused: it cannot be read: Input/output error\n");
    EXPECT_EQ(st.animations_number, 0);
    EXPECT_EQ(st.animations, nullptr);
    EXPECT_EQ(failing.reads_after_failure, 1) << "the rest is not read on zeros";

    // The kernel's own: a process's memory reads as a regular file that fails
    // at its first byte.
    scratch::CapturedStream again(2, stderr, scratch::test_dir() / "stderr-mem.txt");
    // The earlier capture has already given standard error back through text(), so this second one
    // saves the real stream, and the order in which the two are destroyed does no harm.
    AnimationSearch search = load_animations(st, "/proc/self/mem", "/nonexistent-data-dir");
    EXPECT_EQ(again.text(),
              "xprismoire: animation file /proc/self/mem refused: it cannot be read: Input/output error\n");
    EXPECT_EQ(st.animations_number, 0);
    EXPECT_EQ(no_file_line(search), "") << "said once, by the refusal";
}

// Names from outside stay on the line, whichever line names them.
TEST_F(AnimationStore, NamesWithLineBreaksStayOnTheLine) {
    const std::string name = (scratch::test_dir() / "two\nlines\x1b.dat").string();
    // The doubled backslashes make this the visible form: the line break becomes a backslash and
    // n, and the escape byte becomes a backslash followed by x1b.
    const std::string shown = (scratch::test_dir() / "two\\nlines\\x1b.dat").string();
    EXPECT_EQ(no_file_line(load_animations(st, name.c_str(), "/nonexistent-data-dir")),
              "xprismoire: no animation file found (tried: " + shown + ")");
    scratch::write_file(name, "3");
    // Write permission is kept because the same file is written again below; with no permissions
    // at all that would fail. Reading is denied to everyone but root, hence the check of the user
    // id.
    std::filesystem::permissions(name, std::filesystem::perms::owner_write);
    if (geteuid() != 0) {
        EXPECT_EQ(no_file_line(load_animations(st, name.c_str(), "/nonexistent-data-dir")),
                  "xprismoire: animation file " + shown + " refused: permission denied");
    }
    scratch::write_file(name, "2147483647");
    std::filesystem::permissions(name, std::filesystem::perms::owner_read);
    scratch::CapturedStream err(2, stderr, scratch::test_dir() / "stderr.txt");
    load_animations(st, name.c_str(), "/nonexistent-data-dir");
    // This refusal comes from the content, so it is printed on standard error during the load. The
    // failure to open above was reported through the returned AnimationSearch instead.
    EXPECT_EQ(err.text(), "xprismoire: animation file " + shown +
                              " refused: its 2147483647 animations need more than 64 MiB\n");
}

TEST_F(AnimationStore, BudgetCountsEveryRecordAndValueExactly) {
    // One animation, one picture of 10 lines and no circles (one zero circle).
    const std::string text = "1 1 3 10 0";
    // The four blocks of the text "1 1 3 10 0": the animation, the picture, 4 * 10 = 40 bytes of
    // lines and 2 bytes for the circle that stands in for the count of zero. The line values are
    // absent from the text and read as zeros, but are charged all the same.
    const std::size_t exact = animation_block_cost(sizeof(Animation)) +
                              animation_block_cost(sizeof(Picture)) + animation_block_cost(4 * 10) +
                              animation_block_cost(2);
    struct Case {
        std::size_t budget;
        bool accepted;
    };
    // The limit is inclusive: a budget equal to the cost is accepted, and one byte less is
    // refused.
    for (const Case& c : std::vector<Case>{{exact, true}, {exact + 1, true},
                                           {exact - 1, false}, {sizeof(Animation), false},
                                           {0, false}}) {
        SCOPED_TRACE(c.budget);
        st.memory_budget = c.budget;
        scratch::CapturedStream err(2, stderr, scratch::test_dir() / "stderr.txt");
        read_text(text);
        std::string message = err.text();
        EXPECT_EQ(st.animations_number, c.accepted ? 1 : 0);
        EXPECT_EQ(message.empty(), c.accepted) << message;
        if (c.accepted) {
            EXPECT_EQ(store_bytes(st), exact);
        }
    }
}

TEST_F(AnimationStore, HonestLargeFileIsReadWhole) {
    std::string text = "1 2000\n";
    std::string picture = "2 100 1";
    for (int k = 0; k < 100; ++k) picture += " 1 2 3 4";
    picture += " 5 6\n";
    for (int j = 0; j < 2000; ++j) text += picture;
    scratch::CapturedStream err(2, stderr, scratch::test_dir() / "stderr.txt");
    read_text(text);
    EXPECT_EQ(err.text(), "");
    ASSERT_EQ(st.animations_number, 1);
    ASSERT_EQ(st.animations[0].pictures_number, 2000);
    // The last picture is checked because a value lost or doubled anywhere before it would shift
    // these. Index 399 is 4 * 100 - 1, the final value of the hundredth line.
    const Picture& last = st.animations[0].pictures[1999];
    EXPECT_EQ(last.lines_number, 100);
    EXPECT_EQ(last.line_data[399], 4);
    EXPECT_EQ(last.circle_data[1], 6);
}

TEST_F(AnimationStore, MegabyteTokenIsOneValueAndReadingGoesOnAfterIt) {
    // The long token stands where hold_seconds is read and yields 0. Were it split into pieces,
    // each piece would count as a value and push the following counts and data out of place.
    std::string text = "1 1 " + std::string(1 << 20, 'x') + " 1 1 1 2 3 4 5 6";
    read_text(text);
    expect_store(st, 1, {{1, {{0, 1, 1, {1, 2, 3, 4}, {5, 6}}}}});
}

TEST_F(AnimationStore, RandomBytesStayWithinTheBudget) {
    // Fixed seeds: bytes of every value, and a soup of the file's own
    // characters which makes counts and values far more often.
    static const char soup_bytes[] = "0123456789-+ ,:;\t\n#%$!'\"\r\0x";
    // The length is given because the characters include a NUL: built from the pointer alone, the
    // string would stop there and lose the x after it. The minus one drops the literal's own
    // terminator.
    const std::string soup(soup_bytes, sizeof soup_bytes - 1);
    std::srand(20240611);
    st.memory_budget = 1 << 20;  // keeps the many runs quick
    std::FILE* sink = std::fopen("/dev/null", "w");
    ASSERT_NE(sink, nullptr);
    for (int run = 0; run < 400; ++run) {
        // Lengths run from 0 to 1499, so empty input can occur too. Odd runs take bytes of any
        // value, even runs draw from the soup.
        std::string bytes(std::rand() % 1500, '\0');
        for (char& b : bytes)
            b = run % 2 ? char(std::rand() % 256) : soup[std::rand() % soup.size()];
        scratch::CapturedStream err(2, stderr, scratch::test_dir() / "stderr.txt");
        read_text(bytes, "random.dat");
        std::string message = err.text();
        SCOPED_TRACE("run " + std::to_string(run));
        if (!message.empty()) {
            EXPECT_EQ(st.animations_number, 0);
            EXPECT_EQ(message.rfind("xprismoire: animation file random.dat refused: ", 0), 0u);
        }
        // Consistency is checked first, as the cost, the dump and the release that follow all walk
        // the store by its counts and pointers. The dump goes to /dev/null because its purpose
        // here is to touch the stored values, not to be compared.
        expect_consistent_store(st);
        EXPECT_LE(store_bytes(st), st.memory_budget);
        dump_animations(st, sink);
        free_animations(st);
    }
    std::fclose(sink);
}

}  // namespace
