// Titles made fit for the UTF-8 properties.
#include <gtest/gtest.h>

#include <string>

#include "base/utf8.h"

// Feeds as_utf8 a title and the name of a locale charset, and compares the result byte for byte.
// Valid UTF-8 must pass unchanged whatever the charset; other bytes are converted from the charset
// where that works and replaced where it does not.
TEST(Utf8, TitlesBecomeValidUtf8) {
    struct Case {
        const char* what;
        std::string text;
        const char* charset;
        // Replacement is byte by byte, not once per broken sequence: the three bytes ed a0 80
        // become three times U+FFFD, which is ef bf bd.
        std::string expected;
    };
    const Case cases[] = {
        {"plain ASCII", "XPrismoire", "ANSI_X3.4-1968", "XPrismoire"},
        {"UTF-8 stays as it is", "Kaleidoskop \xc3\xa4 \xe2\x9c\xbf", "ISO-8859-1", "Kaleidoskop \xc3\xa4 \xe2\x9c\xbf"},
        {"Latin-1 from a Latin-1 locale", "K\xe4se", "ISO-8859-1", "K\xc3\xa4se"},
        {"Latin-1 in a UTF-8 locale: replaced", "K\xe4se", "UTF-8", "K\xef\xbf\xbdse"},
        {"no locale charset: replaced", "K\xe4se", "", "K\xef\xbf\xbdse"},
        {"an unknown charset: replaced", "K\xe4se", "NO-SUCH-CHARSET", "K\xef\xbf\xbdse"},
        {"a cut sequence at the end", "ab\xe2\x9c", "ANSI_X3.4-1968", "ab\xef\xbf\xbd\xef\xbf\xbd"},
        {"an overlong slash", "a\xc0\xaf", "UTF-8", "a\xef\xbf\xbd\xef\xbf\xbd"},
        {"a surrogate", "\xed\xa0\x80", "UTF-8", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", "UTF-8", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
        {"empty", "", "UTF-8", ""},
    };
    for (const Case& c : cases) {
        std::string got = as_utf8(c.text, c.charset);
        EXPECT_EQ(got, c.expected) << c.what;
        EXPECT_TRUE(valid_utf8(got)) << c.what;
    }
}
