// Colours by name, as the X colour database names them, for a front end
// that has no server to ask: "#rgb" and its longer forms, and the names of
// the database (case and spaces ignored). The values are those a 24-bit
// true-colour screen stores for the name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct Rgb {
    std::uint8_t red = 0, green = 0, blue = 0;
    bool operator==(const Rgb&) const = default;
};

// The database where an X installation keeps it.
constexpr const char* colour_database = "/usr/share/X11/rgb.txt";

// Nothing where the name is neither a number nor in the database.
std::optional<Rgb> colour_of(const std::string& name, const char* database = colour_database);
// The pixel value of a 24-bit true-colour screen: 0x00RRGGBB.
std::uint32_t true_colour_pixel(Rgb c);
