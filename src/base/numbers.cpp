#include "base/numbers.h"

#include <climits>

int token_value(const char* text) {
    if (!text) return 0;
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;  // isspace in the C locale
    bool negative = false;
    if (*p == '+' || *p == '-') negative = (*p++ == '-');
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
