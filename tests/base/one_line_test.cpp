// Text from outside as the program's lines show it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/one_line.h"

TEST(OneLine, ControlsAreEscapedAndEverythingElseKept) {
    struct Case {
        std::string text, shown;
    };
    const std::vector<Case> cases = {
        {"", ""},
        {"plain -_/.:~ text", "plain -_/.:~ text"},
        {"1\n2", "1\\n2"},
        {"\r\t", "\\r\\t"},
        {"\x1b[2J\x07", "\\x1b[2J\\x07"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"\x7f", "\\x7f"},
        {"\v\f", "\\x0b\\x0c"},
        // UTF-8 and other bytes past ASCII are the name's own.
        {"caf\xc3\xa9 \xff", "caf\xc3\xa9 \xff"},
        // A backslash is kept: the escapes are for reading, not for undoing.
        {"C:\\dat", "C:\\dat"},
    };
    for (const Case& c : cases) EXPECT_EQ(on_one_line(c.text), c.shown) << c.shown;
}
