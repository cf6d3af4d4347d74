#include "core/NumberText.h"

#include <charconv>
#include <cmath>

std::string RealText(double value)
{
    char buf[64];
    for (int digits = 6; digits <= 17; ++digits) {
        const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, digits);
        if (r.ec != std::errc())
            break;
        double back = 0;
        const auto parsed = std::from_chars(buf, r.ptr, back);
        // A rounding past the largest value reads as out of range: more digits then.
        if ((parsed.ec == std::errc() && back == value) || digits == 17 || !std::isfinite(value))
            return std::string(buf, r.ptr);
    }
    return "0";
}
