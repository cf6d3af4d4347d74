/*
 * Ties fields of the command records and of a design environment to keys in the settings, so that
 * one description of a section serves both for reading and for writing it. A builder function
 * names the section and chains its keys; each key carries a loading and a saving closure that
 * refer to the bound field, and Load and Save run them in the order the keys were added.
 * LoadCommandSettings and SaveCommandSettings go through the sections one after another, taking
 * some records from CommandSettingsRecords and others from the design they are given. Because the
 * closures hold references, a section must not be used after its record is gone. Saving carries on
 * past a failed write and reports the failure in its result.
 */
#include "appsvc/CommandSettings.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "appsvc/DefaultRecords.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/ServicePorts.h"
#include "core/Session.h"
#include "platform/Settings.h"

namespace {

// Used when text is loaded; the saving closures write a field at whatever length it has by then.
std::string Cut(std::string text, std::size_t maxLength)
{
    if (text.size() > maxLength)
        text.resize(maxLength);
    return text;
}

bool PutText(const std::string& section, const std::string& key, const std::string& value)
{
    return ProfilePutString(section, key, std::string_view(value));
}

}  // namespace

// Only "%g" is recognised, giving six significant digits; every other format, null included, gives
// six decimals. With "%g" 0.0006 becomes "0.0006" and 0.00000025 becomes "2.5e-07", while "%f"
// turns them into "0.000600" and "0.000000". std::to_chars ignores the locale, so the decimal mark
// is a point on every system.
std::string FormatSettingReal(double value, const char* format)
{
    // Large enough for any finite double in fixed form: a sign, 309 digits, the point and six
    // decimals come to 317 characters.
    char buf[512];
    const bool general = format && std::string_view(format) == "%g";
    auto [p, ec] = general ? std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 6)
                           : std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6);
    if (ec != std::errc())
        return "0";
    return std::string(buf, p);
}

// ---- CSettingsSection ---------------------------------------------------------------------------

CSettingsSection& CSettingsSection::Add(std::string key, std::function<void()> load, std::function<bool()> save)
{
    // The closing true marks the key as one that Save writes; LoadOnly takes that mark away again.
    m_keys.push_back(Key{std::move(key), std::move(load), std::move(save), true});
    return *this;
}

// Applies to the key added last, so it has to follow that key directly in the chain. On a section
// without keys it does nothing.
CSettingsSection& CSettingsSection::LoadOnly()
{
    if (!m_keys.empty())
        m_keys.back().saved = false;
    return *this;
}

// With no default given, the field's own value at the moment of loading is the fallback, so a
// missing key leaves the field unchanged.
CSettingsSection& CSettingsSection::Int(std::string key, int& field)
{
    // The closures capture copies of the section name and key instead of the section object.
    // Builders return sections by value, and a captured this would point at an object that may
    // have been moved or destroyed.
    const std::string s = m_name;
    return Add(
        key, [s, key, &field] { field = ProfileGetInt(s, key, field); },
        [s, key, &field] { return ProfilePutInt(s, key, field); });
}

// Here a missing key overwrites the field with def, so loading again brings the default back
// whatever the field held in between.
CSettingsSection& CSettingsSection::Int(std::string key, int& field, int def)
{
    const std::string s = m_name;
    return Add(
        key, [s, key, &field, def] { field = ProfileGetInt(s, key, def); },
        [s, key, &field] { return ProfilePutInt(s, key, field); });
}

CSettingsSection& CSettingsSection::Short(std::string key, std::int16_t& field)
{
    const std::string s = m_name;
    return Add(
        key,
        [s, key, &field] {
            // Read as a full int so that the range check sees the real number: 70000 cast straight
            // to 16 bits would arrive as 4464 and look valid.
            const int v = ProfileGetInt(s, key, field);
            // A value that does not fit keeps the field.
            if (v >= std::numeric_limits<std::int16_t>::min() && v <= std::numeric_limits<std::int16_t>::max())
                field = static_cast<std::int16_t>(v);
        },
        [s, key, &field] { return ProfilePutInt(s, key, field); });
}

// Any nonzero number counts as true, but saving writes just 1 or 0, so a stored 5 becomes 1 after
// a load and a save. There is no form that keeps the field when the key is missing; a caller who
// wants that passes the field's value as def.
CSettingsSection& CSettingsSection::Flag(std::string key, bool& field, bool def)
{
    const std::string s = m_name;
    return Add(
        key, [s, key, &field, def] { field = ProfileGetInt(s, key, def ? 1 : 0) != 0; },
        [s, key, &field] { return ProfilePutInt(s, key, field ? 1 : 0); });
}

// A missing key falls back on the field's present text, which is then cut to maxLength like text
// from the settings.
CSettingsSection& CSettingsSection::Text(std::string key, std::string& field, std::size_t maxLength)
{
    const std::string s = m_name;
    return Add(
        key, [s, key, &field, maxLength] { field = Cut(ProfileGetString(s, key, field), maxLength); },
        [s, key, &field] { return PutText(s, key, field); });
}

// The default passes through the same cut as stored text, so it too ends at maxLength.
CSettingsSection& CSettingsSection::Text(std::string key, std::string& field, std::size_t maxLength, std::string def)
{
    const std::string s = m_name;
    return Add(
        key, [s, key, &field, maxLength, def] { field = Cut(ProfileGetString(s, key, def), maxLength); },
        [s, key, &field] { return PutText(s, key, field); });
}

CSettingsSection& CSettingsSection::Real(std::string key, double& field, const char* format)
{
    const std::string s = m_name;
    // Copied into a string because the saving closure may run after the caller's pointer has gone
    // out of use. The format matters for writing alone; loading does not look at it.
    const std::string f = format ? format : "%f";
    return Add(
        key, [s, key, &field] { field = ProfileGetReal(s, key, field); },
        [s, key, &field, f] { return PutText(s, key, FormatSettingReal(field, f.c_str())); });
}

// A missing key sets the field to def; the format still concerns saving only.
CSettingsSection& CSettingsSection::Real(std::string key, double& field, const char* format, double def)
{
    const std::string s = m_name;
    const std::string f = format ? format : "%f";
    return Add(
        key, [s, key, &field, def] { field = ProfileGetReal(s, key, def); },
        [s, key, &field, f] { return PutText(s, key, FormatSettingReal(field, f.c_str())); });
}

// The field is a real, the stored value a whole number of thousandths. Finer fractions do not
// survive: 0.0125 is 12.5 thousandths, is written as 12 and comes back as 0.012.
CSettingsSection& CSettingsSection::Thousandths(std::string key, double& field)
{
    const std::string s = m_name;
    return Add(
        key,
        [s, key, &field] {
            const double current = field * 1000.0;
            // Converting a double outside the int range is undefined behaviour, so the fallback is
            // 0 for a field that is not finite or whose thousandths reach 2e9 in magnitude.
            const int def = std::isfinite(current) && std::fabs(current) < 2e9 ? static_cast<int>(current) : 0;
            field = ProfileGetInt(s, key, def) / 1000.0;
        },
        [s, key, &field] {
            // The product can land just beside the whole number: 1.001 * 1000.0 gives slightly
            // less than 1001, and truncation alone would store 1000. The snap within 1e-6 turns it
            // into 1001 first.
            double v = field * 1000.0;
            // Truncated, except that a value within rounding noise of a whole number of thousandths
            // (one read from the settings) is written as that number; a real beyond the integer
            // range is written as its nearest end.
            if (std::isfinite(v) && std::fabs(v - std::round(v)) < 1e-6)
                v = std::round(v);
            // The range tests have to come before the cast, which is undefined for values an int
            // cannot hold. Infinities are caught by the first test and are stored as 0, not as an
            // end of the range.
            const int stored = !std::isfinite(v)      ? 0
                : v >= static_cast<double>(INT32_MAX) ? INT32_MAX
                : v <= static_cast<double>(INT32_MIN) ? INT32_MIN
                                                      : static_cast<int>(v);
            return ProfilePutInt(s, key, stored);
        });
}

// Several keys can share one word, since loading and saving touch nothing but the given bit.
// Loading clears the bit as well as setting it, so the word needs no preparation.
CSettingsSection& CSettingsSection::Bit(std::string key, std::uint32_t& word, std::uint32_t bit, bool def)
{
    const std::string s = m_name;
    return Add(
        key,
        [s, key, &word, bit, def] {
            if (ProfileGetInt(s, key, def ? 1 : 0) != 0)
                word |= bit;
            else
                word &= ~bit;
        },
        [s, key, &word, bit] { return ProfilePutInt(s, key, (word & bit) ? 1 : 0); });
}

// Unlike Bit, loading can set the bit but never clears it: text that IsYes does not accept leaves
// the word as it was. The caller has to zero the word before Load, or bits from an earlier load
// stay set.
CSettingsSection& CSettingsSection::YesNoBit(std::string key, std::uint32_t& word, std::uint32_t bit)
{
    const std::string s = m_name;
    return Add(
        key,
        [s, key, &word, bit] {
            if (IsYes(ProfileGetString(s, key)))
                word |= bit;
        },
        [s, key, &word, bit] { return ProfilePutString(s, key, YesNoText((word & bit) != 0)); });
}

// Keeps a numbered choice as text. In "Border" of the polygon section, "Select" loads as 1 and any
// other text as 0; on saving, 1 is written as "Select" and any other number as "Draw". The
// comparison is exact, case included. def is a text too and goes through the same mapping when the
// key is missing.
CSettingsSection& CSettingsSection::Choice(std::string key, int& field,
                                           std::vector<std::pair<std::string, int>> choices, int other,
                                           std::string otherText, std::string def)
{
    const std::string s = m_name;
    return Add(
        key,
        [s, key, &field, choices, other, def] {
            const std::string text = ProfileGetString(s, key, def);
            // Set first, so that text matching no choice ends up as other. Should two choices
            // share a text, the later one wins here, whereas saving takes the first one whose
            // number fits.
            field = other;
            for (const auto& c : choices)
                if (c.first == text)
                    field = c.second;
        },
        [s, key, &field, choices, otherText] {
            for (const auto& c : choices)
                if (c.second == field)
                    return PutText(s, key, c.first);
            return PutText(s, key, otherText);
        });
}

// LoadOnly keys are read here like the rest. The method can be const because loading changes the
// bound fields, not the section.
void CSettingsSection::Load() const
{
    for (const Key& k : m_keys)
        k.load();
}

// k.save() stands to the left of && so that it runs even when ok is already false; swapped round,
// the first failure would keep the remaining keys from being written. A section with nothing to
// save returns true.
bool CSettingsSection::Save() const
{
    bool ok = true;
    for (const Key& k : m_keys)
        if (k.saved)
            ok = k.save() && ok;
    return ok;
}

// ---- Records ---------------------------------------------------------------------------------

tagPARTSETTINGS::tagPARTSETTINGS()
{
    // These names are also the beginnings of the keys in PartSection, as in "Top Pad Display".
    // Changing one makes the values stored under the old name unreachable. Their order matters as
    // well, because the loop below gives the first three special treatment.
    static const char* const names[kPartElements] = {"Top Pad",
                                                     "Bot Pad",
                                                     "THD Pad",
                                                     "Ref Des",
                                                     "Pin 1",
                                                     "Centroid",
                                                     "Insertion Pt",
                                                     "Outline",
                                                     "Pin Num",
                                                     "Assembly Outline",
                                                     "Assembly Markers",
                                                     "SilkScreen Outline",
                                                     "SilkScreen Markers"};
    for (int i = 0; i < kPartElements; ++i) {
        tagPARTELEMENT& e = Elements[static_cast<size_t>(i)];
        e.Name = names[i];
        // The colour name is no more than a starting point: PartSection turns it into the index
        // used as default for the element's colour keys.
        e.ColorName = i == 0 ? "blue" : i == 1 ? "green" : i == 2 ? "red" : "white";
        // True for the three pad elements, which have paste and mask colour keys of their own; for
        // the others FinishPartSettings derives both colours.
        e.SeparatePasteMask = i < 3;
    }
    // Parts that are not fitted are shown until the user says otherwise.
    ShowNoPopulateParts = 1;
}

// The record is reached through the session value on each call, which is why the functions below
// fetch the reference anew instead of storing it.
tagCOMMANDSETTINGS& CommandSettingsRecords()
{
    static CSessionValue<tagCOMMANDSETTINGS> v(SessionTier::AppServices, "app.commandSettings");
    return *v;
}

// ---- The sections ----------------------------------------------------------------------------

namespace {

// Length limit for file names and converter titles; the unit texts and the page border text have
// limits of their own, 80 and 255.
constexpr std::size_t kTextMax = kPathMax;

// The pattern of all the builders: the record is taken by non-const reference and bound, and
// nothing is read or written until the caller runs Load or Save. Here missing file names become
// empty, while a missing "Converter" keeps the record's value.
CSettingsSection ApConverterSection(tagAPCONVERTERCHOICE& r)
{
    CSettingsSection s("Aperture Converter");
    s.Text("Folder", r.Folder, kTextMax, "").Text("Aperture File", r.ApertureFile, kTextMax, "");
    s.Int("Converter", r.Converter);
    return s;
}

// File names and reals return to the defaults given here when their keys are missing; the whole
// numbers and the two smoothing differences fall back on what the record holds. The differences
// are reals kept as whole thousandths, so they must stay with Thousandths to match what is stored.
CSettingsSection DxfSection(tagDXFSETTINGS& r)
{
    CSettingsSection s("DXF");
    s.Text("Import Input File", r.ImportInputFile, kTextMax, "")
        .Text("Import Report File", r.ImportReportFile, kTextMax, "")
        .Text("Import Font Directory", r.ImportFontDirectory, kTextMax, "")
        .Text("Export Output File", r.ExportOutputFile, kTextMax, "")
        .Text("Export Report File", r.ExportReportFile, kTextMax, "");
    s.Real("Import Scale Factor", r.ImportScaleFactor, "%f", 1.0)
        .Real("Import Line Width", r.ImportLineWidth, "%f", 0.01)
        .Real("Import Text Width", r.ImportTextWidth, "%f", 0.01)
        .Real("Import Circle to Ap Limit", r.ImportCircleToApLimit, "%f", 0.5)
        .Real("Import Polylines As Draws", r.ImportPolylinesAsDraws, "%f", -1.0)
        .Real("Export Vector Fill Size", r.ExportVectorFillSize, "%f", 0.005);
    s.Int("Import Replace Merge Layers", r.ImportReplaceMergeLayers)
        .Int("Import Place Origin", r.ImportPlaceOrigin)
        .Int("Import Color Layer Mapping", r.ImportColorLayerMapping)
        .Int("Import Create Apertures", r.ImportCreateApertures)
        .Int("Import Include DXF Layer 0", r.ImportIncludeLayer0)
        .Int("Import Fill Polygons", r.ImportFillPolygons)
        .Int("Import Metric Mode", r.ImportMetricMode)
        .Int("Import First Sequential Layer", r.ImportFirstSequentialLayer)
        .Int("Import Smooth Polys", r.ImportSmoothPolys)
        .Int("Import Smooth Polyline Tolerance", r.ImportSmoothPolylineTolerance)
        .Int("Import Smooth Seg Arc Min Pts", r.ImportSmoothSegArcMinPts)
        .Int("Import Smooth Seg Arc Tolerance", r.ImportSmoothSegArcTolerance)
        .Thousandths("Import Smooth Minimum Difference", r.ImportSmoothMinimumDifference)
        .Thousandths("Import Smooth Maximum Difference", r.ImportSmoothMaximumDifference)
        .Int("Import Smooth Fillet Radius", r.ImportSmoothFilletRadius)
        .Int("Export Metric Mode", r.ExportMetricMode)
        .Int("Export Batch Mode", r.ExportBatchMode)
        .Int("Export Output Endcaps", r.ExportOutputEndcaps)
        .Int("Export Output Custom Endcaps", r.ExportOutputCustomEndcaps)
        .Int("Export Rounds As Circles", r.ExportRoundsAsCircles)
        .Int("Export Visible Layers", r.ExportVisibleLayers)
        .Int("Export Polygon Output Mode", r.ExportPolygonOutputMode);
    return s;
}

// withTypes decides whether "Preserve Net Types" is written; it is read in both forms. Loading
// passes true and the full save false, so that save leaves the stored value alone.
CSettingsSection NetlistSection(tagCOMMANDSETTINGS& r, bool withTypes)
{
    CSettingsSection s("Netlist");
    s.Bit("Include Single Point Nets", r.NetlistOptions, kNetlistSinglePointNets, true)
        .Bit("Ignore Select Group", r.NetlistOptions, kNetlistIgnoreSelectGroup, false)
        .Bit("Preserve Net Names", r.NetlistOptions, kNetlistPreserveNames, false)
        .Bit("Preserve Net Types", r.NetlistOptions, kNetlistPreserveTypes, false);
    // The end-of-run set leaves "Preserve Net Types" to the netlist dialog.
    if (!withTypes)
        s.LoadOnly();
    // Has to be added after the LoadOnly call above, which would otherwise mark this key instead
    // of the net types.
    s.Int("Drill Layer", r.NetlistDrillLayer);
    return s;
}

// None of these keys has a default, so whatever is missing from the settings stays as the record
// has it.
CSettingsSection DrawnPadSection(tagDRAWNPADCONVERSION& r)
{
    CSettingsSection s("Drawn Pad Conversion");
    s.Int("Tolerance", r.Tolerance)
        .Int("Convert 90", r.Convert90)
        .Int("Replace Method", r.ReplaceMethod)
        .Int("Customs Only", r.CustomsOnly)
        .Int("Pad Shape", r.PadShape)
        .Int("Use Nets", r.UseNets)
        .Int("Include Undefined Nets", r.IncludeUndefinedNets)
        .Real("Percent Tolerance", r.PercentTolerance, "%f");
    return s;
}

// The field Web is stored under "Thickness Remaining". All three keys have fixed defaults, so
// loading overwrites the design's earlier values even when the section is empty.
CSettingsSection VCutSection(tagVCUT_PROPERTIES& r)
{
    CSettingsSection s("V-Cut");
    s.Int("Angle", r.Angle, 30000).Int("Thickness Remaining", r.Web, 30480).Int("Offset", r.Offset, 2540);
    return s;
}

// Flag always needs a default, so each flag's current value is passed in its place. That value is
// taken when the section is built, whereas Int looks at the field when it loads; with Load called
// straight after building, the two come to the same.
CSettingsSection AotSection(tagAOTEXPORT& r)
{
    CSettingsSection s("Lloyd Doyle AOT");
    // Missing keys keep the record's start-up values (series 6000, "Basic", lengths not given).
    s.Flag("Basic", r.Basic, r.Basic)
        .Int("Tool Hole X", r.ToolHoleX)
        .Int("Tool Hole Y", r.ToolHoleY)
        .Flag("Check Sum", r.CheckSum, r.CheckSum)
        .Int("Machine Series", r.MachineSeries)
        .Int("Camera Resolution", r.CameraResolution)
        .Int("Minimum Track Width", r.MinimumTrackWidth)
        .Int("Minimum Track Spacing", r.MinimumTrackSpacing)
        .Flag("Window Mode", r.WindowMode, r.WindowMode);
    return s;
}

// One layout for two sections and two records, "Unsegment Arcs" and "Mill Unsegment Arcs", so a
// key added here appears in both. The lengths use "%g" because a very small tolerance would turn
// into zero with six fixed decimals.
CSettingsSection UnsegmentSection(const char* name, tagUNSEGMENT_ARCS& r)
{
    CSettingsSection s(name);
    s.Text("Report File", r.ReportFile, kTextMax, "")
        .Int("Layer", r.Layer)
        .Int("Attach Short Segments", r.AttachShortSegments)
        .Int("Minimum Arc Segments", r.MinimumSegments)
        .Real("Maximum Segment Length", r.MaximumLength, "%g", 0.01)
        .Real("Maximum Short Segment Length", r.ShortSegmentLength, "%g", 0.0006)
        .Real("Segment Length Tolerance", r.LengthTolerance, "%g", 0.01)
        .Real("Segment Angle Tolerance", r.AngleTolerance, "%g", 5.0)
        .Real("Segment Angle Degrees", r.AngleDegrees, "%g", 0.0);
    return s;
}

// The numbers keep the record's values when their keys are missing, but the two unit texts become
// empty.
CSettingsSection DimensioningSection(tagDIMENSIONSETTINGS& r)
{
    CSettingsSection s("Dimensioning");
    s.Int("Decimal Digits", r.DecimalDigits)
        .Int("Orientation", r.Orientation)
        .Int("Type", r.Type)
        .Int("Arrows Inside", r.ArrowsInside)
        .Int("Text Boxed", r.TextBoxed)
        .Int("Text Location", r.TextLocation)
        .Int("Text To Dimension Line Gap", r.TextToDimensionLineGap)
        .Int("Datum Arrow Shape", r.DatumArrowShape)
        .Int("Measure Arrow Shape", r.MeasureArrowShape)
        .Int("Extension Line Gap", r.ExtensionLineGap)
        .Int("Extension Line End Length", r.ExtensionLineEndLength)
        .Int("Baseline Dimension Offset", r.BaselineDimensionOffset)
        .Int("Extension Line Width", r.ExtensionLineWidth)
        .Int("Dimension Line Width", r.DimensionLineWidth)
        .Text("Imperial Units", r.ImperialUnits, 80, "")
        .Text("Metric Units", r.MetricUnits, 80, "");
    return s;
}

// The general-purpose names of the record hide the meaning: Layer1 is the source, Layer2 the
// comparison layer, and Value is the error limit.
CSettingsSection LayerCompareSection(tagLayerCompareType& r)
{
    CSettingsSection s("Layer Compare");
    s.Int("Source Layer", r.Layer1)
        .Int("Comparison Layer", r.Layer2)
        .Int("Max Errors", r.Value)
        .Int("Tolerance", r.Tolerance);
    return s;
}

// Layer, SortType and ToolSort are 16-bit fields and need Short, which also ignores stored numbers
// that would not fit.
CSettingsSection DrillSection(tagNC_INFO& r)
{
    CSettingsSection s("Drill");
    s.Short("Optimize Layer", r.Layer)
        .Int("Optimize Swath Width", r.SwathWidth)
        .Short("Optimize Sort Type", r.SortType)
        .Short("Optimize Tool Sort", r.ToolSort)
        .Int("Optimization Level", r.OptimizationLevel)
        .Int("Order Layer", r.OrderLayer)
        .Int("Order Starting Method", r.OrderStartingMethod)
        .Int("Order Starting Sequence", r.OrderStartingSequence)
        .Int("Order Merge Data", r.OrderMergeData)
        .Int("Order Initial Sort", r.InitialSort);
    return s;
}

// Shares the section "Mill" with MillColorSection, each with its own keys, so saving one leaves
// the other's keys alone.
CSettingsSection MillSection(tagDESIGNENV& d)
{
    CreateMillingTag& r = d.Milling;
    CSettingsSection s("Mill");
    s.Int("Add Compensation", r.Compensate)
        .Int("Convert Arcs", r.ConvArcs)
        .Int("Skip Slots", r.SkipSlots)
        .Int("Double Path", r.DblPath)
        .Int("Create Layer", r.Layer)
        .Int("Mode", r.Mode)
        .Int("Tool", r.Tool)
        .Int("PlungeLength", r.PlungeLength)
        .Int("PlungeAngle", r.PlungeAngle)
        .Int("Overshoot", r.OverShoot)
        .Int("Maximum Item Gap", r.Length);
    return s;
}

// Kept apart from MillSection because it belongs to a different record and because
// ReloadCommandSettings reads the milling values without the colours.
CSettingsSection MillColorSection(DisplayNCTag& r)
{
    CSettingsSection s("Mill");
    s.Int("Plunge Color", r.PlungeColor).Int("Retract Color", r.RetractColor);
    return s;
}

// Key names are put together from the element's name: "Top Pad" yields five keys, from "Top Pad
// Display" to "Top Pad Mask Color", and "Ref Des" three. The closures refer to the elements inside
// r, so r has to outlive the section.
CSettingsSection PartSection(tagPARTSETTINGS& r)
{
    CSettingsSection s("Part Settings");
    for (tagPARTELEMENT& e : r.Elements) {
        // Looked up once while building and used as default for the custom, paste and mask colours
        // alike.
        const int color = ColorIndexFromName(e.ColorName);
        s.Int(e.Name + " Display", e.Display, 1).Int(e.Name + " Source", e.Source, 0);
        s.Int(e.Name + " Custom Color", e.CustomColor, color);
        if (e.SeparatePasteMask)
            s.Int(e.Name + " Paste Color", e.PasteColor, color).Int(e.Name + " Mask Color", e.MaskColor, color);
    }
    s.Int("Show No Populate Parts", r.ShowNoPopulateParts)
        .Int("Solid Fill Non Populate Part Outlines", r.SolidFillNonPopulateOutlines)
        .Int("Show Pins Outline", r.ShowPinsOutline)
        .Int("Show Unassociated Pins", r.ShowUnassociatedPins);
    return s;
}

// Has to run after PartSection is loaded, since it copies the custom colour just read. These
// elements have no paste or mask keys, so without this step both colours would keep their old
// values.
void FinishPartSettings(tagPARTSETTINGS& r)
{
    // Elements without colours of their own show the custom colour for paste and mask too.
    for (tagPARTELEMENT& e : r.Elements)
        if (!e.SeparatePasteMask)
            e.PasteColor = e.MaskColor = e.CustomColor;
}

// Nine yes/no keys go into Flags, the tenth into a word of its own, Border. As YesNoBit never
// clears a bit, both words must be 0 before this section is loaded; saving needs no such
// preparation.
CSettingsSection PageSetupSection(tagPAGESETUP& r)
{
    CSettingsSection s("Page Setup");
    s.YesNoBit("Color", r.Flags, kPageColor)
        .YesNoBit("Sketch", r.Flags, kPageSketch)
        .YesNoBit("BackGround", r.Flags, kPageBackGround)
        .YesNoBit("Overlay", r.Flags, kPageOverlay)
        .YesNoBit("Window", r.Flags, kPageWindow)
        .YesNoBit("Screen", r.Flags, kPageScreen)
        .YesNoBit("FitToPage", r.Flags, kPageFitToPage)
        .YesNoBit("Batch", r.Flags, kPageBatch)
        .YesNoBit("Center", r.Flags, kPageCenter)
        .YesNoBit("Border", r.Border, 1)
        .Text("Border Text", r.BorderText, 255, "$DESIGN, $LAYERNAME, $TIME, $DATE, $PROG")
        .Int("Overlap", r.Overlap);
    return s;
}

// For a Choice, the value for a missing key and the value for unknown text can differ. With
// "Type", a missing key gives the default "Raster" and so 0, while unrecognised text gives 1,
// which is saved as "Vector".
CSettingsSection AddPolygonSection(tagAP_POUR& r)
{
    CSettingsSection s("Add Polygon");
    s.Choice("Border", r.BorderSource, {{"Select", 1}}, 0, "Draw", "Draw")
        .Choice("Method", r.FillMethod, {{"Pour", 1}}, 0, "Flood", "Flood")
        .Choice("Type", r.FillType, {{"Raster", 0}}, 1, "Vector", "Raster")
        .Choice("Pattern", r.VectorPattern, {{"Solid", 1}, {"Hatch", 2}}, 0, "Outline", "Solid")
        .Choice("Fill Style", r.FillStyle, {{"Inset", 1}}, 0, "Horizontal", "Horizontal");
    s.Int("Destination Layer", r.DestLayer, -1)
        .Int("Flash Clearance", r.FlashClearance, 50800)
        .Int("Draw Clearance", r.DrawClearance, 50800)
        .Int("Minimum Size", r.MinimumSize, 10160)
        .Flag("Smooth", r.Smooth, true)
        .Int("Outline DCode", r.BorderDcode, 10)
        .Int("Fill DCode", r.FillDcode, 10);
    static const double angles[3] = {0.0, 90.0, 45.0};
    for (int i = 0; i < 3; ++i) {
        tagHATCHLINE& h = r.Hatch[static_cast<size_t>(i)];
        // Keys count from 1 and the array from 0, so Hatch[0] is stored under "Hatch1 DCode" and
        // "Hatch1 Step".
        const std::string n = "Hatch" + std::to_string(i + 1);
        s.Int(n + " DCode", h.Dcode, 10).Int(n + " Step", h.Step, 50800);
    }
    // A pass of its own places the three angles after all the DCode and Step keys, which is also
    // the order in which they are saved.
    for (int i = 0; i < 3; ++i) {
        tagHATCHLINE& h = r.Hatch[static_cast<size_t>(i)];
        s.Real("Hatch" + std::to_string(i + 1) + " Angle", h.Angle, "%f", angles[i]);
    }
    return s;
}

// Every flag defaults to true and both layers to -1. "Add TP" is read here like the others, but
// LoadNetlistCompareSettings drops the result, so loading should go through that function.
CSettingsSection NlcSection(tagNLCSETTINGS& r)
{
    CSettingsSection s("NLC");
    s.Flag("Opens", r.Opens, true)
        .Flag("Shorts", r.Shorts, true)
        .Flag("No Copper", r.NoCopper, true)
        .Flag("No External Nets", r.NoExternalNets, true)
        .Flag("Pad Size Difference", r.PadSizeDifference, true)
        .Flag("Assign Net Names", r.AssignNetNames, true)
        .Flag("Assign UserData", r.AssignUserData, true)
        .Flag("Add TP", r.AddTestPoints, true)
        .Flag("Use 099", r.Use099, true)
        .Int("Top Layer", r.TopLayer, -1)
        .Int("Bot Layer", r.BottomLayer, -1);
    return s;
}

// testPoint selects the section name as well as the keys, keeping the two exports' settings apart.
// The four probe keys are bound in the test-point form alone; SaveIpcExportSettings adds them
// itself for the other one. Except for "Format", missing keys keep the caller's values.
CSettingsSection IpcExportSection(tagIPCEXPORTSETTINGS& r, bool testPoint)
{
    CSettingsSection s(testPoint ? "IPC Export Test Point" : "IPC Export");
    s.Int("Format", r.Format, 1)
        .Int("Padstack Tolerance", r.PadstackTolerance)
        .Int("Metric", r.Metric)
        .Int("Radians", r.Radians)
        .Int("Include Isolated Pads", r.IncludeIsolatedPads)
        .Int("Identify Mid Points", r.IdentifyMidPoints)
        .Int("Include Soldermask Info", r.IncludeSoldermaskInfo)
        .Int("Include Conductor Info", r.IncludeConductorInfo)
        .Int("Vector Fill Size", r.VectorFillSize)
        .Int("Include Raster Polygons", r.IncludeRasterPolygons)
        .Int("Include Adjacency Info", r.IncludeAdjacencyInfo)
        .Int("Maximum Adjacency Distance", r.MaximumAdjacencyDistance)
        .Int("Include Inner Layers", r.IncludeInnerLayers)
        .Int("Include Component Info", r.IncludeComponentInfo);
    if (testPoint)
        s.Int("Include Probe Points", r.IncludeProbePoints)
            .Int("Top Layer Probe Points", r.TopLayerProbePoints)
            .Int("Bottom Layer Probe Points", r.BottomLayerProbePoints)
            .Int("Probe Points Only", r.ProbePointsOnly);
    return s;
}

// Probes are numbered from 0 in their keys, unlike the hatch lines, which start at 1.
std::string ProbeKey(int i) { return "Probe" + std::to_string(i); }

void LoadProbes(CProbeTable& probes)
{
    for (int i = 0; i < kProbeCount; ++i) {
        const std::string text = ProfileGetString("Test Probes", ProbeKey(i));
        if (text.empty())
            continue;  // leaves the probe as it is
        tagPROBEENTRY e;
        // Starts from the probe's present entry. The work is done on a local copy, so an entry
        // that cannot be read or is not plausible never reaches the table.
        probes.GetProbeEntry(i, e);
        if (!ReadProbeEntry(text, e) || !IsPlausibleProbeEntry(e)) {
            // Stored text can be of any length, so the message quotes at most its first 64
            // characters.
            AddPendingLogLine("Settings \"Test Probes\", \"" + ProbeKey(i) + "\": \"" + text.substr(0, 64) +
                                  "\" is not three probe sizes; ignored.",
                              LOG_WARNING);
            continue;
        }
        probes.SetProbeEntry(i, e);
    }
}

// Entries that are not defined are skipped and their keys left as they are. A failed write does
// not stop the remaining probes, but the result becomes false.
bool SaveProbes(const CProbeTable& probes)
{
    bool ok = true;
    for (int i = 0; i < kProbeCount; ++i) {
        tagPROBEENTRY e;
        if (probes.GetProbeEntry(i, e) && e.Defined)
            ok = PutText("Test Probes", ProbeKey(i), WriteProbeEntry(e)) && ok;
    }
    return ok;
}

// Lets callers that know just the interface reach the free functions of the same purpose. Loading
// and saving work on the program's design environment, reloading on the design handed in.
class CProgramCommandSettings final : public ICommandSettings {
public:
    void LoadSections() override { LoadCommandSettings(GetDesignEnv()); }
    void SaveSections() override { SaveCommandSettings(GetDesignEnv()); }
    // The leading :: is needed: inside the class the plain name finds this member, which would
    // then call itself without end.
    void ReloadCommandSettings(tagDESIGNENV& design) override { ::ReloadCommandSettings(design); }
};

}  // namespace

bool SaveDrillSettings(const tagNC_INFO& settings)
{
    // The builder binds non-const references, so a copy stands in for the const argument; it lives
    // until Save has finished.
    tagNC_INFO copy = settings;
    return DrillSection(copy).Save();
}


bool SavePageSetupSection() { return PageSetupSection(CommandSettingsRecords().PageSetup).Save(); }

// ---- Probe entries ---------------------------------------------------------------------------

bool ReadProbeEntry(std::string_view text, tagPROBEENTRY& entry)
{
    // Numbers are collected here first, so entry stays untouched unless all three can be read.
    // "100 50 2000" gives a diameter of 100, a deflection of 50 and a length of 2000; text after
    // the third number is ignored.
    int v[3] = {};
    const char* p = text.data();
    const char* end = text.data() + text.size();
    for (int i = 0; i < 3; ++i) {
        while (p < end && (*p == ' ' || *p == '\t'))
            ++p;
        // std::from_chars takes a minus sign but not a plus, so the plus is stepped over by hand.
        if (p < end && *p == '+')
            ++p;
        auto [q, ec] = std::from_chars(p, end, v[i]);
        // Covers text that ends too early or holds something other than a number, and also numbers
        // too large for an int.
        if (ec != std::errc())
            return false;
        p = q;
    }
    entry.Diameter = v[0];
    entry.MaxDeflection = v[1];
    entry.Length = v[2];
    entry.Defined = true;
    return true;
}

// Writes the three numbers in the order ReadProbeEntry expects. Defined is not written: a key that
// can be read implies it, and SaveProbes writes defined entries only.
std::string WriteProbeEntry(const tagPROBEENTRY& e)
{
    return std::to_string(e.Diameter) + " " + std::to_string(e.MaxDeflection) + " " + std::to_string(e.Length);
}

// ---- Loading and saving ------------------------------------------------------------------------

namespace {

// The design's netlist options are the user's four choices as the settings hold them (a design
// file read afterwards brings its own): without them every design started without single-point
// nets, so a pad of no other item was of no net.
void TakeNetlistOptions(tagDESIGNENV& d, const tagCOMMANDSETTINGS& r)
{
    // The bits the settings decide. Other flags of the design's first netlist pass through
    // unchanged, and so do other bits of NetlistOptions stay out of the design.
    constexpr std::uint32_t kChoices =
        kNetlistSinglePointNets | kNetlistIgnoreSelectGroup | kNetlistPreserveNames | kNetlistPreserveTypes;
    d.Netlists[0].Flags = (d.Netlists[0].Flags & ~kChoices) | (r.NetlistOptions & kChoices);
}

}  // namespace

// Each section is built, loaded and dropped in one statement. Two steps depend on their place:
// TakeNetlistOptions needs the netlist section loaded, and FinishPartSettings needs the part
// section. Keys without a default fall back on what d and the records already hold, so a second
// call is not a reset to defaults.
void LoadCommandSettings(tagDESIGNENV& d)
{
    tagCOMMANDSETTINGS& r = CommandSettingsRecords();
    ApConverterSection(r.ApConverter).Load();
    DxfSection(r.Dxf).Load();
    CSettingsSection("ODBX").Text("Import Input File", d.OdbxImport.FileName, kTextMax, "").Load();
    NetlistSection(r, true).Load();
    TakeNetlistOptions(d, r);
    CSettingsSection("Centroids")
        .Text("Centroid List File", d.Centroid.Text1, kTextMax, "")
        .Text("Centroid List Converter Title", d.Centroid.Text2, kTextMax, "")
        .Load();
    CSettingsSection("BOM")
        .Text("BOM List File", d.Bom.Text1, kTextMax, "")
        .Text("BOM List Converter Title", d.Bom.Text2, kTextMax, "")
        .Load();
    DrawnPadSection(r.DrawnPads).Load();
    VCutSection(d.VCut).Load();
    AotSection(r.Aot).Load();
    UnsegmentSection("Unsegment Arcs", d.UnsegmentArcs).Load();
    DimensioningSection(r.Dimensioning).Load();
    LayerCompareSection(d.LayerCompare).Load();
    DrillSection(d.NcInfo).Load();
    MillSection(d).Load();
    UnsegmentSection("Mill Unsegment Arcs", d.UnsegmentArcs2).Load();
    MillColorSection(d.DisplayNC).Load();
    PartSection(r.Parts).Load();
    FinishPartSettings(r.Parts);
    r.PageSetup.Flags = 0;  // every bit starts cleared; the yes texts set theirs
    r.PageSetup.Border = 0;
    PageSetupSection(r.PageSetup).Load();
    LoadProbes(r.Probes);
    AddPolygonSection(d.ApPour).Load();
    LoadPasteMaskSettings(DefaultRecords().PasteMask);
    LoadSolderMaskSettings(DefaultRecords().SolderMask);
    // Goes through the function and not straight to NlcSection, because the function also switches
    // the test points off after reading.
    LoadNetlistCompareSettings(r.NetlistCompare);
}

bool SaveCommandSettings(const tagDESIGNENV& design)
{
    // The bindings write from the records; nothing is changed through them.
    tagDESIGNENV& d = const_cast<tagDESIGNENV&>(design);
    tagCOMMANDSETTINGS& r = CommandSettingsRecords();
    // Declared before the first write and alive until the function returns, so all the saves below
    // happen during its lifetime.
    CSettingsBatch batch(AppSettings());
    // In each step below the save comes before && ok, so a failure in one section does not keep
    // later ones from being written.
    bool ok = ApConverterSection(r.ApConverter).Save();
    ok = DxfSection(r.Dxf).Save() && ok;
    // Section and key names are spelled out here and again in LoadCommandSettings, and the two
    // must agree. The default is left out because saving has no use for it.
    ok = CSettingsSection("ODBX").Text("Import Input File", d.OdbxImport.FileName, kTextMax).Save() && ok;
    // false leaves the stored "Preserve Net Types" untouched; SaveNetlistFlags is the function
    // that writes it.
    ok = NetlistSection(r, false).Save() && ok;
    ok = CSettingsSection("Centroids")
             .Text("Centroid List File", d.Centroid.Text1, kTextMax)
             .Text("Centroid List Converter Title", d.Centroid.Text2, kTextMax)
             .Save() &&
        ok;
    ok = CSettingsSection("BOM")
             .Text("BOM List File", d.Bom.Text1, kTextMax)
             .Text("BOM List Converter Title", d.Bom.Text2, kTextMax)
             .Save() &&
        ok;
    ok = DrawnPadSection(r.DrawnPads).Save() && ok;
    ok = VCutSection(d.VCut).Save() && ok;
    ok = AotSection(r.Aot).Save() && ok;
    ok = UnsegmentSection("Unsegment Arcs", d.UnsegmentArcs).Save() && ok;
    ok = DimensioningSection(r.Dimensioning).Save() && ok;
    ok = LayerCompareSection(d.LayerCompare).Save() && ok;
    ok = DrillSection(d.NcInfo).Save() && ok;
    ok = MillSection(d).Save() && ok;
    ok = UnsegmentSection("Mill Unsegment Arcs", d.UnsegmentArcs2).Save() && ok;
    ok = MillColorSection(d.DisplayNC).Save() && ok;
    ok = PartSection(r.Parts).Save() && ok;
    ok = PageSetupSection(r.PageSetup).Save() && ok;
    ok = SaveProbes(r.Probes) && ok;
    ok = AddPolygonSection(d.ApPour).Save() && ok;
    ok = NlcSection(r.NetlistCompare).Save() && ok;
    ok = SavePasteMaskSettings(DefaultRecords().PasteMask) && ok;
    return ok;
}

// Reads again just the sections named here, into the design handed in and the shared records.
// Settings such as DXF, page setup or parts keep their current values, including changes not yet
// saved. The netlist options must be loaded before they are copied into the design.
void ReloadCommandSettings(tagDESIGNENV& d)
{
    tagCOMMANDSETTINGS& r = CommandSettingsRecords();
    NetlistSection(r, true).Load();
    TakeNetlistOptions(d, r);
    DrillSection(d.NcInfo).Load();
    DrawnPadSection(r.DrawnPads).Load();
    LoadNetlistCompareSettings(r.NetlistCompare);
    MillSection(d).Load();
    UnsegmentSection("Mill Unsegment Arcs", d.UnsegmentArcs2).Load();
}

void LoadNetlistCompareSettings(tagNLCSETTINGS& settings)
{
    NlcSection(settings).Load();
    // Test-point layers are written but each session starts without them.
    settings.AddTestPoints = false;
}

bool SaveNetlistCompareSettings(const tagNLCSETTINGS& settings)
{
    // The cast only satisfies the builder, which binds non-const references; the saving closures
    // read the fields and change nothing.
    return NlcSection(const_cast<tagNLCSETTINGS&>(settings)).Save();
}

// Writes all four choices, net types included, and leaves "Drill Layer" alone. The keys are bound
// to the parameter itself, which is valid here because Save runs before the function returns.
bool SaveNetlistFlags(std::uint32_t options)
{
    CSettingsSection s("Netlist");
    s.Bit("Include Single Point Nets", options, kNetlistSinglePointNets, true)
        .Bit("Ignore Select Group", options, kNetlistIgnoreSelectGroup, false)
        .Bit("Preserve Net Names", options, kNetlistPreserveNames, false)
        .Bit("Preserve Net Types", options, kNetlistPreserveTypes, false);
    return s.Save();
}

void LoadIpcExportSettings(tagIPCEXPORTSETTINGS& settings, bool testPoint)
{
    // The file-export form does not read the probe keys, so without this step the caller's earlier
    // probe values would remain in the record.
    if (!testPoint) {
        settings.IncludeProbePoints = settings.TopLayerProbePoints = 0;
        settings.BottomLayerProbePoints = settings.ProbePointsOnly = 0;
    }
    IpcExportSection(settings, testPoint).Load();
}

bool SaveIpcExportSettings(const tagIPCEXPORTSETTINGS& settings, bool testPoint)
{
    // The probe values are zeroed in a copy, so the caller's settings stay as they are.
    tagIPCEXPORTSETTINGS copy = settings;
    if (!testPoint) {
        // The file-export section keeps the four probe values, always 0.
        copy.IncludeProbePoints = copy.TopLayerProbePoints = 0;
        copy.BottomLayerProbePoints = copy.ProbePointsOnly = 0;
        // IpcExportSection leaves the probe keys out in this form, so they are added to the same
        // section here. They refer to copy, which has to exist until Save is done.
        CSettingsSection s = IpcExportSection(copy, false);
        s.Int("Include Probe Points", copy.IncludeProbePoints)
            .Int("Top Layer Probe Points", copy.TopLayerProbePoints)
            .Int("Bottom Layer Probe Points", copy.BottomLayerProbePoints)
            .Int("Probe Points Only", copy.ProbePointsOnly);
        return s.Save();
    }
    return IpcExportSection(copy, true).Save();
}

// The object holds no data of its own, so one instance, created on first use, serves all callers.
ICommandSettings& ProgramCommandSettings()
{
    static CProgramCommandSettings settings;
    return settings;
}
