/*
 * Settles which window and pixmap ids handed over from outside are acted on, working on plain
 * values with no X calls.
 */
#include "base/window_ids.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

bool parse_window_id(const char* text, unsigned long* out) {
    // strtoull would skip leading blanks and accept a sign, wrapping "-1" to a huge value, so the
    // first character must be a digit.
    if (!text || !std::isdigit(static_cast<unsigned char>(*text))) return false;
    char* end = nullptr;
    errno = 0;
    // *end rejects trailing characters, as in "12z"; errno, cleared above, reveals overflow. On
    // failure *out is left untouched.
    unsigned long long value = std::strtoull(text, &end, 0);
    // Resource ids have 29 bits; 0 is None.
    if (errno || *end || value == 0 || value > 0x1FFFFFFFULL) return false;
    *out = static_cast<unsigned long>(value);
    return true;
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
