/*
 * Reads window ids from text and chooses between ids that come from several sources. One reader
 * sorts a text into four outcomes, and both the yes-or-no parse and the worded problem rest on it,
 * so they agree on which texts are ids. The last two functions only pick among the values handed
 * to them; the request is returned as text, still unparsed.
 */
#include "base/window_ids.h"

namespace {
// Resource ids have 29 bits; 0 is None.
constexpr unsigned long long largest_window_id = 0x1FFFFFFFULL;

enum class IdText { id, not_written_as_one, none, too_large };

// The digit's value in that base, or -1 for a character that is none.
int digit_value(char c, int base) {
    int value = -1;
    if (c >= '0' && c <= '9') value = c - '0';
    if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
    // In base 10 an 'a' has value 10, which is not below the base, so it is refused like any other
    // stray character.
    return value < base ? value : -1;
}

// Decimal, or hexadecimal after 0x: a leading 0 is no sign of octal, as
// daemons write their ids in one of the two.
IdText read_window_id(const std::string& text, unsigned long* out) {
    bool hexadecimal = text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const int base = hexadecimal ? 16 : 10;
    std::size_t i = hexadecimal ? 2 : 0;
    // Catches an empty text and a bare "0x", which would otherwise end as value 0 and be reported
    // as none.
    if (i == text.size()) return IdText::not_written_as_one;
    unsigned long long value = 0;
    bool too_large = false;
    for (; i < text.size(); ++i) {
        int digit = digit_value(text[i], base);
        if (digit < 0) return IdText::not_written_as_one;
        value = value * base + static_cast<unsigned>(digit);
        too_large = too_large || value > largest_window_id;
        // Reading goes on so that a later stray character still decides: "99999999999z" is
        // not_written_as_one, not too_large.
        if (too_large) value = largest_window_id + 1;  // no wrap, however many digits follow
    }
    if (too_large) return IdText::too_large;
    if (value == 0) return IdText::none;
    *out = static_cast<unsigned long>(value);
    return IdText::id;
}
}  // namespace

bool parse_window_id(const char* text, unsigned long* out) {
    // Null is refused before a string is built from it; *out is written only on success.
    return text && read_window_id(text, out) == IdText::id;
}

std::string window_id_problem(const std::string& text) {
    unsigned long id = 0;
    switch (read_window_id(text, &id)) {
    case IdText::id: return "";
    case IdText::not_written_as_one: return std::string("expected ") + window_id_rule;
    case IdText::none: return "0 is no window; expected a window id from 1 to 0x1fffffff";
    case IdText::too_large: return "too large for an X id; expected a window id from 1 to 0x1fffffff";
    }
    return "";
}

std::string embed_request(const Settings& s, const char* environment_value) {
    if (!s.window_id.empty()) return s.window_id;
    if (s.root && environment_value && *environment_value) return environment_value;
    return "";
}

std::optional<unsigned long> wallpaper_to_release(std::optional<unsigned long> root_pixmap_id,
                                                  std::optional<unsigned long> esetroot_pixmap_id) {
    if (root_pixmap_id && esetroot_pixmap_id && *root_pixmap_id == *esetroot_pixmap_id && *root_pixmap_id != 0)
        return root_pixmap_id;
    return std::nullopt;
}
