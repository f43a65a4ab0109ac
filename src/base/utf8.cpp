/*
 * Checks text against the UTF-8 rules and repairs what breaks them. One scanner measures the
 * sequence at a position, and both the check and the repair step through the text by its answer.
 * Valid text is returned unchanged; other text goes through iconv first, and only if that fails is
 * the original patched byte by byte.
 */
#include "base/utf8.h"

#include <iconv.h>

#include <cstring>
#include <vector>

// The length of the valid sequence at the start of `s` (n bytes left), or 0.
static std::size_t sequence_length(const unsigned char* s, std::size_t n) {
    unsigned char c = s[0];
    // Bytes 0x80 to 0xc1 get 0: continuation bytes cannot start a sequence, and 0xc0 and 0xc1
    // could only start overlong forms.
    std::size_t length = c < 0x80 ? 1 : c >= 0xc2 && c <= 0xdf ? 2 : c >= 0xe0 && c <= 0xef ? 3
                                        : c >= 0xf0 && c <= 0xf4 ? 4 : 0;
    // Must come before the reads of s[k], which would otherwise run past a sequence cut off at the
    // end.
    if (length == 0 || length > n) return 0;
    for (std::size_t k = 1; k < length; ++k)
        if ((s[k] & 0xc0) != 0x80) return 0;
    // No overlong forms, no surrogates, nothing beyond U+10FFFF.
    if (c == 0xe0 && s[1] < 0xa0) return 0;
    if (c == 0xed && s[1] > 0x9f) return 0;
    if (c == 0xf0 && s[1] < 0x90) return 0;
    if (c == 0xf4 && s[1] > 0x8f) return 0;
    return length;
}

bool valid_utf8(const std::string& text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t at = 0, n = text.size(); at < n;) {
        std::size_t length = sequence_length(s + at, n - at);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

static std::string replaced(const std::string& text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    std::string out;
    for (std::size_t at = 0, n = text.size(); at < n;) {
        std::size_t length = sequence_length(s + at, n - at);
        if (length == 0) {
            out += "\xef\xbf\xbd";
            // One byte only, so valid text after a broken lead survives: 0xc3 followed by "A"
            // becomes U+FFFD and "A".
            ++at;
        } else {
            out.append(text, at, length);
            at += length;
        }
    }
    return out;
}

static bool converted(const std::string& text, const char* charset, std::string& out) {
    if (!charset || !*charset) return false;
    iconv_t cd = iconv_open("UTF-8", charset);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    std::vector<char> in(text.begin(), text.end());
    std::vector<char> buffer(text.size() * 4 + 4);
    char* from = in.data();
    char* to = buffer.data();
    std::size_t left = in.size(), room = buffer.size();
    // Invalid or incomplete input, or a full buffer, makes iconv return -1, and the whole
    // conversion is dropped.
    bool done = iconv(cd, &from, &left, &to, &room) != static_cast<std::size_t>(-1) && left == 0;
    iconv_close(cd);
    if (done) out.assign(buffer.data(), static_cast<std::size_t>(to - buffer.data()));
    return done && valid_utf8(out);
}

std::string as_utf8(const std::string& text, const char* charset) {
    if (valid_utf8(text)) return text;
    std::string out;
    if (converted(text, charset, out)) return out;
    return replaced(text);
}
