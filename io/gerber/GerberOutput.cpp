/*
 * Converts numbers and text between database values and what Gerber files carry.
 * ToOutputUnitsClamping is the slow path of the inline ToOutputUnits, taken for a decimal count
 * outside 0-6. The two grid functions take their step from OutputResolution and return database
 * units again. UnescapeGerberText reads back the escapes that EscapeGerberText writes, so the two
 * must change together.
 */
#include "io/gerber/GerberOutput.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/AsciiText.h"
#include "core/Log.h"

namespace {

int ClampDecimals(int n)
{
    if (n < 0 || n > 6) {
        LogAssume(__FILE__, __LINE__);
        return std::clamp(n, 0, 6);
    }
    return n;
}

long long RoundAway(double v) { return static_cast<long long>(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5)); }

}  // namespace

long long ToOutputUnitsClamping(double value, bool metric, int decimals)
{
    // The count is in range by now, so ToOutputUnits does not call back here.
    return ToOutputUnits(value, metric, ClampDecimals(decimals));
}

int OutputUnitsToDb(long long value, bool metric, int decimals)
{
    static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
    // The same steps in the same order as the reader, so the same doubles round the same way.
    double v = static_cast<double>(value) / kPowers[std::clamp(decimals, 0, 6)];
    if (!metric)
        v *= 25.4;
    // A millimetre is 100,000 database units: 15000 with 4 decimals in inches is 1.5, then 38.1
    // mm, then 3,810,000.
    const double db = std::round(v * 100000.0);
    return static_cast<int>(std::clamp(db, -2147483648.0, 2147483647.0));
}

double OutputResolution(bool metric, int decimals)
{
    const int n = std::clamp(decimals, 0, 6);
    if (metric)
        return n <= 5 ? std::pow(10.0, 5 - n) : 0.1;
    return 2.54 * std::pow(10.0, 6 - n);
}

int SnapToOutputGrid(int value, bool metric, int decimals)
{
    const double r = OutputResolution(metric, decimals);
    // Rounded to whole steps, then to an int, as a step can be 0.1. With r = 10, 15 gives 20 and
    // -15 gives -20.
    return static_cast<int>(RoundAway(static_cast<double>(RoundAway(value / r)) * r));
}

int TruncateToOutputGrid(int value, bool metric, int decimals)
{
    const double r = OutputResolution(metric, decimals);
    // Drops towards zero: with r = 10, 19 gives 10 and -19 gives -10.
    return static_cast<int>(RoundAway(std::trunc(value / r) * r));
}

std::string SuppressZeros(std::string_view digits, int mode)
{
    std::string s(digits);
    if (s.empty())
        return s;
    if (mode == 2) {
        size_t end = s.size();
        while (end > 1 && s[end - 1] == '0')
            --end;
        s.resize(end);
        return s;
    }
    const size_t start = s[0] == '-' ? 1 : 0;
    size_t k = start;
    while (k + 1 < s.size() && s[k] == '0')
        ++k;
    s.erase(start, k - start);
    return s;
}

std::string EscapeGerberText(std::string_view text, char endOfBlock)
{
    if (text.empty())
        return "-1";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == endOfBlock || c == '*' || c == '%' || c == '$' || c == '\r' || c == '\n' || c == '\\' || c == '\0') {
            char buf[8];
            // '*' becomes \0x2a. The cast keeps characters above 127 at two digits where char is
            // signed.
            std::snprintf(buf, sizeof buf, "\\0x%02x", static_cast<unsigned char>(c));
            out += buf;
        } else {
            out += c;
        }
    }
    return out;
}

std::string UnescapeGerberText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 4 < text.size() && text[i + 1] == '0' && text[i + 2] == 'x' &&
            HexDigitValue(text[i + 3]) >= 0 && HexDigitValue(text[i + 4]) >= 0) {
            out += static_cast<char>(HexDigitValue(text[i + 3]) * 16 + HexDigitValue(text[i + 4]));
            i += 4;
        } else {
            out += text[i];
        }
    }
    return out;
}
