/*
 * Writes numbers as fixed-point text through to_chars, scaling integer database units by 2,540,000
 * to the inch.
 */
#include "io/odb/write/OdbFormat.h"

#include <charconv>
#include <cmath>

namespace {
constexpr double kUnitsPerInch = 2540000.0;
}

std::string OdbFixed(double value, int decimals)
{
    // NaN and infinities become zero, so no such word reaches a file.
    if (!std::isfinite(value))
        value = 0;
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (r.ec != std::errc())
        return "0";
    return std::string(buf, r.ptr);
}

std::string OdbInch(int64_t units) { return OdbFixed(static_cast<double>(units) / kUnitsPerInch, 6); }

// 2540 units give "1.000".
std::string OdbMils3(int64_t units) { return OdbFixed(static_cast<double>(units) * 1000.0 / kUnitsPerInch, 3); }
