/*
 * Turns the text of coupon page fields into lengths in database units and into whole counts.
 */
#include "panel/coupons/CouponPageHost.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "appsvc/Env.h"
#include "appsvc/Units.h"

int CouponPageLength(const std::string& text)
{
    // Read as the fields always have (leading number, junk reads 0), then bounded by the conversion.
    const double v = std::strtod(text.c_str(), nullptr);
    return UserToDbUnits(v, GetDesignEnv().ViewMetric != 0);
}

bool ParseLengthText(const std::string& text, int& value)
{
    // Only blanks count as empty here: "abc" passes this test and stores 0.
    if (text.find_first_not_of(" \t") == std::string::npos)
        return false;
    value = CouponPageLength(text);
    return true;
}

int CouponPageCount(const std::string& text)
{
    errno = 0;
    const long v = std::strtol(text.c_str(), nullptr, 10);
    // Where long has 64 bits the value can exceed int; where it has 32, strtol has already
    // saturated.
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}
