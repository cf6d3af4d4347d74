// Numbers of the Gerber reader: decimal text read without regard to the locale, millimetres to
// database units, and the clamp of wide results into a coordinate.
#pragma once

#include <charconv>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>

#include "io/gerber/GerberOutput.h"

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

// The writer's escaped text back (io/gerber/GerberOutput.h).
inline std::string UnescapeGerberText(const char* text) { return ::UnescapeGerberText(text); }

}  // namespace rdnum
