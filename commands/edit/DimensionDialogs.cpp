/*
 * Carries dimension settings between the text fields of the dialogs, a dimension record and the
 * "Dimensioning" section of the application settings. A dialog fills its strings from the record
 * in the units of the current view, and on Apply or OK parses them back to database units. The
 * text and options dialogs write into the record they hold by reference, while the properties
 * dialog, saving and loading go through DimensionProperties() and the environment's template.
 * Saving and loading also copy both into the program's own record of the section, so the two
 * agree.
 */
#include "commands/edit/DimensionDialogs.h"

#include <cmath>
#include <cstdio>

#include "appsvc/CommandSettings.h"
#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "appsvc/Units.h"
#include "commands/edit/Dimension.h"
#include "commands/edit/TextFile.h"
#include "core/StringTable.h"
#include "platform/Paths.h"
#include "platform/Settings.h"

namespace {

constexpr const char* kSection = "Dimensioning";
constexpr std::size_t kSuffixMax = 79;

// The units follow the view at the moment of the call, so a string made by Length must be read
// back by ReadLength before the view's units change, or its number gets another meaning.
bool Metric() { return GetDesignEnv().ViewMetric != 0; }

std::string Length(int value) { return FormatLength(value, kDesignDecimals, Metric()); }

// Zero is accepted, a negative number or unreadable text is not. On false, out is left as it was,
// which lets callers keep the former value.
bool ReadLength(const std::string& text, int& out)
{
    double v = 0;
    if (!ParseNumber(text, v) || v < 0)
        return false;
    out = UserToDbUnits(v, Metric());
    return true;
}

}  // namespace

CDimensionTextDlg::CDimensionTextDlg(tagTEXT& settings, CDimension& dimension, bool modify)
    : CBaseTextDlg(settings, modify), m_dimension(dimension)
{
    // A straight-distance orientation or an unknown type is not offered.
    if (m_dimension.Orientation == 2)
        m_dimension.Orientation = 0;
    if (m_dimension.Type > 3)
        m_dimension.Type = 0;
}

// Expects the text fields to be loaded already, because it tests Text for being empty. The default
// text is looked up in site.ini of the site folder; without a folder or a file the text stays
// empty.
void CDimensionTextDlg::OpenDimension(bool hasBase)
{
    m_settings.Mirror = 0;
    Font = kStrokeDimension;
    BaselineSpacing = Length(m_dimension.BaselineOffset);
    Type = static_cast<int>(m_dimension.Type);
    Orientation = static_cast<int>(m_dimension.Orientation);
    Location = static_cast<int>(m_dimension.TextLocation);
    // An empty text takes the site's default text.
    if (Text.empty()) {
        const std::string folder = Options().folders.site;
        const std::string site = folder.empty() ? std::string() : JoinPath(folder, "site.ini");
        if (!site.empty() && FileExists(site)) {
            CSettingsFile file(site);
            Text = file.GetString("Dimensions", "Default Text", "");
        }
    }
    // Comes after Type is filled, since the state of the check box is derived from it.
    PrepareOrdinateCheck(hasBase);
}

// Three cases come out of this. Ordinate with a base offers a free choice, unticked at first;
// Ordinate without one ticks the box and locks it, as the first base has to be set; the other
// types untick and lock it. A call drops the user's earlier tick.
void CDimensionTextDlg::PrepareOrdinateCheck(bool hasBase)
{
    if (Type == 1 && hasBase) {
        SetOrdinateBase = false;
        SetOrdinateBaseEnabled = true;
        SetOrdinateBaseLabel = "Set Ordinate base point, change existing dimensions:";
        return;
    }
    if (Type == 1)
        SetOrdinateBase = true;
    else
        SetOrdinateBase = false;
    SetOrdinateBaseEnabled = false;
    SetOrdinateBaseLabel = "Set Ordinate base point:";
}

// Mirror and font are forced before the base class stores the text fields, so that its Apply sees
// the fixed values. The result is the base's alone: the dimension fields are stored either way,
// and an unreadable spacing doesn't change it.
bool CDimensionTextDlg::Apply()
{
    m_settings.Mirror = 0;
    Font = kStrokeDimension;
    const bool ok = CBaseTextDlg::Apply();
    m_dimension.Type = static_cast<uint32_t>(Type >= 0 && Type <= 3 ? Type : 0);
    m_dimension.Orientation = static_cast<uint32_t>(Orientation == 1 ? 1 : 0);
    // A location out of range becomes 1 (Middle), unlike type and orientation, which fall back to
    // 0.
    m_dimension.TextLocation = static_cast<uint32_t>(Location >= 0 && Location <= 2 ? Location : 1);
    int offset = 0;
    // Spacing that doesn't read or is negative keeps the record's former offset.
    if (ReadLength(BaselineSpacing, offset))
        m_dimension.BaselineOffset = offset;
    // The request is made for new dimensions alone; when modifying, the record's flag is left
    // untouched. The condition groups as (Type == 1 && SetOrdinateBase) ? 1 : 0, so a tick left
    // over from Ordinate counts for nothing under another type.
    if (!Modify())
        m_dimension.SetOrdinateBase = Type == 1 && SetOrdinateBase ? 1 : 0;
    return ok;
}

// Gives the four characters \x80: a backslash, an x and the two hex digits of 128, not the byte
// itself.
std::string SpecialCharacterEscape()
{
    char b[8];
    std::snprintf(b, sizeof b, "\\x%02x", 128);
    return b;
}

void CRedlineBalloonTextDlg::OpenBalloon()
{
    m_settings.Mirror = 0;
    Font = kStrokeStandard;
}

bool CRedlineBalloonTextDlg::Apply()
{
    m_settings.Mirror = 0;
    Font = kStrokeStandard;
    return CBaseTextDlg::Apply();
}

CDimensionOptionsDialog::CDimensionOptionsDialog(CDimension& d) : m_dimension(d)
{
    Arrow1 = static_cast<int>(d.First.Arrow);
    Arrow2 = static_cast<int>(d.Second.Arrow);
    ArrowsInside = d.ArrowsInside != 0;
    BoxText = d.BoxText != 0;
    ExtensionLineWidth = Length(d.ExtLineWidth);
    ExtensionLineGap = Length(d.ExtLineGap);
    ExtensionLineEndLength = Length(d.ExtLineEnd);
    DimensionLineWidth = Length(d.DimLineWidth);
    TextLineWidth = Length(d.TextLineWidth);
    BaselineOffset = Length(d.BaselineOffset);
}

// All six lengths and both arrows are checked before the first assignment, so a false return
// leaves the template exactly as it was. The error names the first field that fails.
bool CDimensionOptionsDialog::Ok(std::string& error)
{
    int v[6] = {};
    const std::string* fields[6] = {&ExtensionLineWidth, &ExtensionLineGap, &ExtensionLineEndLength,
                                    &DimensionLineWidth, &TextLineWidth,    &BaselineOffset};
    // Same order as fields and v: index i must mean the same length in all three, and the
    // assignments below rely on it too.
    static const char* const names[6] = {"Extension Line Width:", "Extension Line Gap:", "Extension Line End Length:",
                                         "Dimension Line Width:", "Text Line Width:",    "Baseline Dimension Offset:"};
    for (int i = 0; i < 6; ++i)
        if (!ReadLength(*fields[i], v[i])) {
            error = std::string(names[i]) + " \"" + *fields[i] + "\" is not a length.";
            return false;
        }
    if (Arrow1 < 0 || Arrow1 >= kArrowStyleCount || Arrow2 < 0 || Arrow2 >= kArrowStyleCount) {
        error = "Unknown arrow type.";
        return false;
    }
    m_dimension.First.Arrow = static_cast<uint32_t>(Arrow1);
    m_dimension.Second.Arrow = static_cast<uint32_t>(Arrow2);
    m_dimension.ArrowsInside = ArrowsInside ? 1 : 0;
    m_dimension.BoxText = BoxText ? 1 : 0;
    m_dimension.ExtLineWidth = v[0];
    m_dimension.ExtLineGap = v[1];
    m_dimension.ExtLineEnd = v[2];
    m_dimension.DimLineWidth = v[3];
    m_dimension.TextLineWidth = v[4];
    m_dimension.BaselineOffset = v[5];
    return true;
}

// The two ends get opposite directions. With ArrowsInside set the first end has 0 and the second
// pi; with it cleared the first has pi and the second 0.
double CDimensionOptionsDialog::PreviewAngle(bool first) const
{
    const double pi = 3.14159265358979323846;
    const bool zero = first == ArrowsInside;
    return zero ? 0.0 : pi;
}

CDimPropDialog::CDimPropDialog()
{
    const tagDIMPROPERTIES& p = DimensionProperties();
    Digits = p.digits;
    Imperial = p.imperial;
    Metric = p.metric;
}

// The digits are checked first, so a refusal stores neither digits nor suffixes and writes no
// settings.
bool CDimPropDialog::Ok()
{
    if (Digits < 0 || Digits > 6)
        return false;
    tagDIMPROPERTIES& p = DimensionProperties();
    p.digits = Digits;
    // Longer suffixes are cut to 79 characters without a message, the same limit that loading
    // applies.
    p.imperial = Imperial.substr(0, kSuffixMax);
    p.metric = Metric.substr(0, kSuffixMax);
    // Writes the whole section, so the template's current arrows, widths and distances go out
    // along with the number format.
    SaveDimensionSettings();
    return true;
}

namespace {

// The program's record of the section follows, so that the end-of-run save writes the same.
void SyncDimensionRecord()
{
    tagDIMENSIONSETTINGS& r = CommandSettingsRecords().Dimensioning;
    const tagDIMPROPERTIES& p = DimensionProperties();
    const CDimension& d = GetDesignEnv().Dimension;
    r.DecimalDigits = p.digits;
    r.ImperialUnits = p.imperial;
    r.MetricUnits = p.metric;
    r.Orientation = static_cast<int>(d.Orientation);
    r.Type = static_cast<int>(d.Type);
    r.ArrowsInside = static_cast<int>(d.ArrowsInside);
    r.TextBoxed = static_cast<int>(d.BoxText);
    r.TextLocation = static_cast<int>(d.TextLocation);
    r.TextToDimensionLineGap = d.TextGap;
    r.DatumArrowShape = static_cast<int>(d.First.Arrow);
    r.MeasureArrowShape = static_cast<int>(d.Second.Arrow);
    r.ExtensionLineGap = d.ExtLineGap;
    r.ExtensionLineEndLength = d.ExtLineEnd;
    r.BaselineDimensionOffset = d.BaselineOffset;
    r.ExtensionLineWidth = d.ExtLineWidth;
    r.DimensionLineWidth = d.DimLineWidth;
}

}  // namespace

// Takes its values from the environment's template, not from a dialog, so a dialog bound to
// another record has no effect on what is saved. The key names must match those in
// LoadDimensionSettings.
void SaveDimensionSettings()
{
    SyncDimensionRecord();
    CSettingsFile& f = AppSettings();
    const tagDIMPROPERTIES& p = DimensionProperties();
    const CDimension& d = GetDesignEnv().Dimension;
    f.PutInt(kSection, "Decimal Digits", p.digits);
    f.PutString(kSection, "Imperial Units", p.imperial);
    f.PutString(kSection, "Metric Units", p.metric);
    f.PutInt(kSection, "Orientation", static_cast<int>(d.Orientation));
    f.PutInt(kSection, "Type", static_cast<int>(d.Type));
    f.PutInt(kSection, "Arrows Inside", static_cast<int>(d.ArrowsInside));
    f.PutInt(kSection, "Text Boxed", static_cast<int>(d.BoxText));
    f.PutInt(kSection, "Text Location", static_cast<int>(d.TextLocation));
    f.PutInt(kSection, "Text To Dimension Line Gap", d.TextGap);
    f.PutInt(kSection, "Datum Arrow Shape", static_cast<int>(d.First.Arrow));
    f.PutInt(kSection, "Measure Arrow Shape", static_cast<int>(d.Second.Arrow));
    f.PutInt(kSection, "Extension Line Gap", d.ExtLineGap);
    f.PutInt(kSection, "Extension Line End Length", d.ExtLineEnd);
    f.PutInt(kSection, "Baseline Dimension Offset", d.BaselineOffset);
    f.PutInt(kSection, "Extension Line Width", d.ExtLineWidth);
    f.PutInt(kSection, "Dimension Line Width", d.DimLineWidth);
}

// Each read passes the current value as the default, so a missing number keeps what is in memory.
// Call it after the properties and template have their defaults, as those are what remain.
void LoadDimensionSettings()
{
    const CSettingsFile& f = AppSettings();
    tagDIMPROPERTIES& p = DimensionProperties();
    CDimension& d = GetDesignEnv().Dimension;
    // A value out of range is dropped for the current one, not clamped: with 4 digits in memory, a
    // stored 9 gives 4, not 6.
    auto bounded = [](int v, int lo, int hi, int keep) { return v >= lo && v <= hi ? v : keep; };
    p.digits = bounded(f.GetInt(kSection, "Decimal Digits", p.digits), 0, 6, p.digits);
    // A suffix may be empty on purpose. Once the section exists, a missing entry therefore reads
    // as an empty suffix; the current suffix stays only when there is no section.
    if (f.HasEntry(kSection, "Imperial Units") || f.HasSection(kSection))
        p.imperial = f.GetString(kSection, "Imperial Units", "").substr(0, kSuffixMax);
    if (f.HasEntry(kSection, "Metric Units") || f.HasSection(kSection))
        p.metric = f.GetString(kSection, "Metric Units", "").substr(0, kSuffixMax);
    constexpr int kMaxLength = 25400000;
    // The range stops at 1, so a stored orientation of 2 isn't taken over, in line with the text
    // dialog, which doesn't offer it.
    d.Orientation = static_cast<uint32_t>(bounded(f.GetInt(kSection, "Orientation", d.Orientation), 0, 1, d.Orientation));
    d.Type = static_cast<uint32_t>(bounded(f.GetInt(kSection, "Type", d.Type), 0, 3, d.Type));
    // Any nonzero number counts as set and is stored as 1.
    d.ArrowsInside = f.GetInt(kSection, "Arrows Inside", d.ArrowsInside) != 0;
    d.BoxText = f.GetInt(kSection, "Text Boxed", d.BoxText) != 0;
    d.TextLocation =
        static_cast<uint32_t>(bounded(f.GetInt(kSection, "Text Location", d.TextLocation), 0, 2, d.TextLocation));
    d.TextGap = bounded(f.GetInt(kSection, "Text To Dimension Line Gap", d.TextGap), 0, kMaxLength, d.TextGap);
    // Styles run from 0 to 14, the valid indexes for kArrowStyleCount = 15.
    d.First.Arrow = static_cast<uint32_t>(
        bounded(f.GetInt(kSection, "Datum Arrow Shape", d.First.Arrow), 0, kArrowStyleCount - 1, d.First.Arrow));
    d.Second.Arrow = static_cast<uint32_t>(
        bounded(f.GetInt(kSection, "Measure Arrow Shape", d.Second.Arrow), 0, kArrowStyleCount - 1, d.Second.Arrow));
    d.ExtLineGap = bounded(f.GetInt(kSection, "Extension Line Gap", d.ExtLineGap), 0, kMaxLength, d.ExtLineGap);
    d.ExtLineEnd =
        bounded(f.GetInt(kSection, "Extension Line End Length", d.ExtLineEnd), 0, kMaxLength, d.ExtLineEnd);
    d.BaselineOffset =
        bounded(f.GetInt(kSection, "Baseline Dimension Offset", d.BaselineOffset), 0, kMaxLength, d.BaselineOffset);
    d.ExtLineWidth = bounded(f.GetInt(kSection, "Extension Line Width", d.ExtLineWidth), 0, kMaxLength, d.ExtLineWidth);
    d.DimLineWidth = bounded(f.GetInt(kSection, "Dimension Line Width", d.DimLineWidth), 0, kMaxLength, d.DimLineWidth);
    // Done last, so the program's record receives the bounded values and not the raw ones from the
    // file.
    SyncDimensionRecord();
}
