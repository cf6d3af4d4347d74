/*
 * Reads the number at the front of an attribute's text, the sign taken by hand and the rest
 * ignored, so that "12mm" gives 12 under any locale and a value out of range still has a defined
 * result.
 */
#include "libs/ipc2581/Numbers.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>

namespace Mivvet {
namespace {

const char* SkipSpace(const char* s)
{
    while (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\r' || *s == '\f' || *s == '\v')
        ++s;
    return s;
}

}  // namespace

double LeadingDouble(const char* text)
{
    if (!text)
        return 0;
    const char* s = SkipSpace(text);
    bool negative = false;
    if (*s == '+' || *s == '-') {
        negative = *s == '-';
        ++s;
        // from_chars accepts a minus of its own, so without this test "+-5" would be read as -5.
        if (*s == '+' || *s == '-')
            return 0;
    }
    const char* end = s + std::strlen(s);
    double v = 0;
    const auto r = std::from_chars(s, end, v, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
        // Too large: infinite; too small: zero (as the C library gives them).
        const char* e = s;
        // from_chars leaves `v` unset here, so the sign of the exponent decides: 1e400 becomes
        // infinite, 1e-400 becomes 0.
        while (e < end && (*e == '.' || (*e >= '0' && *e <= '9')))
            ++e;
        bool tiny = false;
        if (e < end && (*e == 'e' || *e == 'E'))
            tiny = e[1] == '-';
        v = tiny ? 0.0 : HUGE_VAL;
    } else if (r.ec != std::errc()) {
        return 0;
    }
    return negative ? -v : v;
}

int LeadingInt(const char* text)
{
    if (!text)
        return 0;
    const char* s = SkipSpace(text);
    bool negative = false;
    if (*s == '+' || *s == '-') {
        negative = *s == '-';
        ++s;
    }
    long long v = 0;
    for (; *s >= '0' && *s <= '9'; ++s) {
        v = v * 10 + (*s - '0');
        // Held at one above INT_MAX, so that long digit strings cannot overflow and -2147483648
        // still comes out exactly.
        if (v > (long long)INT_MAX + 1)
            v = (long long)INT_MAX + 1;
    }
    if (negative)
        v = -v;
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return (int)v;
}

}  // namespace Mivvet
