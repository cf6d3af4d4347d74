/*
 * Reads and writes the stencil conversion settings as named entries of one settings section, and
 * edits the list of layer pairs. Loading handles three flags itself, then passes the shape to
 * LoadShapeProfile, which reads each modifier under its own key prefix; saving walks the same
 * entries. Readers pass the current member as the default, so loading merges into the object
 * rather than resetting it. Savers attempt all their writes even after one fails and report
 * whether all succeeded. The pair functions share one lookup and touch no settings.
 */
#include "stencil/StencilSettings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/StringTable.h"
#include "platform/Settings.h"

namespace {

// Both Load and Save use this section; renaming it would leave earlier saved settings unread.
constexpr const char* kConversionSection = "Stencil Conversion";
// The five modifiers with names of their own, then the window-pane gap.
constexpr const char* kModifierKeys[kModifierCount] = {"Height", "Width", "Inset", "InsetWidth", "CornerRad",
                                                       "PaneGap"};

// Builds entry names such as "Height Use" or "PaneGap Percent".
std::string ModKey(std::string_view key, const char* what) { return std::string(key) + " " + what; }

// The current value doubles as the default, and any nonzero number counts as true.
void ReadBool(const CSettingsFile& f, std::string_view sec, std::string_view entry, bool& v)
{
    v = f.GetInt(sec, entry, v ? 1 : 0) != 0;
}

void ReadInt(const CSettingsFile& f, std::string_view sec, std::string_view entry, std::int32_t& v)
{
    v = f.GetInt(sec, entry, v);
}

// Parses without regard to the locale, so a decimal point is expected everywhere. Missing,
// unreadable, out of range or non-finite text leaves v alone, while text after a valid number is
// ignored: "12.5 x" gives 12.5.
void ReadArea(const CSettingsFile& f, std::string_view sec, std::string_view entry, double& v)
{
    const auto text = f.Find(sec, entry);
    if (!text) return;
    // from_chars does not skip leading blanks, so they are removed first.
    std::string_view t = *text;
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    double d = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), d);
    if (r.ec == std::errc() && std::isfinite(d)) v = d;
}

// Always writes six decimals with a point, which ReadArea can read back: 1234.5 becomes
// "1234.500000". Finer digits are lost.
std::string AreaText(double v)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
    return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string("0.000000");
}

}  // namespace

// Reads one modifier. The resolved size is not stored, so Resolve has to run before it is used.
void LoadModifierProfile(tagSHAPEMODIFIER& m, const CSettingsFile& f, std::string_view sec, std::string_view key)
{
    ReadInt(f, sec, ModKey(key, "Use"), m.method);
    ReadInt(f, sec, ModKey(key, "Size"), m.absolute);
    ReadInt(f, sec, ModKey(key, "Offset"), m.amount);
    // Percentages are stored as whole thousandths, so 12.5 is kept as 12500. A missing entry sends
    // the current percent through the same rounding, which trims it to three decimals.
    const int stored = f.GetInt(sec, ModKey(key, "Percent"), static_cast<int>(std::lround(m.percent * 1000.0)));
    m.percent = stored / 1000.0;
}

bool SaveModifierProfile(const tagSHAPEMODIFIER& m, CSettingsFile& f, std::string_view sec, std::string_view key)
{
    // Limits the value before rounding so that it fits an int. clamp lets a NaN through, and the
    // isfinite test below turns that into 0.
    const double scaled = std::clamp(m.percent * 1000.0, -2147483647.0, 2147483647.0);
    bool ok = f.PutInt(sec, ModKey(key, "Use"), m.method);
    // The write stands before && ok so that it still runs after an earlier failure; the other way
    // round, the first failure would skip the rest.
    ok = f.PutInt(sec, ModKey(key, "Size"), m.absolute) && ok;
    ok = f.PutInt(sec, ModKey(key, "Offset"), m.amount) && ok;
    ok = f.PutInt(sec, ModKey(key, "Percent"), static_cast<int>(std::lround(std::isfinite(scaled) ? scaled : 0))) && ok;
    return ok;
}

// Fills the shape from one section. Ranges are not checked here; Normalize and ResolveSizes bring
// the values into bounds later.
void LoadShapeProfile(CStencilShape& s, const CSettingsFile& f, std::string_view sec)
{
    // The name is stored as text, because the string table's number for it has meaning only inside
    // the program. Unlike the other entries, a missing one resets the name to 0.
    const std::string name = f.GetString(sec, "Shape Name");
    s.name = name.empty() ? 0 : GetStringTable().Id(name);
    ReadInt(f, sec, "Shape Type", s.kind);
    // The index selects both the modifier and its key, so kModifierKeys must keep the order of the
    // modifier indices.
    for (int i = 0; i < kModifierCount; ++i) LoadModifierProfile(s.modifiers[i], f, sec, kModifierKeys[i]);
    ReadBool(f, sec, "Chamfer Corners", s.chamferCorners);
    ReadInt(f, sec, "Area Percentage", s.areaPercentage);
    ReadInt(f, sec, "Column Count", s.columns);
    ReadInt(f, sec, "Row Count", s.rows);
    ReadBool(f, sec, "Row 1 Stagger", s.row1Stagger);
    ReadBool(f, sec, "Row 2 Stagger", s.row2Stagger);
    ReadBool(f, sec, "Use Area Percentage", s.useAreaPercentage);
    ReadBool(f, sec, "Reverse Direction", s.reverseDirection);
    ReadBool(f, sec, "Use Justification", s.useJustification);
    ReadBool(f, sec, "Justify Inward", s.justifyInward);
    ReadBool(f, sec, "Window Pane", s.windowPane);
    ReadBool(f, sec, "Window Pane Use Percentage Sizes", s.paneUsePercentSizes);
    ReadInt(f, sec, "Horizontal Gaps", s.horizontalGaps);
    ReadInt(f, sec, "Vertical Gaps", s.verticalGaps);
    ReadInt(f, sec, "Angle", s.paneAngle);
    // The entry name must be spelled exactly as in SaveShapeProfile, or the saved value is not
    // found.
    ReadBool(f, sec, "Diagnonal", s.diagonal);
    // The default is 255, all eight bits set, and not the current mask.
    s.corners = static_cast<std::uint32_t>(f.GetInt(sec, "Corners", 255));
    ReadBool(f, sec, "Conform To Original", s.conformToOriginal);
    ReadBool(f, sec, "C-Notch Auto", s.cNotchAuto);
    ReadBool(f, sec, "Area Check", s.areaCheck);
    ReadBool(f, sec, "Area Use Percentage Sizes", s.areaUsePercentSizes);
    ReadInt(f, sec, "Area Minimum Percentage", s.areaMinPercent);
    ReadInt(f, sec, "Area Maximum Percentage", s.areaMaxPercent);
    ReadArea(f, sec, "Area Minimum", s.areaMin);
    ReadArea(f, sec, "Area Maximum", s.areaMax);
}

// Writes the entries LoadShapeProfile reads. A name number of 0, or one without text, is saved as
// an empty string, which loads back as 0.
bool SaveShapeProfile(const CStencilShape& s, CSettingsFile& f, std::string_view sec)
{
    const char* name = s.name ? GetStringTable().Ptr(s.name) : "";
    bool ok = f.PutString(sec, "Shape Name", name ? name : "");
    ok = f.PutInt(sec, "Shape Type", s.kind) && ok;
    for (int i = 0; i < kModifierCount; ++i) ok = SaveModifierProfile(s.modifiers[i], f, sec, kModifierKeys[i]) && ok;
    // These two helpers add each result to ok, and like the lines above they write first and
    // combine afterwards.
    auto b = [&](const char* entry, bool v) { ok = f.PutInt(sec, entry, v ? 1 : 0) && ok; };
    auto n = [&](const char* entry, std::int32_t v) { ok = f.PutInt(sec, entry, v) && ok; };
    b("Chamfer Corners", s.chamferCorners);
    n("Area Percentage", s.areaPercentage);
    n("Column Count", s.columns);
    n("Row Count", s.rows);
    b("Row 1 Stagger", s.row1Stagger);
    b("Row 2 Stagger", s.row2Stagger);
    b("Use Area Percentage", s.useAreaPercentage);
    b("Reverse Direction", s.reverseDirection);
    b("Use Justification", s.useJustification);
    b("Justify Inward", s.justifyInward);
    b("Window Pane", s.windowPane);
    b("Window Pane Use Percentage Sizes", s.paneUsePercentSizes);
    n("Horizontal Gaps", s.horizontalGaps);
    n("Vertical Gaps", s.verticalGaps);
    n("Angle", s.paneAngle);
    b("Diagnonal", s.diagonal);
    n("Corners", static_cast<std::int32_t>(s.corners));
    b("Conform To Original", s.conformToOriginal);
    b("C-Notch Auto", s.cNotchAuto);
    b("Area Check", s.areaCheck);
    b("Area Use Percentage Sizes", s.areaUsePercentSizes);
    n("Area Minimum Percentage", s.areaMinPercent);
    n("Area Maximum Percentage", s.areaMaxPercent);
    ok = f.PutString(sec, "Area Minimum", AreaText(s.areaMin)) && ok;
    ok = f.PutString(sec, "Area Maximum", AreaText(s.areaMax)) && ok;
    return ok;
}

void CStencilConversionSettings::Load(const CSettingsFile& f)
{
    ReadBool(f, kConversionSection, "Use Top Solder Paste Layer", useTopPaste);
    ReadBool(f, kConversionSection, "Use Bottom Solder Paste Layer", useBottomPaste);
    ReadBool(f, kConversionSection, "Ignore Selection Group", ignoreSelectionGroup);
    LoadShapeProfile(shape, f, kConversionSection);
}

bool CStencilConversionSettings::Save(CSettingsFile& f) const
{
    // The batch lives until the function returns, so the writes made by SaveShapeProfile fall
    // within it too.
    CSettingsBatch batch(f);
    bool ok = f.PutInt(kConversionSection, "Use Top Solder Paste Layer", useTopPaste ? 1 : 0);
    ok = f.PutInt(kConversionSection, "Use Bottom Solder Paste Layer", useBottomPaste ? 1 : 0) && ok;
    ok = f.PutInt(kConversionSection, "Ignore Selection Group", ignoreSelectionGroup ? 1 : 0) && ok;
    // Called before ok is tested, so the shape is written even when a flag was not.
    return SaveShapeProfile(shape, f, kConversionSection) && ok;
}

void CStencilConversionSettings::Load() { Load(AppSettings()); }

bool CStencilConversionSettings::Save() const { return Save(AppSettings()); }

bool CStencilConversionSettings::SetFilePath(const char* path)
{
    // The null test must come first, since a string_view cannot be built from a null pointer.
    if (!path || !*path) {
        filePath.clear();
        return true;
    }
    const std::string_view p(path);
    // The length excludes the terminator, so a path of exactly 260 characters is accepted.
    if (p.size() > kMaxPath) return false;
    filePath.assign(p);
    return true;
}

namespace {

// Finds the first match, or end. In {(3,5), (3,3)}, source 3 with target -1 finds the second pair
// and with target 5 the first. Only the target has this special value here.
StencilLayerPairs::iterator FindStencilPair(StencilLayerPairs& pairs, int source, int target)
{
    return std::find_if(pairs.begin(), pairs.end(), [&](const std::pair<int, int>& p) {
        return p.first == source && (target == -1 ? p.first == p.second : p.second == target);
    });
}

}  // namespace

// Changes the pair in place, so the list keeps its order; the result is not compared with the
// other pairs, so duplicates can arise.
bool ReplacePairTarget(StencilLayerPairs& pairs, int source, int target, int newTarget)
{
    const auto it = FindStencilPair(pairs, source, target);
    if (it == pairs.end()) return false;
    it->second = newTarget;
    return true;
}

bool ReplacePairSource(StencilLayerPairs& pairs, int source, int target, int newSource)
{
    // A source of -1 means a new entry: the layer is paired with itself, target is ignored and the
    // call always succeeds.
    if (source == -1) {
        pairs.emplace_back(newSource, newSource);
        return true;
    }
    const auto it = FindStencilPair(pairs, source, target);
    if (it == pairs.end()) return false;
    it->first = newSource;
    return true;
}

// Removes only the first match, so a duplicate further on remains. Iterators into the list from
// the removed pair onward become invalid.
bool RemovePair(StencilLayerPairs& pairs, int source, int target)
{
    const auto it = FindStencilPair(pairs, source, target);
    if (it == pairs.end()) return false;
    pairs.erase(it);
    return true;
}
