/*
 * Keeps the FATF options in the application settings and converts thickness and units between
 * their typed, stored and internal forms. LoadFatfOptions starts from the defaults of
 * tagFATFOPTIONS and replaces a number or flag only when its text parses as a whole;
 * SaveFatfOptions writes the same entries back. The drill layer is in neither, so a loaded set has
 * it at -1.
 */
#include "io/fatf/FatfSettings.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>

#include "io/export/ExportText.h"
#include "platform/Settings.h"

namespace {

constexpr double kDbUnitsPerMil = 2540.0;
// A path longer than this is no file name the dialog gave.
constexpr size_t kMaxFileName = 4096;

std::optional<long long> ParseStoredInt(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    long long value = 0;
    // Blanks around the number are cut, but it must then fill the text: "12x" and a value beyond
    // 64 bits both give nothing instead of a partial result.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

int StoredFlag(CSettingsFile& settings, const char* entry, int def)
{
    const auto v = ParseStoredInt(settings.GetString(kFatfSettingsSection, entry));
    return v ? (*v != 0 ? 1 : 0) : def;
}

}  // namespace

std::optional<int> ParseFatfThicknessMils(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    if (text.empty() || text.size() > 64)
        return std::nullopt;
    double mils = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), mils);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(mils) || mils < 0)
        return std::nullopt;
    // Rounded to whole units: "62.5" gives 62.5 * 2540 = 158750. The bound is tested on the
    // double, since converting one that does not fit an int is undefined.
    const double units = std::round(mils * kDbUnitsPerMil);
    if (units > static_cast<double>(INT_MAX))
        return std::nullopt;
    return static_cast<int>(units);
}

std::string FormatFatfThicknessMils(int thickness)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", thickness / kDbUnitsPerMil);
    return CutFractionZeros(text);
}

int FatfUnitsFromStored(int stored)
{
    if (stored == 10000)
        return 1;
    if (stored == 100000)
        return 2;
    return 0;
}

int FatfUnitsToStored(int units)
{
    if (units == 1)
        return 10000;
    if (units == 2)
        return 100000;
    return 1000;
}

tagFATFOPTIONS LoadFatfOptions()
{
    CSettingsFile& settings = AppSettings();
    tagFATFOPTIONS o;
    o.fileName = settings.GetString(kFatfSettingsSection, "Filename");
    if (o.fileName.size() > kMaxFileName)
        o.fileName.clear();
    if (const auto t = ParseStoredInt(settings.GetString(kFatfSettingsSection, "Board Thickness")))
        if (*t >= 0 && *t <= INT_MAX)
            o.thickness = static_cast<int>(*t);
    // The range is tested before narrowing; otherwise a stored 4294977296 could wrap to 10000 and
    // pass as a known unit. A readable but unknown number gives choice 0.
    if (const auto u = ParseStoredInt(settings.GetString(kFatfSettingsSection, "Units")))
        o.units = (*u >= INT_MIN && *u <= INT_MAX) ? FatfUnitsFromStored(static_cast<int>(*u)) : 0;
    o.trace = StoredFlag(settings, "Trace", 0) != 0;
    o.autoCog = StoredFlag(settings, "AutoCOG", 0) != 0;
    o.autoRotate = StoredFlag(settings, "AutoRotate", 0) != 0;
    o.padStackGroup = StoredFlag(settings, "PadStackGroup", 0) != 0;
    o.devicePackages = StoredFlag(settings, "DevicePackages", 0) != 0;
    o.fiducials = StoredFlag(settings, "ExportFiducialSection", 0) != 0;
    // A number outside 0..2 becomes 1, the same value an unreadable entry leaves in place.
    if (const auto m = ParseStoredInt(settings.GetString(kFatfSettingsSection, "TestPointGeneration")))
        o.testPoints = (*m >= 0 && *m <= 2) ? static_cast<int>(*m) : 1;
    return o;
}

bool SaveFatfOptions(const tagFATFOPTIONS& o)
{
    CSettingsFile& settings = AppSettings();
    CSettingsBatch batch(settings);
    bool ok = settings.PutString(kFatfSettingsSection, "Filename", o.fileName);
    // The call stands before "&& ok" so that it still runs after an earlier failure. With the
    // order turned round, one failed entry would keep all later ones from being written.
    ok = settings.PutInt(kFatfSettingsSection, "Board Thickness", o.thickness) && ok;
    ok = settings.PutInt(kFatfSettingsSection, "Units", FatfUnitsToStored(o.units)) && ok;
    ok = settings.PutInt(kFatfSettingsSection, "Trace", o.trace ? 1 : 0) && ok;
    ok = settings.PutInt(kFatfSettingsSection, "AutoCOG", o.autoCog ? 1 : 0) && ok;
    ok = settings.PutInt(kFatfSettingsSection, "AutoRotate", o.autoRotate ? 1 : 0) && ok;
    ok = settings.PutInt(kFatfSettingsSection, "PadStackGroup", o.padStackGroup ? 1 : 0) && ok;
    ok = settings.PutInt(kFatfSettingsSection, "DevicePackages", o.devicePackages ? 1 : 0) && ok;
    ok = settings.PutInt(kFatfSettingsSection, "ExportFiducialSection", o.fiducials ? 1 : 0) && ok;
    ok = settings.PutInt(kFatfSettingsSection, "TestPointGeneration", o.testPoints) && ok;
    return ok;
}
