// Numbers of the Gerber reader: decimal text read without regard to the locale, millimetres to
// database units, and the clamp of wide results into a coordinate.
#pragma once

#include <charconv>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>

namespace rdnum {

// Reads a decimal number at the text (an optional sign, digits, a point); false when none.
inline bool ParseDouble(const char* text, double& out, const char** end = nullptr)
{
    const char* p = text;
    if (*p == '+')
        ++p;
    const char* last = p + std::strlen(p);
    auto [ptr, ec] = std::from_chars(p, last, out, std::chars_format::fixed);
    if (ec != std::errc() || !std::isfinite(out))
        return false;
    if (end)
        *end = ptr;
    return true;
}

inline int ClampToInt(long long v) { return v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : static_cast<int>(v)); }

// Millimetres to database units (100,000 per millimetre), halves away from zero, clamped.
inline int ToDatabaseUnits(double mm)
{
    const double v = std::round(mm * 100000.0);
    if (!(v < 2147483647.0))
        return INT_MAX;
    if (!(v > -2147483648.0))
        return INT_MIN;
    return static_cast<int>(v);
}

// The writer's escaped text back: a backslash, "0x" and two hexadecimal digits give that
// character; everything else is copied.
inline std::string UnescapeGerberText(const char* text)
{
    std::string out;
    auto hex = [](char c) {
        return c >= '0' && c <= '9'
            ? c - '0'
            : (c >= 'a' && c <= 'f' ? c - 'a' + 10 : (c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1));
    };
    for (const char* p = text; *p; ++p) {
        if (p[0] == '\\' && p[1] == '0' && p[2] == 'x' && p[3] && p[4] && hex(p[3]) >= 0 && hex(p[4]) >= 0) {
            out += static_cast<char>(hex(p[3]) * 16 + hex(p[4]));
            p += 4;
        } else {
            out += *p;
        }
    }
    return out;
}

}  // namespace rdnum
