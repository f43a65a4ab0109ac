#include "base/colours.h"

#include <cctype>
#include <cstdio>
#include <cstring>


namespace {

// Names are compared as the database does: case and spaces ignored.
std::string folded(const std::string& name) {
    std::string out;
    for (char c : name)
        if (c != ' ') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "#" and 3, 6, 9 or 12 hex digits, each third a channel's high bits: a
// channel of one digit is that digit in the top four bits (#f00 is 240, 0,
// 0), a longer one its top eight bits.
std::optional<Rgb> numbered(const std::string& name) {
    std::size_t digits = name.size() - 1;
    if (digits == 0 || digits % 3 != 0 || digits > 12) return std::nullopt;
    std::size_t each = digits / 3;
    int channel[3] = {};
    for (std::size_t c = 0; c < 3; ++c) {
        unsigned value = 0;
        for (std::size_t k = 0; k < each; ++k) {
            int d = hex_digit(name[1 + c * each + k]);
            if (d < 0) return std::nullopt;
            value = value << 4 | static_cast<unsigned>(d);
        }
        channel[c] = static_cast<int>(each == 1 ? value << 4 : value >> (4 * (each - 2)));
    }
    return Rgb{static_cast<std::uint8_t>(channel[0]), static_cast<std::uint8_t>(channel[1]),
               static_cast<std::uint8_t>(channel[2])};
}

// A line of the database: three numbers, then the name.
std::optional<Rgb> in_database(const std::string& wanted, const char* database) {
    FILE* file = database ? std::fopen(database, "r") : nullptr;
    if (!file) return std::nullopt;
    std::optional<Rgb> found;
    char line[256];
    while (!found && std::fgets(line, sizeof line, file)) {
        int r = 0, g = 0, b = 0, used = 0;
        if (std::sscanf(line, "%d %d %d %n", &r, &g, &b, &used) < 3) continue;
        std::string name = line + used;
        while (!name.empty() && (name.back() == '\n' || name.back() == '\r' || name.back() == ' ')) name.pop_back();
        if (folded(name) == wanted && r >= 0 && r < 256 && g >= 0 && g < 256 && b >= 0 && b < 256)
            found = Rgb{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b)};
    }
    std::fclose(file);
    return found;
}

}  // namespace

std::optional<Rgb> colour_of(const std::string& name, const char* database) {
    if (!name.empty() && name[0] == '#') return numbered(name);
    return in_database(folded(name), database);
}

std::uint32_t true_colour_pixel(Rgb c) {
    return static_cast<std::uint32_t>(c.red) << 16 | static_cast<std::uint32_t>(c.green) << 8 | c.blue;
}
