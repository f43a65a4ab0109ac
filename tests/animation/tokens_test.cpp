/*
 * Runs one input through a token reader three ways, from a string, a byte block and a stdio
 * stream, and demands the same list of tokens from all three. Tables of cases drive the
 * parameterised tests: the tokens_of_ helpers wrap the input as one kind of source and pass it to
 * all_tokens, which reads until the end. The number table also holds the integers that
 * read_integer must give for the same bytes. The plain tests after the tables cover what a list of
 * tokens can't show, such as where the cursor rests, failing reads, NUL bytes and values beyond
 * the range of int.
 */
#include "animation/tokens.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "animation/scratch.h"

namespace {

// Holds the returned count beside the text, and equality compares both. all_tokens builds the text
// from exactly that many bytes, so an expected entry whose count differs from its text's length
// can never match.
struct Token {
    int result;
    std::string text;
    bool operator==(const Token&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in Token's namespace.
void PrintTo(const Token& t, std::ostream* os) {
    *os << "{" << t.result << ", \"";
    // The unsigned type keeps byte 0xFF at 255, shown as \xff; a negative char would widen to a
    // long run of f digits. Going back to decimal afterwards keeps the next token's count
    // readable.
    for (unsigned char c : t.text) {
        if (c >= ' ' && c < 127) *os << c;
        else *os << "\\x" << std::hex << int(c) << std::dec;
    }
    *os << "\"}";
}

// Every character of a string is a member of its set, and a null pointer counts as an empty set.
// The cases fill the fields by position, so their order matters.
struct Sets {
    const char* separators;
    const char* comment_starts;
    const char* comment_ends;
    const char* quotes;
};
const Sets number_sets{number_separators, number_comment_starts, number_comment_ends,
                       number_quotes};

// Reads tokens up to the end of input; the -1 that ends the list must come
// with an empty buffer and must repeat on a further call.
std::vector<Token> all_tokens(void* source, int kind, const Sets& sets, int buffer_size) {
    std::vector<Token> tokens;
    // The filler is not NUL, so a terminator found after the first read must have been written by
    // the reader.
    std::vector<char> buffer(buffer_size + 1, 'X');
    // The bound turns a reader that never reports its end into a failure instead of a hang. The
    // end takes one pass too, so at most 9999 tokens fit.
    for (int guard = 0; guard < 10000; ++guard) {
        int n = read_token(source, kind, buffer.data(), buffer_size, sets.separators,
                           sets.comment_starts, sets.comment_ends, sets.quotes);
        // Only -1 ends the list: 0 is a real result, given for an empty quoted token or a buffer
        // of one byte.
        if (n == -1) {
            EXPECT_EQ(buffer[0], '\0') << "end of input leaves the empty string";
            EXPECT_EQ(read_token(source, kind, buffer.data(), buffer_size, sets.separators,
                                 sets.comment_starts, sets.comment_ends, sets.quotes),
                      -1)
                << "the end stays the end";
            return tokens;
        }
        // The result counts the stored characters, which may include NUL.
        tokens.push_back({n, std::string(buffer.data(), n)});
        EXPECT_EQ(buffer[n], '\0');
    }
    ADD_FAILURE() << "no end of input";
    return tokens;
}

// The reader gets the address of the cursor and moves it on, which is how successive calls
// continue through the text. A NUL ends this source, so inputs holding one belong to
// tokens_of_buffer.
std::vector<Token> tokens_of_string(const std::string& text, const Sets& sets, int size) {
    const char* cursor = text.c_str();
    return all_tokens(&cursor, string_source, sets, size);
}

// The block points into the caller's bytes, which must outlive the reading. The length is given
// apart, so NUL doesn't end the input.
std::vector<Token> tokens_of_buffer(const std::string& bytes, const Sets& sets, int size) {
    ByteSource block{reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), 0};
    return all_tokens(&block, buffer_source, sets, size);
}

std::vector<Token> tokens_of_file(const std::string& bytes, const Sets& sets, int size) {
    auto path = scratch::test_dir() / "tokens.txt";
    scratch::write_file(path, bytes);
    std::FILE* file = std::fopen(path.c_str(), "r");
    auto tokens = all_tokens(file, file_source, sets, size);
    std::fclose(file);
    return tokens;
}

// The caller has to say how many to read, because read_integer gives 0 both at the end of input
// and for a token that isn't a number.
std::vector<int> integers_of_file(const std::string& bytes, int count) {
    auto path = scratch::test_dir() / "integers.txt";
    scratch::write_file(path, bytes);
    std::FILE* file = std::fopen(path.c_str(), "r");
    std::vector<int> values;
    for (int i = 0; i < count; ++i) values.push_back(read_integer(file));
    std::fclose(file);
    return values;
}

struct NumberCase {
    const char* what;
    std::string input;
    std::vector<Token> tokens;
    // May be longer than the tokens: the extra zeros are reads past the end, as in "  42", one
    // token but the values 42 and 0.
    std::vector<int> integers;
};

// In "12'34' 5" the first apostrophe ends 12 and is consumed, so 34 starts as a plain token and
// the second apostrophe ends it in turn. A carriage return is no separator: "5\r" is a token of
// two characters that still converts to 5, while a lone one converts to 0.
const std::vector<NumberCase> number_cases = {
    {"comment right after a token ends it and is consumed", "12#note\n34",
     {{2, "12"}, {2, "34"}}, {12, 34}},
    {"apostrophe ending a plain token opens no quote", "12'34' 5",
     {{2, "12"}, {2, "34"}, {1, "5"}}, {12, 34, 5}},
    {"blank inside quotes", "'1 2'", {{3, "1 2"}}, {1}},
    {"empty quoted token", "''", {{0, ""}}, {0}},
    {"newline closes a quoted token", "'abc\ndef'", {{3, "abc"}, {3, "def"}}, {0, 0}},
    {"double quote closes an apostrophe", "'5\"", {{1, "5"}}, {5}},
    {"comment start inside quotes is ordinary", "'#1'", {{2, "#1"}}, {0}},
    {"signs and trailing letters", "-7 +7 7x x7",
     {{2, "-7"}, {2, "+7"}, {2, "7x"}, {2, "x7"}}, {-7, 7, 7, 0}},
    {"carriage return alone on a line", "\r\n", {{1, "\r"}}, {0}},
    {"carriage return after a number", "5\r\n6", {{2, "5\r"}, {1, "6"}}, {5, 6}},
    {"carriage return after a blank", "5 \r\n6", {{1, "5"}, {1, "\r"}, {1, "6"}}, {5, 0, 6}},
    {"every separator", "1 2,3:4;5\t6\n7", {{1, "1"}, {1, "2"}, {1, "3"}, {1, "4"},
                                            {1, "5"}, {1, "6"}, {1, "7"}},
     {1, 2, 3, 4, 5, 6, 7}},
    {"every comment start", "#a\n%b\n$c\n!d\n8", {{1, "8"}}, {8}},
    {"empty input", "", {}, {0, 0}},
    {"only separators and comments", " ,:;\t\n# only\n% a comment", {}, {0, 0}},
    {"input ends inside a plain token", "  42", {{2, "42"}}, {42, 0}},
    {"input ends inside a quote", "'ab", {{2, "ab"}}, {0, 0}},
    {"input ends in the comment after a token", "7#no line end", {{1, "7"}}, {7, 0}},
    {"comment before the first token", "  !c\n  9", {{1, "9"}}, {9}},
};

void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.what; }

class AnimationTokenNumberCases : public ::testing::TestWithParam<NumberCase> {};

TEST_P(AnimationTokenNumberCases, EverySourceGivesTheSameTokens) {
    const NumberCase& c = GetParam();
    EXPECT_EQ(tokens_of_string(c.input, number_sets, number_buffer_size), c.tokens) << "string";
    EXPECT_EQ(tokens_of_buffer(c.input, number_sets, number_buffer_size), c.tokens) << "buffer";
    EXPECT_EQ(tokens_of_file(c.input, number_sets, number_buffer_size), c.tokens) << "file";
}

TEST_P(AnimationTokenNumberCases, ReadIntegerGivesTheValuesThenZeros) {
    const NumberCase& c = GetParam();
    std::vector<int> expected = c.integers;
    expected.push_back(0);  // and 0 at the end of input
    EXPECT_EQ(integers_of_file(c.input, static_cast<int>(expected.size())), expected);
}

// Test names are made from the descriptions, and GoogleTest refuses duplicates, so every case
// needs a description of its own.
INSTANTIATE_TEST_SUITE_P(Animation, AnimationTokenNumberCases, ::testing::ValuesIn(number_cases),
                         [](const auto& run) { return scratch::case_name(run.param.what); });

// The general reader with other sets and other buffer sizes.
struct GeneralCase {
    const char* what;
    Sets sets;
    // Counts the terminator: a size of 3 keeps two characters.
    int buffer_size;
    std::string input;
    std::vector<Token> tokens;
};

// Where a character is in several sets, these cases fix the order: separator before comment start,
// comment start before quote. With "# 5" the 5 would vanish if # opened a comment. With a size of
// 3, "abcdef gh" gives "ab", the rest up to the blank is dropped, and "gh" follows; leaving "cdef"
// unread would yield further tokens.
const std::vector<GeneralCase> general_cases = {
    {"a separator that is also a comment start is a separator", {" #", "#", "\n", ""},
     128, "# 5", {{1, "5"}}},
    {"a comment start that is also a quote opens a comment", {" ", "'", "\n", "'"}, 128,
     "'abc\n5", {{1, "5"}}},
    {"the comment end is consumed, not read as a token", {" ", "#", "|", ""}, 128, "#c|x",
     {{1, "x"}}},
    {"a comment end ends a plain token", {" ", "#", "|", ""}, 128, "ab|cd",
     {{2, "ab"}, {2, "cd"}}},
    {"an ending character in quotes and comment starts consumes the comment",
     {" ", "'", "\n", "'"}, 128, "ab'cd\nef", {{2, "ab"}, {2, "ef"}}},
    {"empty sets make one token of everything", {"", "", "", ""}, 128, "a b\nc",
     {{5, "a b\nc"}}},
    {"buffer of one byte stores nothing but consumes the token", {" ", "", "", ""}, 1,
     "abc def", {{0, ""}, {0, ""}}},
    {"overlong plain token is cut and consumed", {" ", "", "", "'"}, 3, "abcdef gh",
     {{2, "ab"}, {2, "gh"}}},
    {"overlong quoted token is cut and consumed", {" ", "", "", "'"}, 3, "'abcdef' gh",
     {{2, "ab"}, {2, "gh"}}},
    {"null sets count as empty", {nullptr, nullptr, nullptr, nullptr}, 128, "a b",
     {{3, "a b"}}},
    {"a byte 0xFF is a character, not the end", {" ", "", "", ""}, 128, "\xff 1",
     {{1, "\xff"}, {1, "1"}}},
};

void PrintTo(const GeneralCase& c, std::ostream* os) { *os << c.what; }

class AnimationTokenGeneralCases : public ::testing::TestWithParam<GeneralCase> {};

TEST_P(AnimationTokenGeneralCases, EverySourceGivesTheSameTokens) {
    const GeneralCase& c = GetParam();
    EXPECT_EQ(tokens_of_string(c.input, c.sets, c.buffer_size), c.tokens) << "string";
    EXPECT_EQ(tokens_of_buffer(c.input, c.sets, c.buffer_size), c.tokens) << "buffer";
    EXPECT_EQ(tokens_of_file(c.input, c.sets, c.buffer_size), c.tokens) << "file";
}

INSTANTIATE_TEST_SUITE_P(Animation, AnimationTokenGeneralCases, ::testing::ValuesIn(general_cases),
                         [](const auto& run) { return scratch::case_name(run.param.what); });

// The 127 ones left after the cut are still far beyond int, hence INT_MAX. The 42 shows that the
// dropped 73 digits don't come back as a second number.
TEST(AnimationTokenReader, LongTokenIsCutTo127AndTheRestDropped) {
    std::string digits(200, '1');
    std::string input = digits + " 42";
    std::vector<Token> expected = {{127, std::string(127, '1')}, {2, "42"}};
    EXPECT_EQ(tokens_of_string(input, number_sets, number_buffer_size), expected);
    EXPECT_EQ(tokens_of_file(input, number_sets, number_buffer_size), expected);
    EXPECT_EQ(integers_of_file(input, 3), (std::vector<int>{INT_MAX, 42, 0}));
}

// The end of the string ends "ab" without the cursor passing the NUL. A step further would make
// the next call read outside the string instead of returning -1.
TEST(AnimationTokenReader, StringCursorStaysOnTheTerminator) {
    const char* text = "ab";
    const char* cursor = text;
    char buffer[8];
    EXPECT_EQ(read_token(&cursor, string_source, buffer, 8, " ", "", "", ""), 2);
    EXPECT_EQ(cursor, text + 2);
    EXPECT_EQ(read_token(&cursor, string_source, buffer, 8, " ", "", "", ""), -1);
    EXPECT_EQ(cursor, text + 2);
}

TEST(AnimationTokenReader, BufferSourceTakesNulAsAnOrdinaryByte) {
    // The literal is split because "\034" would be one octal escape. The explicit length of 7
    // keeps the constructor from stopping at the NUL.
    const std::string bytes("12\0" "34 5", 7);
    EXPECT_EQ(tokens_of_buffer(bytes, number_sets, number_buffer_size),
              (std::vector<Token>{{5, std::string("12\0" "34", 5)}, {1, "5"}}));
    ByteSource block{reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), 0};
    EXPECT_EQ(read_integer(&block, buffer_source), 12);  // the text stops at the NUL
    // The whole five-byte token was consumed by the call before, though only 12 was converted, so
    // 34 is not read as a number of its own.
    EXPECT_EQ(read_integer(&block, buffer_source), 5);
    EXPECT_EQ(read_integer(&block, buffer_source), 0);
}

TEST(AnimationTokenReader, ReadErrorAndUnknownSourceCountAsEnd) {
    // A folder opens as a stream on this system, but reading it fails.
    std::FILE* folder = std::fopen(scratch::test_dir().c_str(), "r");
    ASSERT_NE(folder, nullptr);
    // Starting from text that isn't empty shows that the failed read itself clears the buffer.
    char buffer[8] = "junk";
    EXPECT_EQ(read_token(folder, file_source, buffer, 8, " ", "", "", ""), -1);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(read_integer(folder), 0);
    std::fclose(folder);

    const char* cursor = "12";
    EXPECT_EQ(read_token(&cursor, 7, buffer, 8, " ", "", "", ""), -1);
    EXPECT_EQ(take_character(nullptr, file_source), -1);
    EXPECT_EQ(take_character(nullptr, buffer_source), -1);
}

TEST(AnimationTokenValue, ConvertsLikeAtoiAndSaturates) {
    // Both limits are tried exactly and one beyond, since the negative side reaches one further
    // than the positive. The long run of zeros before 7 shows that saturation goes by the value,
    // not by the number of digits.
    const std::vector<std::pair<const char*, int>> cases = {
        {"0", 0},
        {"-0", 0},
        {"42", 42},
        {"  \t-12abc", -12},
        {"\r5", 5},
        {"+", 0},
        {"-", 0},
        {"", 0},
        {"abc", 0},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"2147483648", INT_MAX},
        {"-2147483649", INT_MIN},
        {"99999999999999999999999999", INT_MAX},
        {"-99999999999999999999999999", INT_MIN},
        {"00000000000000000000000000000000000000007", 7},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(token_value(text), value) << text;
    EXPECT_EQ(token_value(nullptr), 0);
}

// What a saturated value stood for, as the file writes it, for its refusal.
TEST(Tokens, NumbersAsWrittenTellABeyondIntFromIntMax) {
    // Blanks, a plus sign, leading zeros and trailing letters are dropped, and a minus stays
    // unless the value is zero. Twenty digits are given whole; the longer number is cut and marked
    // with dots.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"2147483647", "2147483647"},
        {"2147483648", "2147483648"},
        {"  +0002147483648x", "2147483648"},
        {"-99999999999", "-99999999999"},
        {"-0", "0"},
        {"000", "0"},
        {"abc", "0"},
        {"", "0"},
        {"100000000000000000000000000000000", "10000000000000000000..."},
        {"12345678901234567890", "12345678901234567890"},
    };
    for (const auto& [text, written] : cases) EXPECT_EQ(number_as_written(text), written) << text;
    EXPECT_EQ(number_as_written(nullptr), "0");

    std::string text = "2147483647 2147483648 7";
    ByteSource block{reinterpret_cast<const unsigned char*>(text.data()), text.size(), 0};
    std::string written;
    // The first two numbers both come back as INT_MAX, and only the written form tells them apart.
    // The string is used again without clearing, so the second call must replace its content, not
    // append to it.
    EXPECT_EQ(read_integer(&block, buffer_source, &written), INT_MAX);
    EXPECT_EQ(written, "2147483647");
    EXPECT_EQ(read_integer(&block, buffer_source, &written), INT_MAX);
    EXPECT_EQ(written, "2147483648");
    EXPECT_EQ(read_integer(&block, buffer_source), 7);
}

}  // namespace
