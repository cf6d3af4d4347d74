/*
 * Turns the text of EIE statements into changes to a format descriptor, an aperture list with its
 * D-code table, or a step and repeat record. The parsers take a whole statement and walk it with a
 * position that the number readers move forward. What cannot be used is logged as a warning; the
 * format parsers then carry on with the rest of the statement, while the aperture and step and
 * repeat parsers return false. Apertures must be parsed before the D-codes that select them are
 * translated, because parsing one may move it to another D-code.
 */
#include "io/gerber/eie/EieStatements.h"

#include <charconv>
#include <cmath>
#include <string>

#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Units.h"
#include "core/AsciiText.h"
#include "io/gerber/FileFormat.h"

namespace {

// Only logs, quoting at most the first 40 characters; the caller still has to skip or return.
void Refuse(std::string_view statement, const std::string& why)
{
    AddLogLine("EIE statement \"" + std::string(statement.substr(0, 40)) + "\": " + why + "\n", LOG_WARNING);
}

// An integer at `pos`; moves past it. False without digits or when it does not fit.
bool ReadInt(std::string_view s, std::size_t& pos, long long& out)
{
    std::size_t i = pos;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    // A digit must follow the optional sign, so a lone "-" fails with `pos` unmoved.
    if (i >= s.size() || !IsAsciiDigit(s[i]))
        return false;
    // from_chars accepts a leading minus but not a plus, so the plus is stepped over: "+12" is
    // read from the "1".
    const char* first = s.data() + pos + (s[pos] == '+' ? 1 : 0);
    auto [end, ec] = std::from_chars(first, s.data() + s.size(), out);
    if (ec != std::errc())
        return false;
    pos = static_cast<std::size_t>(end - s.data());
    return true;
}

// The real counterpart of ReadInt: `pos` ends at the first character that is not part of the
// number.
bool ReadReal(std::string_view s, std::size_t& pos, double& out)
{
    if (pos < s.size() && s[pos] == '+')
        ++pos;
    auto [end, ec] = std::from_chars(s.data() + pos, s.data() + s.size(), out);
    // from_chars also accepts "inf" and "nan", which must not reach the unit conversion.
    if (ec != std::errc() || !std::isfinite(out))
        return false;
    pos = static_cast<std::size_t>(end - s.data());
    return true;
}

// Sets both counts or neither, so a refused pair leaves the earlier format in force.
bool SetDigits(std::string_view statement, long long m, long long n, tagFILEFORMAT& f)
{
    if (m < 0 || n < 0 || m > kMaxFormatDigits || n > kMaxFormatDigits) {
        Refuse(statement, "digits " + std::to_string(m) + "." + std::to_string(n) + " outside 0-6, ignored");
        return false;
    }
    f.integerDigits = static_cast<int>(m);
    f.decimalDigits = static_cast<int>(n);
    return true;
}

}  // namespace

CEieDcodeTable::CEieDcodeTable() : m_table(kEntries)
{
    for (int i = 0; i < kEntries; ++i)
        m_table[i] = i;
}

// A D-code that was never remapped comes back unchanged, whether inside the array or beyond it.
// The lookup uses find, so asking adds no entry.
int CEieDcodeTable::Translate(int d) const
{
    if (d >= 0 && d < kEntries)
        return m_table[d];
    const auto it = m_beyond.find(d);
    return it == m_beyond.end() ? d : it->second;
}

// Codes outside the array, negative ones included, go to the map, so no index leaves the array.
void CEieDcodeTable::Map(int fileDcode, int dcode)
{
    if (fileDcode >= 0 && fileDcode < kEntries)
        m_table[fileDcode] = dcode;
    else
        m_beyond[fileDcode] = dcode;
}

std::unique_ptr<CEieDcodeTable> NewEIEDcodeTable() { return std::make_unique<CEieDcodeTable>(); }

// Reads the statement character by character after its first two. Digits count in pairs without a
// point, so "24" means 2 integer and 4 decimal digits. Unknown characters are passed over, and a
// later setting overrides an earlier one.
void ParseEIEFormat(std::string_view s, tagFILEFORMAT& f)
{
    for (std::size_t i = std::min<std::size_t>(2, s.size()); i < s.size(); ++i) {
        const char c = s[i];
        if (IsAsciiDigit(c)) {
            if (i + 1 >= s.size() || !IsAsciiDigit(s[i + 1])) {
                Refuse(s, "integer digits without decimal digits, ignored");
                continue;
            }
            SetDigits(s, c - '0', s[i + 1] - '0', f);
            // Steps over the second digit even when the pair was refused, so that it does not
            // start a new pair.
            ++i;
        } else if (c == 'A') {
            f.mode = kModeAbsolute;
        } else if (c == 'I') {
            f.mode = kModeIncremental;
        } else if (c == 'L') {
            f.zeroSuppression = kZeroLeading;
        } else if (c == 'T') {
            f.zeroSuppression = kZeroTrailing;
        } else if (c == 'E') {
            f.metric = 0;
        } else if (c == 'M') {
            f.metric = 1;
        }
    }
}

// Options start after the first colon or, if there is none, after the first space or comma;
// without any of these nothing changes. Each option is known by its first letter and then skipped
// by a fixed length, so that later letters of the word are not taken as options: the A in a word
// starting with L would otherwise set absolute mode.
void ParseEIEFormatOptions(std::string_view s, tagFILEFORMAT& f)
{
    std::size_t i = s.find(':');
    if (i == std::string_view::npos)
        i = s.find_first_of(" ,");
    if (i == std::string_view::npos)
        return;
    ++i;
    // Clamped to the end, so a word cut short ends the loop.
    auto skip = [&](std::size_t n) { i = std::min(s.size(), i + n); };
    while (i < s.size()) {
        const char c = s[i];
        switch (c) {
        case 'A':
            f.mode = kModeAbsolute;
            skip(3);
            break;
        case 'I':
            f.mode = kModeIncremental;
            skip(3);
            break;
        case 'E':
            f.metric = 0;
            skip(3);
            break;
        case 'M':
            f.metric = 1;
            skip(3);
            break;
        case 'L':
            f.zeroSuppression = kZeroLeading;
            skip(4);
            break;
        case 'T':
            f.zeroSuppression = kZeroTrailing;
            skip(5);
            break;
        default:
            if (IsAsciiDigit(c)) {
                // Reads with a copy of the position, because the step onward is always three
                // characters, the length of "2.4", whether or not the digits were accepted.
                std::size_t p = i;
                long long m = 0, n = 0;
                if (ReadInt(s, p, m) && p < s.size() && s[p] == '.') {
                    ++p;
                    if (ReadInt(s, p, n))
                        SetDigits(s, m, n, f);
                }
                skip(3);
            } else {
                skip(1);
            }
            break;
        }
    }
}

// Expects the D-code after three characters, then a shape letter, then up to three sizes separated
// by commas. The table changes only once the list has accepted the aperture.
bool ParseEIEAperture(std::string_view s, CApertureList& apertures, CEieDcodeTable& table)
{
    std::size_t pos = std::min<std::size_t>(3, s.size());
    long long dcode = 0;
    if (!ReadInt(s, pos, dcode)) {
        Refuse(s, "no D-code, ignored");
        return false;
    }
    if (dcode < 0 || dcode >= kDCodeCount) {
        Refuse(s, "D-code outside 0-" + std::to_string(kDCodeCount - 1) + ", refused");
        return false;
    }
    // With nothing after the D-code the letter is '\0', which falls to the default round shape.
    const char letter = pos < s.size() ? s[pos++] : '\0';
    double size[3] = {0, 0, 0};
    if (letter != 'M') {
        // The first size follows the letter directly: "R2,1" gives 2, 1 and 0. Reading stops at
        // the first gap, and sizes not read stay 0.
        for (int k = 0; k < 3 && pos < s.size(); ++k) {
            if (k > 0) {
                if (s[pos] != ',')
                    break;
                ++pos;
            }
            if (!ReadReal(s, pos, size[k]))
                break;
        }
    }
    if (size[0] < 0 || size[1] < 0 || size[2] < 0) {
        Refuse(s, "negative size, refused");
        return false;
    }
    // Sizes are taken as millimetres, whatever units the format descriptor holds.
    const int x = ToDbUnits(size[0], false, kUnitMillimetre);
    const int y = ToDbUnits(size[1], false, kUnitMillimetre);
    std::unique_ptr<CAperture> ap;
    switch (letter) {
    case 'A':
        ap.reset(apertures.CreateAperture(ApShapeDonut, x, y, ApTypeThruHole, 0));
        break;
    case 'B':
        ap.reset(new CApDonut(x, y, ApShapeSquare));
        break;
    case 'D':
        ap.reset(apertures.CreateAperture(ApShapeDiamond, x, x, ApTypeThruHole, 0));
        break;
    case 'E':
    case 'R':
        ap.reset(apertures.CreateAperture(ApShapeRectangle, x, y, ApTypeThruHole, 0));
        break;
    case 'O':
        ap.reset(apertures.CreateAperture(ApShapeOblong, x, y, ApTypeThruHole, 0));
        break;
    case 'P':
    case 'M':  // reads no sizes: the same small round as P
        ap.reset(apertures.CreateAperture(ApShapeRound, 100, 100, ApTypeThruHole, 0));
        break;
    case 'Q':
        ap.reset(apertures.CreateAperture(ApShapeOctagon, x, y, ApTypeThruHole, 0));
        break;
    case 'S':
        ap.reset(apertures.CreateAperture(ApShapeSquare, x, x, ApTypeThruHole, 0));
        break;
    case 'T':
        ap.reset(apertures.CreateAperture(ApShapeThermal, x, y, ApTypeThruHole, 0));
        break;
    case 'U':
    case 'V':
        ap.reset(apertures.CreateAperture(ApShapeMoire, x, y, ApTypeThruHole, 0));
        break;
    case 'X':
        ap.reset(new CApThermal(x, y, false, ApShapeRound, ApTypeThermal, 45000));
        break;
    default:
        ap.reset(apertures.CreateAperture(ApShapeRound, x, x, ApTypeThruHole, 0));
        break;
    }
    if (!ap) {
        Refuse(s, "aperture not made");
        return false;
    }
    int target = static_cast<int>(dcode);
    // A D-code already in use keeps its aperture and the new one moves to a free code. If D10 is
    // taken and 71 is free, the aperture is stored at 71 and Translate(10) then gives 71.
    if (apertures.IsDefined(target, true)) {
        target = apertures.GetFreeDCode();
        if (target < 0) {
            Refuse(s, "no free D-code, refused");
            return false;
        }
    }
    if (!apertures.SetAperture(target, ap.get())) {
        Refuse(s, "D-code not defined");
        return false;
    }
    // The list owns the aperture from here; on the failure paths above, `ap` still deletes it.
    ap.release();
    if (target != dcode)
        table.Map(static_cast<int>(dcode), target);
    return true;
}

// Reads X count, X step, Y count and Y step, in that order; `sr` is written only after all checks
// pass.
bool ParseEIEStepRepeat(std::string_view s, tagEIESTEPREPEAT& sr)
{
    std::size_t pos = std::min<std::size_t>(2, s.size());
    long long xCount = 0, yCount = 0;
    double xStep = 0, yStep = 0;
    // The order matters: each && stops at the first failure, and each comma is stepped over before
    // the next number is read.
    const bool ok = ReadInt(s, pos, xCount) && pos < s.size() && s[pos++] == ',' && ReadReal(s, pos, xStep) &&
        pos < s.size() && s[pos++] == ',' && ReadInt(s, pos, yCount) && pos < s.size() && s[pos++] == ',' &&
        ReadReal(s, pos, yStep);
    if (!ok) {
        Refuse(s, "step and repeat needs four values, ignored");
        return false;
    }
    // The upper bound keeps the casts to int below from losing digits.
    if (xCount < 1 || yCount < 1 || xCount > INT32_MAX || yCount > INT32_MAX) {
        Refuse(s, "repeat counts must be at least 1, ignored");
        return false;
    }
    // Steps are in the design environment's current units, unlike aperture sizes.
    const int units = GetDesignEnv().Units;
    sr.xCount = static_cast<int>(xCount);
    sr.yCount = static_cast<int>(yCount);
    sr.xStep = ToDbUnitsByCode(xStep, units);
    sr.yStep = ToDbUnitsByCode(yStep, units);
    return true;
}
