// Window and pixmap ids that other programs hand over.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "base/window_ids.h"

// The id is compared only for texts that count as valid; the 0 in a refused row is a filler and
// says nothing of what parse_window_id leaves in id.
TEST(WindowIds, WindowIdsAsDaemonsWriteThem) {
    struct Case {
        const char* text;
        bool valid;
        unsigned long id;
    };
    // The highest id is tried in both notations: 0x1fffffff and its decimal 536870911 pass, while
    // one more, 0x20000000 or 536870912, is refused. 0x100000000000000001 has 1 in its low 64
    // bits, so a parser that let the number wrap would take it for window 1.
    const std::vector<Case> cases = {
        {"12345", true, 12345},   {"0x200003", true, 0x200003}, {"0X1f", true, 0x1f},
        {"0", false, 0},          {"", false, 0},               {"0x", false, 0},
        {"12abc", false, 0},      {"-5", false, 0},             {"0x20000000", false, 0},
        {"99999999999999999999", false, 0}, {" 7", false, 0},
        // Decimal even with a leading 0: no octal.
        {"010", true, 10},        {"08", true, 8},              {"0x1fffffff", true, 0x1fffffff},
        {"536870911", true, 536870911}, {"536870912", false, 0}, {"0x0", false, 0},
        {"0x100000000000000001", false, 0}, {"0x1g", false, 0},
    };
    for (const Case& c : cases) {
        unsigned long id = 0;
        EXPECT_EQ(parse_window_id(c.text, &id), c.valid) << '"' << c.text << '"';
        if (c.valid) {
            EXPECT_EQ(id, c.id) << c.text;
        }
    }
}

// Each refusal says which of the three things is wrong, and what an id is.
TEST(WindowIds, WhyATextIsNoWindowId) {
    const char* const form = "expected a decimal or 0x hexadecimal window id";
    const char* const zero = "0 is no window; expected a window id from 1 to 0x1fffffff";
    const char* const large = "too large for an X id; expected a window id from 1 to 0x1fffffff";
    struct Case {
        const char* text;
        const char* why;
    };
    // Digits are judged by their value, not their length: 000 is refused as zero, and numbers that
    // overflow an unsigned long still count as too large, not as badly formed.
    const std::vector<Case> cases = {
        {"0x400001", ""}, {"12345", ""},   {"junk", form},     {"", form},   {"0x", form},
        {"-5", form},     {" 7", form},    {"7\n", form},      {"0", zero},  {"0x0", zero},
        {"000", zero},    {"0xffffffff", large}, {"0x20000000", large}, {"536870912", large},
        {"99999999999999999999999999", large}, {"0xfffffffffffffffffffff", large},
    };
    for (const Case& c : cases) EXPECT_EQ(window_id_problem(c.text), c.why) << '"' << c.text << '"';
}

// One Settings is changed step by step, so each expectation rests on the assignments above it. The
// answer is the text as it was given, 0x5 or 77, not a parsed number.
TEST(WindowIds, WhichWindowIsAskedFor) {
    Settings s{};
    EXPECT_EQ(embed_request(s, "0x5"), "") << "the variable counts only with -root";
    s.root = true;
    EXPECT_EQ(embed_request(s, "0x5"), "0x5");
    EXPECT_EQ(embed_request(s, ""), "");
    EXPECT_EQ(embed_request(s, nullptr), "");
    s.window_id = "77";
    EXPECT_EQ(embed_request(s, "0x5"), "77") << "the option wins over the variable";
    // The option still counts without -root, unlike the variable.
    s.root = false;
    EXPECT_EQ(embed_request(s, nullptr), "77");
}

TEST(WindowIds, OnlyAPixmapBothPropertiesNameIsReleased) {
    struct Case {
        std::optional<unsigned long> root_id, esetroot_id, released;
    };
    // Both ids must be present, equal and not 0: in the last row the properties agree on 0, and
    // still nothing is released.
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt, std::nullopt},
        {0x400001, std::nullopt, std::nullopt},
        {std::nullopt, 0x400001, std::nullopt},
        {0x400001, 0x500001, std::nullopt},
        {0x400001, 0x400001, 0x400001},
        {0UL, 0UL, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(wallpaper_to_release(c.root_id, c.esetroot_id), c.released);
}
