// Numbers of the Gerber reader: decimal text read without regard to the locale, millimetres to
// database units, and the clamp of wide results into a coordinate.
#pragma once

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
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

// The number after a letter: its digits, -1 when none; grows no further once past any code.
inline long ReadCode(const char* p)
{
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (!digit(*p))
        return -1;
    long v = 0;
    for (; digit(*p); ++p)
        if (v < 100000000)
            v = v * 10 + (*p - '0');
    return v;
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

// std::round without the library call, which two of every coordinate's steps paid for: the same
// value for every input (halves away from zero, the sign of zero kept). No branch on the fraction:
// a coordinate's fraction is random, and a mispredicted branch per coordinate cost more than the rest.
inline double RoundWhole(double x)
{
    if (!(std::fabs(x) < 4503599627370496.0))  // 2^52: already whole, or NaN
        return std::round(x);
    int64_t t = static_cast<int64_t>(x);
    const double rest = x - static_cast<double>(t);  // exact
    t += static_cast<int64_t>(rest >= 0.5) - static_cast<int64_t>(rest <= -0.5);
    return std::copysign(static_cast<double>(t), x);
}

// A coordinate's database units before the image scale and mirror, to its database units.
inline int ScaleUnits(double v, double scale, bool mirror)
{
    double r = RoundWhole(v * scale);
    if (mirror)
        r = -r;
    return ClampToInt(static_cast<long long>(std::clamp(r, -2147483648.0, 2147483647.0)));
}

// An arc's offsets, one axis each: past this many millimetres the arc is taken as flat.
constexpr double kFlatOffsetMm = 21474.0;
// The offset's millimetres (import scale applied) in database units before a rotation; flat when
// too long.
inline double OffsetUnitsBefore(double mm, bool& flat)
{
    if (std::abs(mm) >= kFlatOffsetMm)
        flat = true;
    return std::round(mm * 100000.0);
}
// After the rotation: the image scale and mirror applied; flat (and 0) past the 32-bit range.
inline int OffsetUnitsAfter(double v, double scale, bool mirror, bool& flat)
{
    double r = std::round(v * scale);
    if (mirror)
        r = -r;
    if (!(r < 2147483647.0 && r > -2147483648.0)) {
        flat = true;
        return 0;
    }
    return static_cast<int>(r);
}

// The writer's escaped text back (io/gerber/GerberOutput.h).
inline std::string UnescapeGerberText(const char* text) { return ::UnescapeGerberText(text); }

}  // namespace rdnum
