#include "appsvc/Units.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "appsvc/Env.h"
#include "core/Log.h"
#include "core/Session.h"

namespace {

constexpr double kFactors[5] = {100000.0, 100.0, 1000000.0, 100000.0, 100.0};
constexpr double kIntMax = 2147483647.0;

// An invalid unit code is a broken caller: report it once per session, then answer 0.
bool ValidCode(int code)
{
    if (code >= 0 && code <= 4)
        return true;
    static CSessionFlag reported(SessionTier::AppServices, "app.badUnitReported");
    if (reported.TestAndSet())
        LogError(__FILE__, __LINE__);
    return false;
}

// Decimals that keep every 32-bit length inside a 40-character text.
int ClampDecimals(int decimals) { return std::clamp(decimals, 0, 20); }

// Rounds half away from zero into the 32-bit range.
int RoundSaturated(double v)
{
    if (std::isnan(v))
        return 0;
    double r = std::round(v);
    if (r >= kIntMax)
        return INT_MAX;
    if (r <= -kIntMax - 1.0)
        return INT_MIN;
    return static_cast<int>(r);
}

void CopyOut(const char* text, char* buffer, std::size_t size)
{
    if (!buffer || size == 0)
        return;
    std::size_t n = std::min(std::strlen(text), size - 1);
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
}

// Removes trailing zeros of a fraction, keeping one digit after the point.
void TrimKeepOneDigit(char* text)
{
    char* point = std::strchr(text, '.');
    if (!point)
        return;
    char* end = text + std::strlen(text);
    while (end > point + 2 && end[-1] == '0')
        --end;
    *end = '\0';
}

// Removes trailing zeros and then a bare last point.
void TrimAll(char* text)
{
    char* point = std::strchr(text, '.');
    if (!point)
        return;
    char* end = text + std::strlen(text);
    while (end > point + 1 && end[-1] == '0')
        --end;
    if (end == point + 1)
        --end;
    *end = '\0';
}

// A value that rounds to zero prints without its sign: "-0" would not survive a second pass.
void DropNegativeZero(char* text)
{
    if (text[0] != '-')
        return;
    for (const char* c = text + 1; *c; ++c)
        if (*c != '0' && *c != '.')
            return;
    std::memmove(text, text + 1, std::strlen(text));
}

// A real of any size printed with fixed decimals fits in 330 characters.
constexpr std::size_t kRealTextSize = 352;

void FormatLengthInto(int value, int decimals, bool metric, char* out, std::size_t size)
{
    const tagDESIGNENV& env = GetDesignEnv();
    if (decimals == kDesignDecimals)
        decimals = env.Precision;
    decimals = ClampDecimals(decimals);
    double user = DbToUserUnits(static_cast<double>(value), metric);
    char text[kCoordTextSize * 2];
    std::snprintf(text, sizeof text, "%-.*f", decimals, user);
    DropNegativeZero(text);
    if (env.NoTrailZeros)
        TrimKeepOneDigit(text);
    CopyOut(text, out, size);
}

}  // namespace

double UnitFactor(int code) { return ValidCode(code) ? kFactors[code] : 0.0; }

double CurrentUnitFactor() { return UnitFactor(GetDesignEnv().Units); }

bool IsMetricUnits(int code) { return code >= 2 && code <= 4; }

const char* GetUnitsLabel() { return GetUnitsName(); }

int ParseUnitName(std::string_view text)
{
    auto at = [&](std::size_t i) { return i < text.size() ? text[i] : '\0'; };
    char c0 = at(0);
    if (c0 == 'C' || c0 == 'c')
        return kUnitCentimetre;
    if (c0 == 'M' || c0 == 'm') {
        char c1 = at(1);
        if (c1 == 'M' || c1 == 'm')
            return kUnitMillimetre;
        if (c1 != '\0') {
            char c2 = at(2);
            if (c2 == 'L' || c2 == 'l')
                return kUnitMil;
        }
        return kUnitMicron;
    }
    return kUnitInch;
}

const char* GetUnitsName()
{
    static const char* const names[5] = {"Inches", "Mils", "CM", "MM", "Microns"};
    int code = GetDesignEnv().Units;
    return (code >= 0 && code <= 4) ? names[code] : names[0];
}

int ToDbUnits(double value, bool metric, int code)
{
    if (!ValidCode(code))
        return 0;
    return RoundSaturated((metric ? value : value * 25.4) * kFactors[code]);
}

int UserToDbUnits(double value, bool metric) { return ToDbUnits(value, metric, GetDesignEnv().Units); }

int ToDbUnitsByCode(double value, int code) { return ToDbUnits(value, IsMetricUnits(code), code); }

bool ToDbUnitsChecked(double value, bool metric, int code, int& out)
{
    out = 0;
    if (!ValidCode(code))
        return false;
    double scaled = (metric ? value : value * 25.4) * kFactors[code];
    if (std::isnan(scaled) || scaled >= kIntMax || scaled <= -kIntMax)
        return false;
    out = static_cast<int>(std::round(scaled));
    return true;
}

double FromDbUnits(double value, bool metric, int code)
{
    if (!ValidCode(code))
        return 0.0;
    double v = value / kFactors[code];
    return metric ? v : v / 25.4;
}

double DbToUserUnits(double value, bool metric) { return FromDbUnits(value, metric, GetDesignEnv().Units); }

std::string FormatCoord(int value)
{
    char b[kCoordTextSize];
    FormatLengthInto(value, kDesignDecimals, GetDesignEnv().ViewMetric != 0, b, sizeof b);
    return b;
}

const char* FormatCoord(int value, char* buffer, std::size_t size)
{
    if (!buffer || size == 0)
        return nullptr;
    FormatLengthInto(value, kDesignDecimals, GetDesignEnv().ViewMetric != 0, buffer, size);
    return buffer;
}

std::string FormatLength(int value, int decimals, bool metric)
{
    char b[kCoordTextSize];
    FormatLengthInto(value, decimals, metric, b, sizeof b);
    return b;
}

const char* FormatLength(int value, int decimals, bool metric, char* buffer, std::size_t size)
{
    if (!buffer || size == 0)
        return nullptr;
    FormatLengthInto(value, decimals, metric, buffer, size);
    return buffer;
}

const char* FormatDbLength(double value, char* buffer, std::size_t size)
{
    if (!buffer || size == 0)
        return nullptr;
    const tagDESIGNENV& env = GetDesignEnv();
    double factor = CurrentUnitFactor();
    double user = factor > 0 ? value / factor : 0.0;
    if (!env.ViewMetric)
        user /= 25.4;
    char text[kRealTextSize];
    std::snprintf(text, sizeof text, "%-.*f", ClampDecimals(env.Precision), user);
    if (env.NoTrailZeros)
        TrimKeepOneDigit(text);
    CopyOut(text, buffer, size);
    return buffer;
}

std::string FormatDbLength(double value)
{
    char b[kRealTextSize];
    FormatDbLength(value, b, sizeof b);
    return b;
}

std::string FormatReal(double value)
{
    char b[kRealTextSize];
    std::snprintf(b, sizeof b, "%.9f", value);
    TrimAll(b);
    return b;
}

std::string FormatArea(double squareInches, int width)
{
    const tagDESIGNENV& env = GetDesignEnv();
    double side = std::sqrt(std::max(0.0, squareInches));
    double db = std::round(side * 25.4 * kFactors[kUnitInch]);
    double user = DbToUserUnits(db, env.ViewMetric != 0);
    char text[kRealTextSize];
    std::snprintf(text, sizeof text, "%-*.*f", std::clamp(width, 0, 64), ClampDecimals(env.Precision), user * user);
    return text;
}

namespace {
bool IsBlankChar(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

std::string_view TrimUnits(std::string_view t)
{
    while (!t.empty() && IsBlankChar(t.front()))
        t.remove_prefix(1);
    while (!t.empty() && IsBlankChar(t.back()))
        t.remove_suffix(1);
    return t;
}
}  // namespace

bool ParseNumber(std::string_view text, double& out)
{
    std::string_view t = TrimUnits(text);
    if (!t.empty() && t.front() == '+')
        t.remove_prefix(1);
    if (t.empty())
        return false;
    double v = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
    if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

bool ParseInteger(std::string_view text, long long& out)
{
    std::string_view t = TrimUnits(text);
    if (!t.empty() && t.front() == '+')
        t.remove_prefix(1);
    if (t.empty())
        return false;
    long long v = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc() || end != t.data() + t.size())
        return false;
    out = v;
    return true;
}

bool NormalizeLengthEdit(std::string& editText, int notificationCode, int decimals)
{
    if (notificationCode != kEditKillFocus)
        return false;
    std::string_view typed(editText);
    if (typed.size() > 79)
        typed = typed.substr(0, 79);
    double value = 0;
    if (!ParseNumber(typed, value))
        return false;
    bool metric = GetDesignEnv().ViewMetric != 0;
    int db = 0;
    if (!ToDbUnitsChecked(value, metric, GetDesignEnv().Units, db))
        return false;
    editText = FormatLength(db, decimals, metric);
    return true;
}

double LeadingNumber(std::string_view text)
{
    size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t'))
        ++start;
    // A number longer than this is no typed number.
    constexpr size_t kLongest = 64;
    size_t end = start;
    while (end < text.size() && end - start < kLongest &&
           (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '.' || text[end] == '-' ||
            text[end] == '+' || text[end] == 'e' || text[end] == 'E'))
        ++end;
    for (; end > start; --end) {
        double value = 0;
        if (ParseNumber(text.substr(start, end - start), value))
            return value;
    }
    return 0;
}
