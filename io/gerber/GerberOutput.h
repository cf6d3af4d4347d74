// Number and text conversions of the Gerber output, shared with the NC, test-point and netlist
// writers and with the reader (the text escape and its inverse).
#pragma once

#include <string>
#include <string_view>

// Database units (2,540,000 an inch) to output units of n decimal digits (0-6) in millimetres or
// inches, rounded halves away from zero. n outside 0-6 is an internal error (LogAssume) and is
// clamped. Inline: the writer takes it for every coordinate.
long long ToOutputUnitsClamping(double value, bool metric, int decimals);
// The rounding of ToOutputUnits: q output units to the nearest whole one, halves away from zero.
inline long long RoundOutputUnits(double q)
{
    // Values beyond what a coordinate can hold stay at the edge rather than wrapping.
    if (!(q < 9.0e18))
        return static_cast<long long>(9.0e18);
    if (!(q > -9.0e18))
        return static_cast<long long>(-9.0e18);
    // Within that range truncating q + 0.5 (q - 0.5 below zero) is the floor (ceiling) that
    // rounding halves away from zero takes, without the library calls.
    return static_cast<long long>(q < 0 ? q - 0.5 : q + 0.5);
}
inline long long ToOutputUnits(double value, bool metric, int decimals)
{
    if (decimals < 0 || decimals > 6)
        return ToOutputUnitsClamping(value, metric, decimals);
    // Exact powers of ten, as pow gives them, without its cost per coordinate.
    constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
    double q;
    if (metric)
        q = decimals <= 5 ? value / kPowers[5 - decimals] : value / 0.1;
    else
        q = value / 2.54 / kPowers[6 - decimals];
    return RoundOutputUnits(q);
}
// Output units back to database units as the reader takes a coordinate of a plain read: the
// number over 10^n, in millimetres, rounded halves away from zero; clamped to the int range.
int OutputUnitsToDb(long long value, bool metric, int decimals);
// One output unit in database units (n clamped to 0-6).
double OutputResolution(bool metric, int decimals);
// The value on the output grid: rounded (halves away from zero) or truncated.
int SnapToOutputGrid(int value, bool metric, int decimals);
int TruncateToOutputGrid(int value, bool metric, int decimals);

// Zero suppression of a formatted coordinate: mode 2 (trailing) removes trailing '0' characters
// but keeps the first character; any other mode removes the '0's after an optional minus sign
// and keeps at least one digit ("0000" gives "0", "-000120" gives "-120").
std::string SuppressZeros(std::string_view digits, int mode);

// A text that must not end or open a block: the given end-of-block character and every character
// that would end, open or split a block or line ('*', '%', '$', CR, LF), and the backslash that
// starts an escape, become a backslash, "0x" and two lower-case hex digits. An empty text gives
// "-1".
std::string EscapeGerberText(std::string_view text, char endOfBlock = '*');
// The inverse: a backslash followed by "0x" and two hex digits becomes that character; everything
// else is copied, so texts written before the escape read as they did.
std::string UnescapeGerberText(std::string_view text);
