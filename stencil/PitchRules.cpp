#include "stencil/PitchRules.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "core/Log.h"
#include "core/Session.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/UiPort.h"

namespace {

constexpr const char* kCannotOpen = "Unable to open Pitch Rule file.";
// A rule file larger than this is not a pitch rule table.
constexpr std::size_t kMaxPitchRuleFile = 64u << 20;
constexpr std::size_t kMaxPitchRules = 100000;

int& RuleCounter()
{
    static CSessionValue<int> v(SessionTier::Domain, "stencil.pitchRuleCounter", 0);
    return *v;
}

int* LengthField(CPitchRule& r, PitchRuleField f)
{
    switch (f) {
    case PitchRuleField::Thickness:
        return &r.Thickness;
    case PitchRuleField::Pitch:
        return &r.Pitch;
    case PitchRuleField::MinWidth:
        return &r.MinWidth;
    case PitchRuleField::MaxWidth:
        return &r.MaxWidth;
    case PitchRuleField::PasteWidth:
        return &r.PasteWidth;
    }
    return nullptr;
}

bool AppliesTo(const CPitchRule& r, int thickness) { return thickness == 0 || r.Thickness == thickness; }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// The leading number of a field, as atof reads it; nothing when the field does not start with one.
std::optional<double> RuleLeadingNumber(std::string_view s)
{
    s = Trim(s);
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    double v = 0.0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    if (r.ec != std::errc() || r.ptr == s.data() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Database units per unit: inches, mils, centimetres, millimetres, microns.
constexpr double kUnitLength[5] = {2540000.0, 2540.0, 1000000.0, 100000.0, 100.0};

std::optional<int> ToDb(std::string_view field, int unit)
{
    const std::optional<double> v = RuleLeadingNumber(field);
    if (!v)
        return std::nullopt;
    const double db = *v * kUnitLength[unit];
    if (!(std::abs(db) < 2147483647.0))
        return std::nullopt;
    return static_cast<int>(std::lround(db));
}

int UnitFromLine(std::string_view trimmed)
{
    const std::string_view name = Trim(trimmed.substr(std::min<std::size_t>(6, trimmed.size())));
    constexpr std::string_view names[] = {"Inches", "Mils", "CM", "MM", "Microns"};
    for (int i = 0; i < 5; ++i)
        if (name == names[i])
            return i;
    return 0;
}

std::string MmText(int value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.9f", value / 100000.0);
    std::string s = text;
    if (GetDesignEnv().NoTrailZeros) {
        // As the design's lengths are shown: trailing zeros go, one digit stays.
        while (s.size() > 2 && s.back() == '0' && s[s.size() - 2] != '.')
            s.pop_back();
    }
    return s;
}

void WarnCannotOpen() { UiPort().ShowMessage(MsgOk | MsgIconWarning, "Warning", kCannotOpen); }

}  // namespace

bool CPitchRule::IsValid()
{
    if (Thickness == -1 || Pitch == -1 || MinWidth == -1 || MaxWidth == -1)
        return false;
    if (MaxWidth < MinWidth)
        std::swap(MinWidth, MaxWidth);
    return true;
}

CPitchRule& AddNewPitchRule(PitchRuleList& list)
{
    CPitchRule r;
    r.Number = ++RuleCounter();
    list.push_back(r);
    return list.back();
}

bool SetRuleLength(CPitchRule& rule, PitchRuleField field, int value)
{
    int* f = LengthField(rule, field);
    if (!f || value <= 0)
        return false;
    *f = value;
    return true;
}

bool IsValidReduction(double percent) { return percent >= 0.0 && percent <= 100.0; }

bool SetRuleReduction(CPitchRule& rule, double percent)
{
    if (!IsValidReduction(percent))
        return false;
    rule.MaxReduction = percent;
    return true;
}

const CPitchRule* FindPitchRule(const PitchRuleList& list, int thickness, int pitch, int tolerance)
{
    const CPitchRule* best = nullptr;
    long long bestD = 0;
    for (const CPitchRule& r : list) {
        if (std::llabs(static_cast<long long>(r.Thickness) - thickness) > tolerance)
            continue;
        const long long d = std::llabs(static_cast<long long>(r.Pitch) - pitch);
        if (d == 0)
            return &r;
        if (!best || d < bestD) {
            best = &r;
            bestD = d;
        }
    }
    return best;
}

void RenumberPitchRules(PitchRuleList& list)
{
    int n = 0;
    for (CPitchRule& r : list)
        r.Number = ++n;
    RuleCounter() = n;
}

int CountInvalidPitchRules(PitchRuleList& list)
{
    return static_cast<int>(std::count_if(list.begin(), list.end(), [](CPitchRule& r) { return !r.IsValid(); }));
}

int CountDuplicatePitchRules(PitchRuleList& list)
{
    int count = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!list[i].IsValid())
            continue;
        for (std::size_t j = i + 1; j < list.size(); ++j)
            if (list[j].Thickness == list[i].Thickness && list[j].Pitch == list[i].Pitch)
                ++count;
    }
    return count;
}

void RemoveInvalidAndDuplicateRules(PitchRuleList& list)
{
    PitchRuleList kept;
    for (CPitchRule& r : list) {
        if (!r.IsValid())
            continue;
        const bool duplicate = std::any_of(kept.begin(), kept.end(), [&](const CPitchRule& k) {
            return k.Thickness == r.Thickness && k.Pitch == r.Pitch;
        });
        if (!duplicate)
            kept.push_back(r);
    }
    list = std::move(kept);
}

void ResetPasteWidths(PitchRuleList& list, int thickness)
{
    for (CPitchRule& r : list)
        if (AppliesTo(r, thickness))
            SetRuleLength(r, PitchRuleField::PasteWidth,
                          static_cast<int>((static_cast<long long>(r.MinWidth) + r.MaxWidth) / 2));
}

void SetMaxReductions(PitchRuleList& list, int thickness, double percent)
{
    for (CPitchRule& r : list)
        if (AppliesTo(r, thickness))
            SetRuleReduction(r, percent);
}

std::string FormatPitchRules(const PitchRuleList& list)
{
    std::string out = "* Pradelix Stencils Pitch Table: Version 2.0\nUnits: MM\n";
    out += "* Thickness,Pitch,Min Ap Width, Max Ap Width, Paste Width, Maximum Reduction\n";
    for (const CPitchRule& r : list) {
        // Room for any double in fixed notation: a file may hold a reduction far out of range.
        char reduction[400];
        std::snprintf(reduction, sizeof reduction, "%0.2f", r.MaxReduction);
        out += MmText(r.Thickness) + "," + MmText(r.Pitch) + "," + MmText(r.MinWidth) + "," + MmText(r.MaxWidth) +
            "," + MmText(r.PasteWidth) + "," + reduction + "\n";
    }
    return out;
}

void ParsePitchRules(PitchRuleList& list, std::string_view text)
{
    int unit = 0;
    int dropped = 0, firstDropped = 0, lineNumber = 0;
    while (!text.empty()) {
        const std::size_t end = text.find_first_of("\r\n");
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end);
        if (!text.empty() && text.front() == '\r')
            text.remove_prefix(1);
        if (!text.empty() && text.front() == '\n')
            text.remove_prefix(1);
        ++lineNumber;
        line = Trim(line);
        // An empty line says nothing (not a rule of zeros).
        if (line.empty() || line.front() == '*')
            continue;
        if (line.find("Units:") != std::string_view::npos) {
            unit = UnitFromLine(line);
            continue;
        }
        std::string_view fields[6];
        for (int i = 0; i < 6 && !line.empty(); ++i) {
            const std::size_t comma = line.find(',');
            fields[i] = line.substr(0, comma);
            line.remove_prefix(comma == std::string_view::npos ? line.size() : comma + 1);
        }
        std::optional<int> lengths[4];
        bool numbers = true;
        for (int i = 0; i < 4; ++i) {
            lengths[i] = ToDb(fields[i], unit);
            numbers = numbers && lengths[i].has_value();
        }
        if (!numbers || list.size() >= kMaxPitchRules) {
            if (dropped++ == 0)
                firstDropped = lineNumber;
            continue;
        }
        CPitchRule r;
        r.Number = ++RuleCounter();
        r.Thickness = *lengths[0];
        r.Pitch = *lengths[1];
        r.MinWidth = *lengths[2];
        r.MaxWidth = *lengths[3];
        if (Trim(fields[4]).empty()) {
            r.PasteWidth = static_cast<int>((static_cast<long long>(r.MinWidth) + r.MaxWidth) / 2);
        } else if (std::optional<int> w = ToDb(fields[4], unit)) {
            r.PasteWidth = *w;
        } else {
            r.PasteWidth = static_cast<int>((static_cast<long long>(r.MinWidth) + r.MaxWidth) / 2);
        }
        const std::optional<double> reduction = Trim(fields[5]).empty() ? std::optional<double>(20.0)
                                                                         : RuleLeadingNumber(fields[5]);
        r.MaxReduction = reduction ? *reduction : 20.0;
        if (r.IsValid())
            list.push_back(r);
    }
    if (dropped > 0)
        LogMessage(LOG_WARNING, "Pitch rule file: " + std::to_string(dropped) +
                                    " rule line(s) whose lengths are not numbers were dropped (the first is line " +
                                    std::to_string(firstDropped) + ").");
    RenumberPitchRules(list);
}

std::string GetPitchRuleFilePath()
{
    return JoinPath(Options().folders.appData, "PitchRuleTable.csv");
}

bool ReadPitchRules(PitchRuleList& list, const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        WarnCannotOpen();
        return false;
    }
    std::string text;
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (text.size() > kMaxPitchRuleFile) {
            LogMessage(LOG_ERROR, "Pitch rule file " + path + " is larger than " +
                                      std::to_string(kMaxPitchRuleFile >> 20) + " MB; it was not read.");
            WarnCannotOpen();
            return false;
        }
    }
    ParsePitchRules(list, text);
    return true;
}

bool ReadPitchRules(PitchRuleList& list) { return ReadPitchRules(list, GetPitchRuleFilePath()); }

bool WritePitchRules(const PitchRuleList& list, const std::string& path)
{
    CAtomicFile file;
    if (!file.Open(path) || !file.Write(FormatPitchRules(list)) || !file.Commit()) {
        LogMessage(LOG_ERROR, "Pitch rule file " + path + " was not written" +
                                  (file.Error().empty() ? std::string(".") : ": " + file.Error()));
        WarnCannotOpen();
        return false;
    }
    return true;
}

bool WritePitchRules(const PitchRuleList& list) { return WritePitchRules(list, GetPitchRuleFilePath()); }

int GetPitchTolerance()
{
    static CSessionValue<int> v(SessionTier::Domain, "stencil.pitchTolerance", -1);
    if (*v < 0) {
        const int read = ProfileGetInt("Paste Layer Report", "Pitch Tolerance", 1000);
        *v = read >= 0 ? read : 1000;
    }
    return *v;
}
