// The animation file that is installed with the program.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

#include "animation/playback.h"
#include "animation/scratch.h"
#include "animation/store.h"
#include "animation/tokens.h"

namespace {

const std::string installed_file = std::string(XPRISMOIRE_SOURCE_DIR) + "/data/animation.dat";

// Inside the centre cell: a hexagon of circumradius 100 with a corner up.
bool inside_cell(int x, int y) {
    const double inradius = 100 * std::sqrt(3.0) / 2;
    double ax = std::abs(x), ay = std::abs(y);
    return ax <= inradius && ax * 0.5 + ay * std::sqrt(3.0) / 2 <= inradius;
}

using AnimationDataFile = scratch::StoreTest;

TEST_F(AnimationDataFile, EveryNumberFitsItsFieldWithoutWrapping) {
    std::FILE* file = std::fopen(installed_file.c_str(), "r");
    ASSERT_NE(file, nullptr) << installed_file;
    char buffer[number_buffer_size];
    int tokens = 0;
    while (read_token(file, file_source, buffer, number_buffer_size, number_separators,
                      number_comment_starts, number_comment_ends, number_quotes) >= 0) {
        ++tokens;
        // Only digits and a sign: no word or stray character shifts the values.
        std::string text = buffer;
        ASSERT_FALSE(text.empty()) << "token " << tokens;
        ASSERT_EQ(text.find_first_not_of("-0123456789"), std::string::npos)
            << "token " << tokens << ": " << text;
        int value = token_value(buffer);
        EXPECT_GE(value, -128) << "token " << tokens;
        EXPECT_LE(value, 127) << "token " << tokens;
    }
    std::fclose(file);
    EXPECT_GT(tokens, 0);
}

TEST_F(AnimationDataFile, LoadsPlayableFiguresInsideTheCell) {
    scratch::CapturedStream err(2, stderr, scratch::test_dir() / "stderr.txt");
    load_animations(st, installed_file.c_str());
    EXPECT_EQ(err.text(), "");
    ASSERT_GT(st.animations_number, 0);
    for (int i = 0; i < st.animations_number; ++i) {
        SCOPED_TRACE("animation " + std::to_string(i));
        EXPECT_TRUE(animation_playable(st, i));
        const Animation& a = st.animations[i];
        for (int j = 0; j < a.pictures_number; ++j) {
            SCOPED_TRACE("picture " + std::to_string(j));
            const Picture& p = a.pictures[j];
            EXPECT_GE(p.hold_seconds, 1);
            EXPECT_LE(p.hold_seconds, 10);
            EXPECT_LE(p.lines_number, 30);
            EXPECT_LE(p.circles_number, 30);
            for (int k = 0; k < 2 * p.lines_number; ++k)
                EXPECT_TRUE(inside_cell(p.line_data[2 * k], p.line_data[2 * k + 1]))
                    << "line point " << k;
            for (int k = 0; k < p.circles_number; ++k)
                EXPECT_TRUE(inside_cell(p.circle_data[2 * k], p.circle_data[2 * k + 1]))
                    << "circle " << k;
        }
    }
}

TEST_F(AnimationDataFile, ReadsTheSameWithCarriageReturnLineEnds) {
    // A copy whose line ends were turned into carriage return and newline
    // must not shift: every line ends right after a number or in a comment,
    // and there is no blank line.
    std::string text = scratch::read_file(installed_file);
    read_text(text);
    std::string plain = dump_text();
    std::string converted;
    for (char c : text) {
        if (c == '\n') converted += '\r';
        converted += c;
    }
    read_text(converted);
    EXPECT_EQ(dump_text(), plain);
}

}  // namespace
