// The figures every table gives over its rounds.
#include <algorithm>
#include <cstdio>

#include "bench.h"

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    // v is the function's own copy, so the caller's rounds keep their order.
    std::sort(v.begin(), v.end());
    std::size_t n = v.size();
    // An even count averages the middle two: 1, 2, 4, 9 gives 3.
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string ratio_text(std::vector<double> v) {
    if (v.empty()) return "-";
    char text[64];
    // Rounds of 2, 1 and 4 read "2.00 (1.00 to 4.00)".
    std::snprintf(text, sizeof text, "%.2f (%.2f to %.2f)", median(v), *std::min_element(v.begin(), v.end()),
                  *std::max_element(v.begin(), v.end()));
    return text;
}
