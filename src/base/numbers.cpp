#include "base/numbers.h"

#include <climits>

// Past the white space (isspace in the C locale) and the sign: the first
// digit, if any.
static const char* digits_of(const char* text, bool* negative) {
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    *negative = false;
    if (*p == '+' || *p == '-') *negative = (*p++ == '-');
    return p;
}

int token_value(const char* text) {
    if (!text) return 0;
    bool negative = false;
    const char* p = digits_of(text, &negative);
    // Accumulate towards the sign's side so that INT_MIN itself fits.
    long long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        int digit = *p - '0';
        if (negative) {
            value = value * 10 - digit;
            if (value < INT_MIN) return INT_MIN;
        } else {
            value = value * 10 + digit;
            if (value > INT_MAX) return INT_MAX;
        }
    }
    return static_cast<int>(value);
}

std::string number_as_written(const char* text) {
    constexpr std::size_t shown_digits = 20;  // more than any int has, and short enough for a line
    if (!text) return "0";
    bool negative = false;
    const char* p = digits_of(text, &negative);
    while (*p == '0') ++p;
    std::string digits;
    for (; *p >= '0' && *p <= '9'; ++p) digits += *p;
    if (digits.empty()) return "0";
    if (digits.size() > shown_digits) digits = digits.substr(0, shown_digits) + "...";
    return (negative ? "-" : "") + digits;
}
