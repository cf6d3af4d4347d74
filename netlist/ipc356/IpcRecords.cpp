// IPC-D-356 record fields.
#include "netlist/ipc356/IpcRecords.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>

// The bounds are checked before the cast to an unsigned index, so a start past the end gives an
// empty view. substr shortens the end itself: columns 10 to 14 of a 12-character line give its
// last three. The view points into the caller's line and must not outlive it.
std::string_view IpcColumns(std::string_view line, int from, int to)
{
    if (from < 1 || to < from || static_cast<std::size_t>(from) > line.size())
        return {};
    const std::size_t start = static_cast<std::size_t>(from) - 1;
    return line.substr(start, static_cast<std::size_t>(to - from) + 1);
}

char IpcColumn(std::string_view line, int column)
{
    return column >= 1 && static_cast<std::size_t>(column) <= line.size() ? line[static_cast<std::size_t>(column) - 1]
                                                                          : ' ';
}

std::string IpcTrimmed(std::string_view t)
{
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!t.empty() && blank(t.front()))
        t.remove_prefix(1);
    while (!t.empty() && blank(t.back()))
        t.remove_suffix(1);
    return std::string(t);
}

int IpcRecordCode(std::string_view line)
{
    if (line.size() < 3)
        return -1;
    // The cast to unsigned char is needed because isdigit is undefined for negative char values.
    for (int i = 0; i < 3; ++i)
        if (!std::isdigit(static_cast<unsigned char>(line[static_cast<std::size_t>(i)])))
            return -1;
    return (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
}

double IpcFieldNumber(std::string_view text)
{
    std::string t = IpcTrimmed(text);
    // After trimming, the blanks left stand between other characters, so "1 5" reads as 105.
    for (char& c : t)
        if (c == ' ' || c == '\t')
            c = '0';
    std::size_t i = 0;
    bool neg = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        neg = t[i++] == '-';
    // pcb-rnd writes a negative coordinate after the plus: "+-01350".
    if (!neg && i == 1 && i < t.size() && t[i] == '-') {
        neg = true;
        ++i;
    }
    double v = 0;
    // Fields are a few digits wide; a hostile run of digits only saturates.
    for (; i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])); ++i)
        if (v < 1e15)
            v = v * 10 + (t[i] - '0');
    return neg ? -v : v;
}

namespace {
// Halves go away from zero, 2.5 to 3 and -2.5 to -3. The limits are compared as doubles before the
// cast, since converting an out-of-range double to int is undefined.
int IpcRoundSaturated(double v)
{
    if (!std::isfinite(v))
        return 0;
    const double r = v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
    if (r >= std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (r <= std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(r);
}
}  // namespace

int IpcLengthToDb(double fileValue, const Ipc356Units& units)
{
    const double v = fileValue * units.lengthScale;
    // The scale has turned file units into millimetres or mils; a millimetre is 100000 database
    // units and a mil 2540. With the default scale of 0.1, a field of 1350 is 135 mil, or 342900
    // units.
    return IpcRoundSaturated(units.metric ? v * 100000.0 : v * 2540.0);
}

int IpcLengthField(std::string_view line, int from, int to, const Ipc356Units& units)
{
    return IpcLengthToDb(IpcFieldNumber(IpcColumns(line, from, to)), units);
}

int IpcAngleField(std::string_view line, int from, int to, const Ipc356Units& units)
{
    const double v = IpcFieldNumber(IpcColumns(line, from, to)) * units.angleScale;
    // With radians and a scale of 0.01, a field of 157 is 1.57 and comes out as 89954 thousandths
    // of a degree.
    const double t = units.radians ? v * 180000.0 / std::numbers::pi : v * 1000.0;
    // An angle too large for an int becomes 0, unlike a length, which saturates.
    if (!std::isfinite(t) || std::fabs(t) > 2e9)
        return 0;
    return static_cast<int>(std::trunc(t));
}

namespace {
double IpcPowerOfTenth(int n)
{
    double s = 1.0;
    for (int i = 0; i < n; ++i)
        s *= 0.1;
    return s;
}
int IpcDigitAt(std::string_view line, int column)
{
    const char c = IpcColumn(line, column);
    return std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : 0;
}
}  // namespace

int IpcMaskExposure(std::string_view line)
{
    // Column 73 is tried first, so a code in its proper place wins. On a short line IpcColumn
    // gives blanks, and the result is 0.
    for (const int at : {73, 72}) {
        const char d = IpcColumn(line, at + 1);
        if (IpcColumn(line, at) == 'S' && d >= '0' && d <= '3')
            return d - '0' + 1;
    }
    return 0;
}

void ReadIpcUnits356A(std::string_view line, Ipc356Units& units)
{
    if (IpcColumns(line, 10, 11) == "SI") {
        // The values follow the field order of the struct: metric, radians, length scale, angle
        // scale.
        units = {true, true, 0.001, 0.01};
        return;
    }
    switch (IpcColumn(line, 15)) {
    case '1':
        units = {true, false, 0.001, 1.0};
        break;
    case '2':
        units = {false, true, 0.1, 0.01};
        break;
    // Other characters, and a line too short to have column 15, mean steps of 0.0001 inch and
    // whole degrees.
    default:
        units = {false, false, 0.1, 1.0};
        break;
    }
}

void ReadIpcUnits356B(std::string_view line, Ipc356Units& units)
{
    // "P" "UNITS" "MM"|"MIL" n "DEG"|"RAD" m, blanks between the tokens optional.
    std::size_t i = 0;
    auto skip = [&] {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
    };
    // A failed match leaves i in front of the same token, so a second word can be tried there;
    // that is how "MM" and "MIL" are told apart. i does not pass the end of the line, which keeps
    // substr from throwing.
    auto word = [&](std::string_view w) {
        skip();
        if (line.substr(i, w.size()) != w)
            return false;
        i += w.size();
        return true;
    };
    auto digit = [&](int& d) {
        skip();
        if (i >= line.size() || !std::isdigit(static_cast<unsigned char>(line[i])))
            return false;
        d = line[i++] - '0';
        return true;
    };
    bool metric = false, radians = false;
    int n = 0, m = 0;
    bool ok = word("P") && word("UNITS");
    if (ok) {
        if (word("MM"))
            metric = true;
        else if (!word("MIL"))
            ok = false;
    }
    ok = ok && digit(n);
    if (ok) {
        if (word("RAD"))
            radians = true;
        else if (!word("DEG"))
            ok = false;
    }
    ok = ok && digit(m);
    // When a token is missing, all four values are read again: the unit names from anywhere in the
    // line, the digits from columns 14 and 21. Nothing half-parsed is left, and a column without a
    // digit counts as 0, a scale of 1.
    if (!ok) {
        metric = line.find("MM") != std::string_view::npos;
        n = IpcDigitAt(line, 14);
        radians = line.find("RAD") != std::string_view::npos;
        m = IpcDigitAt(line, 21);
    }
    units = {metric, radians, IpcPowerOfTenth(n), IpcPowerOfTenth(m)};
}

long long IpcFileUnits(long long dbValue, bool metric)
{
    const long long div = metric ? 100 : 254;
    const long long a = dbValue < 0 ? -dbValue : dbValue;
    // Doubling keeps the half step exact in whole numbers: with 254 units to a step, 127 gives 508
    // / 508 = 1 and 126 gives 506 / 508 = 0.
    const long long q = (a * 2 + div) / (2 * div);
    return dbValue < 0 ? -q : q;
}

std::string IpcSignedCoordinate(int dbValue, bool metric)
{
    const long long v = IpcFileUnits(dbValue, metric);
    // The sign comes from the rounded value, so a small negative that rounds to zero is written
    // "+000000". A value of -1234567 becomes "-234567".
    const long long a = (v < 0 ? -v : v) % 1000000;
    char b[16];
    std::snprintf(b, sizeof b, "%c%06lld", v < 0 ? '-' : '+', a);
    return b;
}

std::string IpcLocationField(const TPt<int>& p, bool metric)
{
    return "X" + IpcSignedCoordinate(p.x, metric) + "Y" + IpcSignedCoordinate(p.y, metric);
}

std::string IpcSizeField(int dbValue, bool metric)
{
    char b[32];
    // Four is a minimum width: one inch is 10000 imperial file units and takes five characters.
    std::snprintf(b, sizeof b, "%04lld", IpcFileUnits(dbValue, metric));
    return b;
}

std::string IpcDrillField(int dbDiameter, bool metric)
{
    if (dbDiameter <= 0)
        return "D0000P";
    char b[32];
    // The padding is blanks, not zeros: 90000 in metric is 900 and gives "D 900P".
    std::snprintf(b, sizeof b, "D%4lldP", IpcFileUnits(dbDiameter, metric));
    return b;
}

std::string IpcAliasName(int n)
{
    char b[16];
    // The mask keeps n to five hex digits, so the names repeat after 1048576 nets. Each has 10
    // characters, within the 14 that IpcNeedsAlias accepts.
    std::snprintf(b, sizeof b, "NNAME%05X", static_cast<unsigned>(0xFFFFF - (n & 0xFFFFF)));
    return b;
}

bool IpcNeedsAlias(std::string_view name) { return name.size() > 14; }

std::string IpcApertureRotation(int thousandths)
{
    const double deg = thousandths / 1000.0;
    const long long r = static_cast<long long>(deg < 0 ? -std::floor(-deg + 0.5) : std::floor(deg + 0.5));
    // The blanks are as wide as "R" and three digits, so the columns that follow do not shift.
    if (r == 0)
        return "    ";
    char b[16];
    std::snprintf(b, sizeof b, "R%03lld", r);
    return b;
}

std::string IpcMaskRotation(int thousandths, bool radians)
{
    double deg = std::fmod(thousandths / 1000.0, 360.0);
    if (deg < 0)
        deg += 360.0;
    // The second remainder is needed because rounding can reach 360 again: 359.6 degrees becomes
    // 360, then 0, and no rotation is written.
    long long whole = static_cast<long long>(std::floor(deg + 0.5)) % 360;
    if (whole == 0)
        return {};
    char b[16];
    // 90 degrees is 1.5708 radians and gives "R157".
    if (radians)
        std::snprintf(b, sizeof b, "R%03lld",
                      static_cast<long long>(std::floor(whole * std::numbers::pi / 180.0 * 100.0 + 0.5)));
    else
        std::snprintf(b, sizeof b, "R%03lld", whole);
    return b;
}

void IpcPadTo(std::string& line, std::size_t n)
{
    if (line.size() < n)
        line.append(n - line.size(), ' ');
}
