// The rounds and the figures every table gives over them.
#include "rounds.h"

#include <algorithm>
#include <cstdio>

void interleave_rounds(int rounds, std::size_t groups, std::size_t variants,
                       const std::function<void(std::size_t, std::size_t)>& run) {
    // The remainder below would otherwise divide by zero.
    if (variants == 0) return;
    // 9 variants over 3 rounds start at 0, 3 and 6; 3 variants over 5 rounds give a quotient of 0,
    // raised to 1, and start at 0, 1, 2, 0, 1.
    const std::size_t turn = std::max<std::size_t>(1, variants / std::size_t(std::max(1, rounds)));
    for (int round = 0; round < rounds; ++round)
        for (std::size_t g = 0; g < groups; ++g)
            for (std::size_t k = 0; k < variants; ++k) run(g, (k + std::size_t(round) * turn) % variants);
}

namespace {

std::vector<double> numbers_of(std::vector<double> v) {
    // A NaN has no order, so it must be gone before the values are sorted or compared.
    v.erase(std::remove_if(v.begin(), v.end(), [](double x) { return !std::isfinite(x); }), v.end());
    return v;
}

}  // namespace

double median(std::vector<double> v) {
    v = numbers_of(std::move(v));
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    std::size_t n = v.size();
    // An even count takes the mean of the middle two: 1, 2, 4, 10 gives 3.
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string range_text(double centre, std::vector<double> v, const char* format) {
    v = numbers_of(std::move(v));
    if (v.empty()) return "-";
    // The format is used three times, so it must hold exactly one conversion, for a double: "%.1f"
    // becomes "%.1f (%.1f to %.1f)".
    const std::string pattern = std::string(format) + " (" + format + " to " + format + ")";
    char text[96];
    std::snprintf(text, sizeof text, pattern.c_str(), centre, *std::min_element(v.begin(), v.end()),
                  *std::max_element(v.begin(), v.end()));
    return text;
}

std::string median_text(std::vector<double> v, const char* format) { return range_text(median(v), v, format); }
