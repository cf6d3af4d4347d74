/*
 * Turns the text of a comma-separated package file into an ordered list of package definitions,
 * and tests apertures against them. Text passes in chunks through a line splitter into records of
 * a PackageDefinitionSet; building reads the fields of the selected records into a common base and
 * makes definitions of the matching kind from it; sorting then orders them and drops duplicates.
 * Reading, building and sorting must run in that order, because each works on what the one before
 * left in the set. The pad tests need only a definition and the aperture list.
 */
#include "assembly/identify/PackageDefs.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <limits>
#include <string>
#include <tuple>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "core/AsciiText.h"
#include "platform/Paths.h"
#include "stencil/StencilFile.h"

namespace {

// Database units in one mil: a 50 mil pitch becomes 127000.
constexpr int kPkgUnitsPerMil = 2540;
// Angles are in thousandths of a degree, so 90 degrees is 90000.
constexpr int kPkgFullTurn = 360000;

struct PkgConfigurationInfo {
    const char* name;
    int rank;
};
// Indexed directly by configuration number, so the rows must keep the order of the
// PackageConfiguration enum. The ranks are all different; PkgComesBefore relies on that to treat
// equal rank as equal kind.
constexpr PkgConfigurationInfo kPkgConfigurations[] = {
    {"Unknown", 8}, {"2 Pin", 7}, {"DIP", 4}, {"Quad", 5}, {"BGA", 2}, {"SBGA", 1}, {"SIP", 3}, {"SOT", 6},
};

bool PkgIsWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
bool PkgIsBlank(char c) { return c == ' ' || c == '\t'; }

std::string PkgWithoutWhite(std::string_view s)
{
    std::string out;
    for (char c : s)
        if (!PkgIsWhite(c))
            out += c;
    return out;
}

// Returns a view into the caller's text, so that text must outlive the result.
std::string_view PkgTrimmed(std::string_view s)
{
    while (!s.empty() && PkgIsWhite(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && PkgIsWhite(s.back()))
        s.remove_suffix(1);
    return s;
}

// The leading decimal integer (an optional sign, then digits); none when the text does not start
// with one. Values beyond 32 bits saturate, which every caller then refuses or treats as too large.
std::optional<int64_t> PkgLeadingInteger(std::string_view s)
{
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    if (i >= s.size() || !IsAsciiDigit(s[i]))
        return std::nullopt;
    int64_t v = 0;
    // The cap of 2^40 is applied after each digit, so v * 10 stays far inside 64 bits however many
    // digits follow, and the result is still larger than every limit it is compared with.
    for (; i < s.size() && IsAsciiDigit(s[i]); ++i)
        v = std::min<int64_t>(v * 10 + (s[i] - '0'), int64_t(1) << 40);
    return negative ? -v : v;
}

int64_t PkgLeadingIntegerOrZero(std::string_view s) { return PkgLeadingInteger(s).value_or(0); }

// A length in mils (a leading decimal number) in database units; none when the text does not start
// with a number or the length does not fit.
std::optional<int64_t> PkgMilsToUnits(std::string_view s)
{
    // from_chars does not accept a leading plus sign, so it is removed here.
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    double v = 0;
    // Fixed format reads no exponent, and text after the number is ignored: "50mil" gives 50. The
    // words inf and nan do parse, which is why the result is also tested for being finite.
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::fixed);
    if (ec != std::errc() || end == s.data() || !std::isfinite(v))
        return std::nullopt;
    const double units = v * kPkgUnitsPerMil;
    // Checked before rounding, so llround gets a value it can represent and the callers can add a
    // tolerance in 64 bits without overflow. The limit is about 393700 mils.
    if (std::fabs(units) > 1e9)
        return std::nullopt;
    return std::llround(units);
}

// Narrows both bounds to 32 bits together; out is left unchanged when either does not fit.
bool PkgFitsRange(int64_t lo, int64_t hi, PkgRange& out)
{
    constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    if (lo < kMin || lo > kMax || hi < kMin || hi > kMax)
        return false;
    out = {static_cast<int32_t>(lo), static_cast<int32_t>(hi)};
    return true;
}

// A dimension in mils: "a-b" widened by the tolerance on each side, one value by half of it.
bool PkgReadDimension(std::string_view field, int tolerance, bool required, PkgRange& out)
{
    // Blanks go first, so "20 - 30" reads the same as "20-30".
    const std::string text = PkgWithoutWhite(field);
    if (text.empty()) {
        // A missing optional field becomes {0, 0}, which accepts every value; a missing required
        // one fails the line.
        out = {};
        return !required;
    }
    const size_t dash = text.find('-');
    // A dash is taken as the range separator wherever it stands, so a negative number has an empty
    // first part and is refused. With a tolerance of 2000, "20-30" gives 50800 - 2000 = 48800 up
    // to 76200 + 2000 = 78200.
    if (dash != std::string::npos) {
        const auto a = PkgMilsToUnits(std::string_view(text).substr(0, dash));
        const auto b = PkgMilsToUnits(std::string_view(text).substr(dash + 1));
        return a && b && PkgFitsRange(*a - tolerance, *b + tolerance, out);
    }
    const auto v = PkgMilsToUnits(text);
    // With a tolerance of 2000, "50" gives 127000 less and plus 1000, so 126000 to 128000. The
    // division drops an odd unit.
    const int half = tolerance / 2;
    return v && PkgFitsRange(*v - half, *v + half, out);
}

// Pin-count bounds of the alternate sides; the text without a number gives 0.
PkgRange PkgReadCountRange(std::string_view field, bool& tooLarge)
{
    const std::string text = PkgWithoutWhite(field);
    int64_t a = 0, b = 0;
    if (text.empty())
        return {};
    const size_t dash = text.find('-');
    if (dash != std::string::npos) {
        a = PkgLeadingIntegerOrZero(std::string_view(text).substr(0, dash));
        b = PkgLeadingIntegerOrZero(std::string_view(text).substr(dash + 1));
    } else {
        a = b = PkgLeadingIntegerOrZero(text);
    }
    // Tested on the 64-bit values, before the casts to 32 bits. An empty field returns earlier and
    // leaves tooLarge as the caller set it.
    tooLarge = a > kPkgMaxPinCount || b > kPkgMaxPinCount;
    return tooLarge ? PkgRange{} : PkgRange{static_cast<int32_t>(a), static_cast<int32_t>(b)};
}

// The pin counts of a list such as "8 14 16-20"; a 0 ends the list. False when a count is larger
// than one row may be or the list would make too many definitions.
bool PkgReadPinCountList(std::string_view field, std::vector<int>& out)
{
    std::deque<std::string> tokens;
    std::string token;
    for (char c : field) {
        if (PkgIsBlank(c)) {
            if (!token.empty())
                tokens.push_back(std::move(token));
            token.clear();
        } else {
            token += c;
        }
    }
    if (!token.empty())
        tokens.push_back(std::move(token));
    // Adds one count, or returns false when the count or the length of the list passes its limit.
    // Counts already added stay in out, so the caller must discard the list on failure.
    auto yield = [&out](int64_t n) {
        if (n > kPkgMaxPinCount || out.size() >= kPkgMaxPinCountsPerLine)
            return false;
        out.push_back(static_cast<int>(n));
        return true;
    };
    for (const std::string& t : tokens) {
        const size_t dash = t.find('-');
        // Without a dash, substr gets npos and takes the whole token. A token that starts with a
        // dash has an empty first part here and is skipped, so no negative count gets through.
        const auto a = PkgLeadingInteger(std::string_view(t).substr(0, dash));
        if (!a)
            continue;  // not a number, or a dash without a leading integer
        if (*a == 0)
            return true;
        std::optional<int64_t> b;
        if (dash != std::string::npos)
            b = PkgLeadingInteger(std::string_view(t).substr(dash + 1));
        // A single number, a range with no readable end, or one that does not rise gives just its
        // first number: "20-16" adds 20 and "8-" adds 8.
        if (!b || *a >= *b) {
            if (!yield(*a))
                return false;
            continue;
        }
        // The range is refused as a whole before a count of it is made.
        if (*b > kPkgMaxPinCount || static_cast<size_t>(*b - *a + 1) > kPkgMaxPinCountsPerLine - out.size())
            return false;
        // Both ends are included, so "16-20" adds five counts. The results of yield can be ignored
        // because the test above has already made room for the whole range.
        for (int64_t n = *a; n <= *b; ++n)
            yield(n);
    }
    return true;
}

// The format must hold exactly one %d, since the line number is the only argument passed; text
// beyond 127 characters is cut.
void PkgLogLineWarning(const char* format, int line)
{
    char text[128];
    std::snprintf(text, sizeof text, format, line);
    AddLogLine(text, LOG_WARNING);
}

// The fields and the shape common to every definition of one line; false with the line's warning
// logged when a field does not read.
bool PkgReadLineFields(const PackageDefFileLine& line, int number, int tolerance, CPackageDef& base)
{
    struct DimensionField {
        int index;
        PkgRange CPackageDef::*range;
        bool required;
        bool withTolerance;
        const char* message;
    };
    // Each row ties a field index to the member it fills. Only pitch and pad pitch must be
    // present, and the package span alone is read without the position tolerance. The first row
    // that fails ends the line, so one line logs one dimension warning at most.
    static constexpr DimensionField kDims[] = {
        {5, &CPackageDef::pitch, true, true, "Invalid pitch line %d"},
        {6, &CPackageDef::padPitchDim, true, true, "Invalid pitch dimension line %d"},
        {7, &CPackageDef::padSpanDim, false, true, "Invalid span dimension line %d"},
        {8, &CPackageDef::altPadPitchDim, false, true, "Invalid alt pitch dimension line %d"},
        {9, &CPackageDef::altPadSpanDim, false, true, "Invalid alt span dimension line %d"},
        {10, &CPackageDef::span, false, false, "Invalid span line %d"},
    };
    base.name = StringId(line.fields[0]);
    bool tooLarge = false;
    base.altPinCount = PkgReadCountRange(line.fields[4], tooLarge);
    if (tooLarge) {
        PkgLogLineWarning("Invalid alt pin count line %d", number);
        return false;
    }
    for (const DimensionField& d : kDims) {
        if (!PkgReadDimension(line.fields[static_cast<size_t>(d.index)], d.withTolerance ? tolerance : 0, d.required,
                           base.*d.range)) {
            PkgLogLineWarning(d.message, number);
            return false;
        }
    }
    // The last field holds a name, a blank and then a shape record. Without a blank, or with one
    // at the very start, there is no paste shape, but the line still makes its definitions.
    const std::string_view shape = line.fields[11];
    const size_t blank = shape.find(' ');
    if (blank != std::string_view::npos && blank > 0) {
        CStencilShape s;
        if (ParseShapeRecord(s, 2, PkgTrimmed(shape.substr(blank + 1)), nullptr)) {
            s.Normalize();
            // Tested after Normalize, on the kind the shape ends up with. A kind beyond
            // kShapeFixedArray is dropped without a warning and the shape name stays 0.
            if (s.kind <= kShapeFixedArray) {
                base.stencilShape = s;
                base.stencilShapeName = StringId(shape.substr(0, blank));
                base.stencilShape.name = base.stencilShapeName;
            }
        }
    }
    return true;
}

template <class Kind>
std::unique_ptr<CPackageDef> PkgMakeKind(const CPackageDef& base)
{
    auto def = std::make_unique<Kind>();
    // Copies only the base part, so all common fields come from the line while the kind stays that
    // of the new object, whose configuration comes from a virtual method and not from a field.
    static_cast<CPackageDef&>(*def) = base;
    return def;
}

// Clone keeps the kind and every other field. For DIP and quad definitions an empty alternate pad
// pitch is what marks a package without a centre pad.
std::unique_ptr<CPackageDef> PkgWithoutCentrePad(const CPackageDef& def)
{
    std::unique_ptr<CPackageDef> copy = def.Clone();
    copy->altPadPitchDim = {};
    copy->altPadSpanDim = {};
    return copy;
}

// The definitions of one line in the order they are made; false when the pin counts are refused.
bool PkgMakeLineDefinitions(const PackageDefFileLine& line, int configuration, const CPackageDef& base,
                         std::vector<std::unique_ptr<CPackageDef>>& out)
{
    switch (configuration) {
    case kPkg2Pin: {
        auto def = PkgMakeKind<C2PinPackage>(base);
        def->pinCount = 2;
        def->totalPinCount = 2;
        out.push_back(std::move(def));
        return true;
    }
    case kPkgSot: {
        const int64_t n = PkgLeadingIntegerOrZero(PkgWithoutWhite(line.fields[3]));
        if (n < 1 || n > kPkgMaxPinCount)
            return false;
        auto def = PkgMakeKind<CSOTPackage>(base);
        def->pinCount = static_cast<int>(n);
        // Alternate pads without sizes of their own take those of the main row, so they are still
        // tested against real bounds and do not accept every pad.
        if (def->altPadPitchDim.Empty())
            def->altPadPitchDim = def->padPitchDim;
        if (def->altPadSpanDim.Empty())
            def->altPadSpanDim = def->padSpanDim;
        // The lower bound of the alternate count is used: 3 pins with "2-3" on the other side
        // gives a total of 5.
        def->totalPinCount = def->pinCount + def->altPinCount.min;
        out.push_back(std::move(def));
        return true;
    }
    case kPkgDip:
    case kPkgQuad:
    case kPkgSip:
        break;
    default:
        return true;  // listed, but no kind recognises it
    }
    std::vector<int> counts;
    // Each count in the list makes its own definition, or two where a centre pad is given.
    if (!PkgReadPinCountList(line.fields[3], counts))
        return false;
    for (int n : counts) {
        if (configuration == kPkgSip) {
            auto def = PkgMakeKind<CSIPPackage>(base);
            def->pinCount = n;
            def->totalPinCount = n;
            out.push_back(std::move(def));
        } else if (configuration == kPkgDip) {
            auto def = PkgMakeKind<CDIPPackage>(base);
            def->pinCount = n;
            // The count is for one row, so 8 means a 16-pin package.
            def->totalPinCount = 2 * n;
            // A centre pad given by its pitch dimension alone is taken as square.
            if (def->altPadSpanDim.Empty())
                def->altPadSpanDim = def->altPadPitchDim;
            const bool centre = !def->altPadPitchDim.Empty();
            // The copy must be made before def is moved into the list. A package with a centre pad
            // is also listed without it.
            std::unique_ptr<CPackageDef> plain = centre ? PkgWithoutCentrePad(*def) : nullptr;
            out.push_back(std::move(def));
            if (plain)
                out.push_back(std::move(plain));
        } else {
            auto def = PkgMakeKind<CQuadPackage>(base);
            def->pinCount = n;
            // Without an alternate count the quad has the same number of pins on all four sides.
            if (def->altPinCount.Empty())
                def->altPinCount = {n, n};
            // Two sides of each count, with the upper bound for the alternate ones: 12 alone gives
            // 48, and 12 with "8-10" gives 2 * (12 + 10) = 44.
            def->totalPinCount = 2 * (n + def->altPinCount.max);
            if (!def->altPadPitchDim.Empty())
                out.push_back(PkgWithoutCentrePad(*def));
            out.push_back(std::move(def));
        }
    }
    return true;
}

// The seven keys of the processing order, then the rest of a definition so that duplicates always
// end up next to each other.
bool PkgComesBefore(const CPackageDef& a, const CPackageDef& b)
{
    if (a.totalPinCount != b.totalPinCount)
        return a.totalPinCount > b.totalPinCount;
    const int ra = GetPackageConfigurationRank(a.GetConfiguration());
    const int rb = GetPackageConfigurationRank(b.GetConfiguration());
    if (ra != rb)
        return ra < rb;
    if (a.pitch.min != b.pitch.min)
        return a.pitch.min < b.pitch.min;
    if (a.span.min != b.span.min)
        return a.span.min < b.span.min;
    // Looking at the configuration of a is enough, since equal ranks mean equal kinds here.
    const int config = a.GetConfiguration();
    if (config == kPkgDip || config == kPkgQuad) {
        // The definition with a centre pad goes first. This has to come before the comparison of
        // minimums, where the cleared 0 of the plain copy would put that one ahead.
        const bool ca = !a.altPadPitchDim.Empty(), cb = !b.altPadPitchDim.Empty();
        if (ca != cb)
            return ca;
    }
    if (a.altPadPitchDim.min != b.altPadPitchDim.min)
        return a.altPadPitchDim.min < b.altPadPitchDim.min;
    if (a.altPadSpanDim.min != b.altPadSpanDim.min)
        return a.altPadSpanDim.min < b.altPadSpanDim.min;
    auto rest = [](const CPackageDef& d) {
        return std::make_tuple(d.pinCount, d.altPinCount.min, d.altPinCount.max, d.pitch.max, d.span.max,
                               d.padPitchDim.min, d.padPitchDim.max, d.padSpanDim.min, d.padSpanDim.max,
                               d.altPadPitchDim.max, d.altPadSpanDim.max, d.stencilShapeName);
    };
    if (rest(a) != rest(b))
        return rest(a) < rest(b);
    // Names are compared as text, not by their ids in the string table.
    return std::string_view(StringPtr(a.name)) < std::string_view(StringPtr(b.name));
}

// Brings any angle into 0 to 359999. The remainder of a negative number is negative in C++, so a
// full turn is added: -90000 becomes 270000.
int PkgNormalisedAngle(int a) { return ((a % kPkgFullTurn) + kPkgFullTurn) % kPkgFullTurn; }

// True when a turned pad lies closer to the other axis, so its width and height swap roles.
// Exactly 45 degrees and its counterparts do not count as crossed.
bool PkgIsCrossRotation(int r)
{
    return (r >= 45001 && r <= 134999) || (r >= 225001 && r <= 314999);
}

// Splits text into lines with bounded memory: a line longer than the limit keeps its number but
// not its text.
class PkgBoundedLines {
public:
    explicit PkgBoundedLines(PackageDefinitionSet& set) : m_set(set) {}
    void Feed(std::string_view chunk)
    {
        // A chunk may end in the middle of a line; the unfinished text waits in m_current for the
        // next chunk or for Finish.
        for (char c : chunk) {
            if (c == '\n') {
                EndLine();
                continue;
            }
            m_pending = true;
            if (m_current.size() < kPkgMaxLineLength)
                m_current += c;
            else
                m_tooLong = true;
        }
    }
    bool Finish()
    {
        // Ends a last line that has no newline. Text that ends in a newline has nothing pending,
        // so "a" plus newline makes one record and not two.
        if (m_pending)
            EndLine();
        if (m_skipped > 0) {
            char text[160];
            std::snprintf(text, sizeof text, "Package definitions: only the first %zu lines are read; %zu more are not",
                          kPkgMaxLines, m_skipped);
            AddLogLine(text, LOG_WARNING);
        }
        // Covers only the lines fed to this object, not records that were already in the set.
        // Finish must be called once, after the last chunk.
        return m_anyValid;
    }

private:
    void EndLine()
    {
        if (m_set.lines.size() >= kPkgMaxLines) {
            ++m_skipped;
        } else {
            // A line that is too long still adds its empty, invalid record, because the position
            // in set.lines is the line number used in later warnings.
            PackageDefFileLine record;
            if (m_tooLong) {
                char text[160];
                std::snprintf(text, sizeof text,
                              "Package definition line %zu is longer than %zu characters and is not read",
                              m_set.lines.size() + 1, kPkgMaxLineLength);
                AddLogLine(text, LOG_WARNING);
            } else {
                ParsePackageDefinitionLine(record, m_current);
            }
            m_anyValid = m_anyValid || record.valid;
            m_set.lines.push_back(std::move(record));
        }
        // Reset even for lines that were skipped; otherwise their text would run into the next
        // one.
        m_current.clear();
        m_tooLong = false;
        m_pending = false;
    }

    PackageDefinitionSet& m_set;
    std::string m_current;
    bool m_tooLong = false;
    bool m_pending = false;
    bool m_anyValid = false;
    size_t m_skipped = 0;
};

}  // namespace

const std::array<const char*, 11> kPackageDefColumnNames = {
    "Name",        "Configuration",  "Total Pin Count",   "Pin Count",        "Alt Pin Count", "Pitch",
    "Pad Pitch Dim", "Pad Span Dim", "Alt Pad Pitch Dim", "Alt Pad Span Dim", "Span",
};

const char* GetPackageConfigurationName(int number)
{
    return number >= 0 && number <= kPkgSot ? kPkgConfigurations[number].name : kPkgConfigurations[0].name;
}

const char* GetPackageConfigurationNameFromText(std::string_view text)
{
    const int64_t n = PkgLeadingIntegerOrZero(PkgWithoutWhite(text));
    return GetPackageConfigurationName(n >= 0 && n <= kPkgSot ? static_cast<int>(n) : kPkgUnknown);
}

int GetPackageConfigurationRank(int number)
{
    return number >= 0 && number <= kPkgSot ? kPkgConfigurations[number].rank : kPkgConfigurations[0].rank;
}

CPackageDef::~CPackageDef() = default;

bool CPackageDef::AcceptsRoundPads() const { return false; }

// The first match wins. The pointer goes into the pins vector and is valid only until that vector
// changes.
const PackagePin* CPackageDef::FindPin(std::string_view pinName) const
{
    for (const PackagePin& pin : pins)
        if (pin.name == pinName)
            return &pin;
    return nullptr;
}

// Compares the fields that come from the file and ignores the placed pins.
bool CPackageDef::IsDuplicateOf(const CPackageDef& o) const
{
    if (GetConfiguration() != o.GetConfiguration() || name != o.name || pinCount != o.pinCount ||
        totalPinCount != o.totalPinCount || altPinCount != o.altPinCount || pitch != o.pitch || span != o.span ||
        padPitchDim != o.padPitchDim || padSpanDim != o.padSpanDim || altPadPitchDim != o.altPadPitchDim ||
        altPadSpanDim != o.altPadSpanDim || stencilShapeName != o.stencilShapeName)
        return false;
    // The shapes are compared only when the definition has one; 0 means it brings none.
    return stencilShapeName == 0 || stencilShape.IsIdentical(o.stencilShape);
}

std::unique_ptr<CPackageDef> C2PinPackage::Clone() const { return std::make_unique<C2PinPackage>(*this); }
std::unique_ptr<CPackageDef> CDIPPackage::Clone() const { return std::make_unique<CDIPPackage>(*this); }
std::unique_ptr<CPackageDef> CQuadPackage::Clone() const { return std::make_unique<CQuadPackage>(*this); }
std::unique_ptr<CPackageDef> CSIPPackage::Clone() const { return std::make_unique<CSIPPackage>(*this); }
std::unique_ptr<CPackageDef> CSOTPackage::Clone() const { return std::make_unique<CSOTPackage>(*this); }

std::string PackageDefinitionFilePath()
{
    std::string path = FindProgramDataFile("PackageDefs.csv");
    if (!path.empty())
        return path;
    // Reached only when no file was found. The folder set in the options goes before the default
    // one, and the path is returned without testing that it exists.
    std::string folder = Options().paths.Text("AppDataFolder");
    if (folder.empty())
        folder = ApplicationDataFolder();
    return JoinPath(ToDiskPath(folder), "PackageDefs.csv");
}

void ParsePackageDefinitionLine(PackageDefFileLine& record, std::string_view text)
{
    record = {};
    std::string_view rest = PkgTrimmed(text);
    // Blank lines and lines starting with # stay invalid records with empty fields.
    if (rest.empty() || rest.front() == '#')
        return;
    // Splits at every comma with no quoting. Fields after the end of the line stay empty, and text
    // after a twelfth comma is dropped.
    for (size_t i = 0; i < record.fields.size(); ++i) {
        const size_t comma = rest.find(',');
        if (comma == std::string_view::npos) {
            record.fields[i] = std::string(rest);
            break;
        }
        record.fields[i] = std::string(rest.substr(0, comma));
        rest.remove_prefix(comma + 1);
    }
    if (record.fields[0].empty() || record.fields[1].empty())
        return;
    // Only the leading number counts, so "2 DIP" is configuration 2, while a heading row with a
    // word in this column gives 0 and is not a definition. BGA and SBGA are valid here although no
    // definitions are made from them.
    const int64_t config = PkgLeadingIntegerOrZero(PkgWithoutWhite(record.fields[1]));
    record.valid = config >= kPkg2Pin && config <= kPkgSot;
    record.selected = record.valid;
}

bool ReadPackageDefinitionText(PackageDefinitionSet& set, std::string_view text)
{
    PkgBoundedLines lines(set);
    lines.Feed(text);
    return lines.Finish();
}

bool ReadPackageDefinitionFile(PackageDefinitionSet& set, const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ShowMessage(48, "Warning", "Unable to open definition file: \"" + path + "\"");
        return false;
    }
    PkgBoundedLines lines(set);
    char buffer[16384];
    // The last read usually comes up short and fails, but gcount still tells how many bytes
    // arrived; without that test the end of the file would be lost. Binary mode leaves carriage
    // returns in, and the line parser trims them.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
        lines.Feed(std::string_view(buffer, static_cast<size_t>(in.gcount())));
    return lines.Finish();
}

bool BuildPackageDefinitions(PackageDefinitionSet& set, int tolerance)
{
    // Definitions are appended, so the result tells whether this call added any, not whether the
    // set holds some.
    const size_t before = set.defs.size();
    for (size_t i = 0; i < set.lines.size(); ++i) {
        const PackageDefFileLine& line = set.lines[i];
        if (!line.valid || !line.selected)
            continue;
        const int number = static_cast<int>(i + 1);
        const int config = static_cast<int>(PkgLeadingIntegerOrZero(PkgWithoutWhite(line.fields[1])));
        // CPackageDef is abstract, so a two-pin object serves as the carrier of the common fields;
        // its kind does not reach the definitions.
        C2PinPackage base;
        if (!PkgReadLineFields(line, number, tolerance, base))
            continue;
        // Collected apart from the set, so that a refused line leaves nothing behind.
        std::vector<std::unique_ptr<CPackageDef>> made;
        if (!PkgMakeLineDefinitions(line, config, base, made)) {
            PkgLogLineWarning("Invalid pin count line %d", number);
            continue;
        }
        for (auto& d : made)
            set.defs.push_back(std::move(d));
    }
    return set.defs.size() > before;
}

void SortPackageDefinitions(PackageDefinitionSet& set)
{
    std::stable_sort(set.defs.begin(), set.defs.end(),
                     [](const auto& a, const auto& b) { return PkgComesBefore(*a, *b); });
    // unique only compares neighbours, so it depends on the sort just done. It leaves emptied
    // pointers at the tail, which the erase removes.
    auto last = std::unique(set.defs.begin(), set.defs.end(),
                            [](const auto& a, const auto& b) { return b->IsDuplicateOf(*a); });
    set.defs.erase(last, set.defs.end());
}

bool IsPadCandidate(const CApertureList& apertures, const CPackageDef& def, int dcode, int angle, bool alternate)
{
    // Tested first, because the aperture pointer is used below without a null check.
    if (!apertures.IsDefined(dcode))
        return false;
    const CAperture* ap = apertures.GetAt(dcode);
    if (ap->GetShapeType() == ApShapeRound && !def.AcceptsRoundPads())
        return false;
    int w = ap->GetWidth(), h = ap->GetHeight();
    const int rotation = PkgNormalisedAngle(ap->GetRotation());
    // From here on w is the extent along x and h the extent along y for an aperture lying on the
    // axes.
    if (PkgIsCrossRotation(rotation))
        std::swap(w, h);
    const PkgRange& p = alternate ? def.altPadPitchDim : def.padPitchDim;
    const PkgRange& s = alternate ? def.altPadSpanDim : def.padSpanDim;
    // The pitch dimension is measured along the row and the span dimension across it. For rows
    // along y, a pad 60 wide and 20 high is therefore tested with 20 against the pitch range and
    // 60 against the span range.
    if (angle == kPkgRowsAlongY)
        return p.Contains(h) && s.Contains(w);
    if (angle == kPkgRowsAlongX)
        return p.Contains(w) && s.Contains(h);
    // For a search at other angles, a flash turned by a multiple of 90 degrees, or up to 999 units
    // past one, is no candidate. The others may match either way round, since neither side belongs
    // to a fixed axis.
    if (rotation % 90000 < 1000)
        return false;
    return (p.Contains(h) && s.Contains(w)) || (p.Contains(w) && s.Contains(h));
}

bool ArePadsEquivalent(const CApertureList& apertures, int a, int b)
{
    if (a == b)
        return true;
    const CAperture* pa = apertures.GetAt(a);
    const CAperture* pb = apertures.GetAt(b);
    if (!pa || !pb)
        return false;
    const int sa = pa->GetShapeType();
    // The test looks at the shape of a: from round to oblong, or bullet, it accepts any shape of
    // b, while other shapes need the same one. Swapping the arguments can therefore change the
    // answer.
    const bool compatible = sa == pb->GetShapeType() || (sa >= ApShapeRound && sa <= ApShapeOblong) ||
                            sa == ApShapeBullet;
    if (!compatible || pa->IsCustom())
        return false;
    const int d = PkgNormalisedAngle(pa->GetRotation() - pb->GetRotation());
    const int64_t wa = pa->GetWidth(), ha = pa->GetHeight(), wb = pb->GetWidth(), hb = pb->GetHeight();
    // The differences of both sides together may be 20 units, less than a hundredth of a mil.
    if (d < 1000)
        return std::llabs(wa - wb) + std::llabs(ha - hb) <= 20;
    // A quarter turn compares width with height: 60 by 30 matches 30 by 60 turned by 90 degrees.
    if (std::abs(d - 90000) < 1000)
        return std::llabs(wa - hb) + std::llabs(ha - wb) <= 20;
    return false;
}
