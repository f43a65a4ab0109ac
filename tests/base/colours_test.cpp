// Colours by name with no server to ask: the database's values, the
// program's own element colours without it, and the numbered forms.
#include "base/colours.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "elements/elements.h"

namespace {

TEST(Colours, TheElementColoursAreTheDatabases) {
    // Without a readable database the comparison has nothing to go by, so the test is skipped, not
    // failed.
    if (access(colour_database, R_OK) != 0) GTEST_SKIP() << "no colour database at " << colour_database;
    // Names and values are paired by index, so the two arrays must keep the same order.
    for (int k = 0; k < color_count; ++k) {
        SCOPED_TRACE(color_names[k]);
        std::optional<Rgb> listed = colour_of(color_names[k]);
        // An unlisted name ends the test here, before the empty optional is dereferenced.
        ASSERT_TRUE(listed);
        EXPECT_EQ(color_values[k], *listed);
    }
}

TEST(Colours, NamesAndNumbersAsTheDatabaseAndTheScreenTakeThem) {
    if (access(colour_database, R_OK) != 0) GTEST_SKIP() << "no colour database at " << colour_database;
    struct Case {
        const char* name;
        std::optional<Rgb> rgb;
    };
    // Digits fill each channel from its high bits: in #f80 the f gives 0xf0, 240 and not 255,
    // while in #fff888000 the 888 keeps its top eight bits, 0x88 or 136.
    const Case cases[] = {
        {"SkyBlue", Rgb{135, 206, 235}},
        {"sky blue", Rgb{135, 206, 235}},
        {"SKYBLUE", Rgb{135, 206, 235}},
        {"#f80", Rgb{240, 128, 0}},
        {"#ff8000", Rgb{255, 128, 0}},
        {"#fff888000", Rgb{255, 136, 0}},
        {"#ffff80000000", Rgb{255, 128, 0}},
        {"#12", std::nullopt},
        {"#gg0000", std::nullopt},
        {"#", std::nullopt},
        {"no-such-colour", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<Rgb> got = colour_of(c.name);
        // Once both agree on having a value, checking got alone covers both dereferences below.
        ASSERT_EQ(got.has_value(), c.rgb.has_value());
        if (got) {
            EXPECT_EQ(*got, *c.rgb);
        }
    }
    // Red lands in the highest byte, blue in the lowest.
    EXPECT_EQ(true_colour_pixel({0x12, 0x34, 0x56}), 0x123456u);
}

}  // namespace
