#include "base/dpi.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

double dpi_from_text(const char* text) {
    if (!text) return 0;
    auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    const char* begin = text;
    const char* end = text + std::strlen(text);
    while (begin < end && blank(*begin)) ++begin;
    while (end > begin && blank(end[-1])) --end;
    double dpi = 0;
    auto [stop, error] = std::from_chars(begin, end, dpi);
    if (begin == end || error != std::errc() || stop != end || !std::isfinite(dpi) || dpi <= 0) return 0;
    return dpi;
}

double pixel_scale(double dpi) { return std::isfinite(dpi) && dpi > plain_dpi ? dpi / plain_dpi : 1; }

void scale_pixel_defaults(Settings& s, const GivenOptions& given, double dpi) {
    double scale = pixel_scale(dpi);
    if (scale == 1) return;
    for (const OptionRow* row = option_table; row->name; ++row) {
        bool in_pixels = row->number == &Settings::size || row->number == &Settings::line_thickness ||
                         row->number == &Settings::circle_size;
        std::size_t index = static_cast<std::size_t>(row - option_table);
        if (!in_pixels || (index < given.rows.size() && given.rows[index].by != GivenBy::nobody)) continue;
        // Held to the largest value before it becomes an int.
        double scaled = std::min(row->default_number * scale, static_cast<double>(row->maximum));
        s.*row->number = static_cast<int>(std::lround(scaled));
    }
    // The window's asked size grows as the cell does, so that it shows as
    // many cells as on an ordinary screen; a size the toolkit's geometry
    // gives wins over it, as over the plain default.
    auto scaled_side = [scale](int side) {
        return static_cast<int>(std::lround(std::min(side * scale, static_cast<double>(max_window_side))));
    };
    s.width = scaled_side(Settings{}.width);
    s.height = scaled_side(Settings{}.height);
}

// The fields of an XLFD name, without the leading hyphen; empty for a name
// that is not one.
static std::vector<std::string> xlfd_fields(const std::string& name) {
    constexpr std::size_t fields_number = 14;
    if (name.empty() || name[0] != '-') return {};
    std::vector<std::string> fields;
    std::size_t from = 1;
    for (;;) {
        std::size_t hyphen = name.find('-', from);
        fields.push_back(name.substr(from, hyphen == std::string::npos ? std::string::npos : hyphen - from));
        if (hyphen == std::string::npos) break;
        from = hyphen + 1;
    }
    if (fields.size() != fields_number) return {};
    return fields;
}

std::string font_sizes_pattern(const std::string& name) {
    std::vector<std::string> f = xlfd_fields(name);
    if (f.empty()) return "";
    // Foundry, family, weight and slant, then eight wild fields, then the
    // registry and encoding: the same letters in another size.
    return "-" + f[0] + "-" + f[1] + "-" + f[2] + "-" + f[3] + "-*-*-*-*-*-*-*-*-" + f[12] + "-" + f[13];
}

// A field of decimal digits as a number, -1 for anything else or a value
// too large to be a font's.
static int field_number(const std::string& field) {
    if (field.empty() || field.size() > 6) return -1;
    int value = 0;
    for (char c : field) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

int font_pixel_size(const std::string& name) {
    std::vector<std::string> f = xlfd_fields(name);
    if (f.empty()) return 0;
    int pixels = field_number(f[6]), width = field_number(f[11]);
    return pixels > 0 && width > 0 ? pixels : 0;
}

std::string nearest_larger_font(const std::vector<std::string>& names, int pixels, double target) {
    const std::string* best = nullptr;
    int best_pixels = 0;
    for (const std::string& name : names) {
        int size = font_pixel_size(name);
        if (size <= pixels) continue;
        double off = std::abs(size - target), best_off = std::abs(best_pixels - target);
        if (!best || off < best_off || (off == best_off && size < best_pixels)) {
            best = &name;
            best_pixels = size;
        }
    }
    return best ? *best : "";
}

std::string scaled_font(const std::vector<std::string>& names, int pixels) {
    for (const std::string& name : names) {
        std::vector<std::string> f = xlfd_fields(name);
        if (f.empty() || f[6] != "0" || f[7] != "0" || f[11] != "0") continue;
        // The pixel size asked; the points, resolutions and average width
        // left to the server, which derives them from it.
        f[6] = std::to_string(pixels);
        const std::string any(1, '*');
        for (std::size_t derived : {7, 8, 9, 11}) f[derived] = any;
        std::string scaled;
        for (const std::string& field : f) scaled.append(1, '-').append(field);
        return scaled;
    }
    return "";
}
