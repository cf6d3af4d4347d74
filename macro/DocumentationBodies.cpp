// The documentation blocks: ADDDIMENSION sets the environment's dimension template and adds
// dimensions through the Add Dimension command at its GO points on a drawing layer;
// ISDIMENSIONORDINATEBASESET asks for the ordinate base; ADDHOLECHART fills a hole-chart record
// and places the chart at its GO point.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Units.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "macro/CoordinateList.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"
#include "macro/MacroShell.h"

namespace documentation {
namespace {

// Macro lines are handled one at a time: a block's opening line prepares a session record, the
// setting lines check and store one value apiece, and GO acts on what has been gathered. Dimension
// settings go mostly straight into the design environment's template, so they outlive the block,
// while the layer, format text and saved font wait in a record of their own. Hole-chart settings
// stay in their record until GO hands it to the shell. Layers are counted from 1 in macros and
// from 0 in the records. Refusals go through MacroError, and the lines after a failed check rely
// on it not coming back.
constexpr int kDimensionBlock = 0xB004;
constexpr int kHoleChartBlock = 0xB003;
constexpr int kCmdAddDimension = 1015;
// Lies below -1 because DIMENSIONLAYER 0 is stored as -1, the mark for a free layer.
constexpr int kLayerNotGiven = -2;
// The check refuses a size equal to this, so the longest text accepted has 79 characters.
constexpr size_t kUnitTextMax = 80;

// What one ADDDIMENSION block holds beside the environment's template: the drawing layer (from 0;
// -1 a free one, kLayerNotGiven the active one), the format text, and the text font as it was when
// the block opened.
struct tagMACDIMENSION {
    int layer = kLayerNotGiven;
    // Copied into the template at GO; while it is empty the template is marked as having no text.
    std::string format;
    STRID savedFont = 0;
    int savedFontType = 0;
    // Set once a GO has put the saved font back, so that the next GO can tell that change from one
    // made by another macro line.
    bool fontRestored = false;
};

// The accessor never resets the record. DimensionOpen does that, so lines of one block share what
// earlier ones stored.
tagMACDIMENSION& DimensionBlock()
{
    static CSessionValue<tagMACDIMENSION> record(SessionTier::Commands, "macro.addDimension");
    return *record;
}

// A reference into the environment itself: writing through it changes the design's dimension
// settings at once, and nothing here puts them back after GO.
CDimension& Template() { return GetDesignEnv().Dimension; }

// Converts inches to database units and refuses NaN, infinity and whatever the checked conversion
// rejects. A negative result passes, so callers that need zero or more test for it themselves.
int Length(double inches)
{
    int db = 0;
    if (!std::isfinite(inches) || !ToDbUnitsChecked(inches, false, 0, db))
        MacroError(kMacroDataError, "Value out of range");
    return db;
}

// The line's number, cut toward zero; beyond an int it stops the macro.
int WholeNumber(std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    // Cutting comes before the range test, so 2.9 gives 2, -0.5 gives 0, and 2147483647.9 still
    // fits. Keywords that call RoundMacroValue do not share this rule.
    const double v = std::trunc(s.number);
    if (!s.given || s.isText || !std::isfinite(v) || v < INT_MIN || v > INT_MAX)
        MacroError(kMacroDataError, "Value out of range");
    return static_cast<int>(v);
}

// Sets the environment's stroke font and the text settings together, so that both name the
// dimension font when the command runs.
void UseDimensionFont()
{
    tagTEXT& text = GetDesignEnv().Text;
    GetEnvironment().SelectStrokeFont(GetEnvironment().DimensionFontId());
    text.FontName = GetEnvironment().DimensionFontId();
    text.FontType = 1;
}

// Starts the block from a fresh record but leaves the template as earlier blocks or the design set
// it, apart from the ordinate flag below.
bool DimensionOpen(const tagMACKEYWORD&, std::string_view)
{
    tagMACDIMENSION& d = DimensionBlock();
    d = tagMACDIMENSION();
    const tagTEXT& text = GetDesignEnv().Text;
    // The font must be saved before UseDimensionFont overwrites it, as DimensionGo restores from
    // these two fields.
    d.savedFont = text.FontName;
    d.savedFontType = text.FontType;
    UseDimensionFont();
    // Without a base, ordinate dimensions have nothing to measure from, so the flag is raised.
    // When a base exists the template's flag is left as it was, not cleared.
    if (!MacroShell().OrdinateBaseSet())
        Template().SetOrdinateBase = 1;
    return true;
}

// WholeNumber has already cut the fraction, so 3.9 is taken as type 3 and -0.5 as type 0, while 4
// and -1 are refused.
bool DimType(const tagMACKEYWORD&, std::string_view args)
{
    const int type = WholeNumber(args);
    // Linear, Ordinate, Continued, Baseline: the command knows no other.
    if (type < 0 || type > 3)
        MacroError(kMacroSyntax, "AddDimension: Type must be 0 - 3");
    Template().Type = static_cast<std::uint32_t>(type);
    return true;
}

// A non-zero whole number counts as 1, negative ones too; 0.5 is cut to 0 first and so gives 0.
bool DimOrientation(const tagMACKEYWORD&, std::string_view args)
{
    Template().Orientation = WholeNumber(args) != 0 ? 1 : 0;
    return true;
}

// The template argument is a pointer to the member to set, which lets one body serve several
// yes/no keywords; the registration picks the field.
template <std::uint32_t CDimension::*Flag>
bool DimFlag(const tagMACKEYWORD&, std::string_view args)
{
    Template().*Flag = FirstMacroSetting(args).truth ? 1 : 0;
    return true;
}

// Shared by the width and spacing keywords through a member pointer. Zero is accepted; text and
// negative lengths are refused before the template is touched.
template <int CDimension::*Width>
bool DimLength(const tagMACKEYWORD&, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    const int db = Length(s.number);
    if (s.isText || db < 0)
        MacroError(kMacroDataError, "Value out of range");
    Template().*Width = db;
    return true;
}

// Second selects both the arrow end that is written and the wording of the refusal.
template <bool Second>
bool DimArrow(const tagMACKEYWORD&, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    // Text and non-finite numbers become -1, so the range test below turns them away together with
    // true out-of-range values, and RoundMacroValue is never handed a NaN or infinity.
    const std::int64_t v = s.isText || !std::isfinite(s.number) ? -1 : RoundMacroValue(s.number);
    if (v < 0 || v > 14)
        MacroError(kMacroSyntax, Second ? "AddDimension: Arrow 2 type must be 0 - 14"
                                        : "AddDimension: Arrow 1 type must be 0 - 14");
    (Second ? Template().Second : Template().First).Arrow = static_cast<std::uint32_t>(v);
    return true;
}

// Refuses text by the same -1 mark as DimArrow, and stores the rounded place in the template.
bool DimLocation(const tagMACKEYWORD&, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    const std::int64_t v = s.isText || !std::isfinite(s.number) ? -1 : RoundMacroValue(s.number);
    if (v < 0 || v > 2)
        MacroError(kMacroSyntax,
                   "AddDimension: Text location must be 0 (Left/Over), 1 (Middle), or 2 (Right/Under)");
    Template().TextLocation = static_cast<std::uint32_t>(v);
    return true;
}

// The digit count goes to the shell, not into the template, so it is no part of what the
// environment's dimension record holds here.
bool DimDigits(const tagMACKEYWORD&, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    const std::int64_t v = s.isText || !std::isfinite(s.number) ? -1 : RoundMacroValue(s.number);
    if (v < 0 || v > 6)
        MacroError(kMacroSyntax, "AddDimension: Decimal digits must be 0 - 6");
    MacroShell().SetDimensionDigits(static_cast<int>(v));
    return true;
}

// Metric tells the shell which of its two unit texts to replace. The length is tested before the
// shell is called, so a refused text leaves the old one in place.
template <bool Metric>
bool DimUnitText(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(1, {kArgText});
    ParseMacroArguments(list, args);
    const std::string& text = list.params[0].value;
    if (text.size() >= kUnitTextMax)
        MacroError(kMacroSyntax, "AddDimension: Units string must be shorter than 80 characters");
    MacroShell().SetDimensionUnitText(Metric, text);
    return true;
}

bool DimOrdinateBase(const tagMACKEYWORD&, std::string_view args)
{
    const bool force = FirstMacroSetting(args).truth;
    // Turning the flag off is refused just for type 1, Ordinate, while no base is set. The test
    // reads the type the template holds at this moment, which may come from an earlier block if
    // this one has not given TYPE yet.
    if (!force && Template().Type == 1 && !MacroShell().OrdinateBaseSet())
        MacroError(kMacroSyntax, "AddDimension: SETORDINATEBASE is being turned off but it has not been set, it must "
                                 "be set before ordinate dimensioning may be done.)");
    Template().SetOrdinateBase = force ? 1 : 0;
    return true;
}

// DIMENSIONLAYER n: the drawing layer from 1; 0 a free layer.
bool DimLayer(const tagMACKEYWORD&, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    // INT_MIN stands for text or a non-finite number and falls below the lower limit tested next.
    // That limit also keeps n - 1 inside an int.
    const std::int64_t n = s.isText || !std::isfinite(s.number) ? INT_MIN : RoundMacroValue(s.number);
    if (n < INT_MIN + 2 || n > INT_MAX)
        MacroError(kMacroDataError, "Value out of range");
    // Changes to counting from 0: layer 3 is stored as 2, and 0 becomes -1, the free-layer mark.
    // Nothing is looked up until GO, so a layer that does not exist is refused there.
    DimensionBlock().layer = static_cast<int>(n - 1);
    return true;
}

// Kept in the block record instead of the template, because DimensionGo writes the template's text
// and its has-text flag together.
bool DimFormat(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(1, {kArgText});
    ParseMacroArguments(list, args);
    DimensionBlock().format = list.params[0].value;
    return true;
}

// The block's drawing layer made the active layer; the texts of each refusal stop the macro.
void TakeDrawingLayer()
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        MacroError(kMacroSyntax, "AddDimension: If the drawing layer is not specified then the active layer must be "
                                 "the drawing layer.");
    // Three cases follow: no layer given needs an active layer that is already a drawing layer; -1
    // takes a free one; a number must name a valid layer that is a drawing layer or is empty.
    const int given = DimensionBlock().layer;
    CLayer* layer = nullptr;
    if (given == kLayerNotGiven) {
        const int active = GetDesignEnv().ActiveLayer;
        layer = design->IsValidLayer(active, false) ? design->GetLayer(active) : nullptr;
        if (!layer || layer->Type != LT_DRAWING)
            MacroError(kMacroSyntax, "AddDimension: If the drawing layer is not specified then the active layer "
                                     "must be the drawing layer.");
    } else if (given == -1) {
        // The record keeps its -1, so a further GO in the same block asks for a free layer again
        // and does not reuse this one by itself.
        layer = design->GetFreeLayer(true);
        if (!layer)
            MacroError(kMacroSyntax, "AddDimension: No free layer exists to use as the drawing layer.");
    } else {
        if (!design->IsValidLayer(given, false)) {
            char b[160];
            // Adding 1 gives back the number as the macro wrote it.
            std::snprintf(b, sizeof b, "AddDimension: The specified drawing layer, %d, is not a valid layer number.",
                          given + 1);
            MacroError(kMacroSyntax, b);
        }
        layer = design->GetLayer(given);
        // A drawing layer may already hold data, since dimensions are added to it. A layer of
        // another type must be empty, because its type is about to be changed.
        if (layer->Type != LT_DRAWING && !layer->IsEmpty(true)) {
            char b[200];
            std::snprintf(b, sizeof b,
                          "AddDimension: The specified layer, %d, is not a drawing layer and is not empty so it "
                          "cannot be changed to a drawing.",
                          given + 1);
            MacroError(kMacroSyntax, b);
        }
    }
    // Reached with a free or an empty layer. It is converted and made visible, and the design is
    // marked as modified; a layer that already was a drawing layer skips all of this.
    if (layer->Type != LT_DRAWING) {
        layer->SetType(LT_DRAWING, false);
        layer->Visibility = 1;
        GetDesignEnv().Modified = 1;
    }
    // The chosen layer remains active after GO, so a later block without DIMENSIONLAYER finds it
    // as the active drawing layer.
    GetEnvironment().SetActiveLayer(layer->GetNumber(), true);
}

// The order matters: layer, template text and font must all be in place before the command runs,
// and the user's font is put back after it.
bool DimensionGo(const tagMACKEYWORD&, std::string_view args)
{
    TakeDrawingLayer();
    tagMACDIMENSION& d = DimensionBlock();
    CDimension& t = Template();
    t.Text = d.format;
    // An empty format clears the flag, so a text left in the template by an earlier GO is not used
    // again.
    t.HasText = !d.format.empty();
    const STRID font = GetEnvironment().DimensionFontId();
    if (GetDesignEnv().Text.FontName != font) {
        // The block's own restore after an earlier GO is no change of the user's.
        if (!d.fontRestored || GetDesignEnv().Text.FontName != d.savedFont) {
            // The name may come back null, and passing null to %s is undefined, hence the empty
            // text in its place.
            const char* name = StringPtr(font);
            char b[200];
            std::snprintf(b, sizeof b, "Only the %s font is permitted for dimensioning, font reset.",
                          name ? name : "");
            AddLogLine(b, LOG_WARNING);
        }
        // Needed with or without the warning. For a second GO in one block the font is back at the
        // saved one, so it is switched quietly; a font chosen by another line in between is logged
        // first.
        UseDimensionFont();
    }
    // The GO arguments are passed on unparsed; the command receives the points as the macro wrote
    // them.
    RunInteractiveFromMacro(kCmdAddDimension, args, false);
    tagTEXT& text = GetDesignEnv().Text;
    text.FontName = d.savedFont;
    text.FontType = d.savedFontType;
    // Zero means no font was recorded when the block opened. The text settings still get their old
    // value back, but there is no stroke font to select.
    if (d.savedFont)
        GetEnvironment().SelectStrokeFont(d.savedFont);
    // Tells the next GO that finding the saved font is expected and needs no warning.
    d.fontRestored = true;
    return true;
}

// Answers through the macro status, 1 or 0, and changes nothing, so a macro can ask before it
// turns SETORDINATEBASEPOINT off.
bool OrdinateBaseQuery(const tagMACKEYWORD&, std::string_view)
{
    SetMacroStatus(MacroShell().OrdinateBaseSet() ? 1 : 0);
    return true;
}

// ---- hole chart ---------------------------------------------------------------------------------

// The chart record with what the interpreter holds beside it: the variables GO fills (by name, so
// that a later run never writes into a variable of an earlier one), the mode.
struct tagMACHOLECHARTBLOCK {
    tagMACHOLECHART chart;
    // False until the first ADDHOLECHART has filled the record; HoleChartOpen takes the old
    // drawing layer over just when this is set.
    bool made = false;
    // Empty when DRAWINGLAYER was given a plain number; SetNamedNumber then does nothing.
    std::string drawingVariable;
    std::string sizeX, sizeY;
    // Starts at 0 with each block. HoleChartGo passes it to the shell and checks it against the
    // kind of design.
    int mode = 0;
};

// The record lasts beyond one block, which is how the drawing layer carries over to the next
// ADDHOLECHART.
tagMACHOLECHARTBLOCK& HoleChart()
{
    static CSessionValue<tagMACHOLECHARTBLOCK> record(SessionTier::Commands, "macro.addHoleChart");
    return *record;
}

bool HoleChartOpen(const tagMACKEYWORD&, std::string_view)
{
    tagMACHOLECHARTBLOCK& h = HoleChart();
    // The drawing layer and its variable of an earlier block stay in force.
    const int drawing = h.made ? h.chart.drawingLayer : -1;
    // Replaces the whole chart, so the drawing layer had to be read out beforehand and is written
    // back next. The two zeros after it override whatever the shell's defaults hold.
    h.chart = MacroShell().HoleChartDefaults();
    h.chart.drawingLayer = drawing;
    h.chart.justification = 0;
    h.chart.platedSizeChange = 0;
    h.made = true;
    // The size variables belong to one block and are forgotten here, unlike the drawing layer's
    // variable.
    h.sizeX.clear();
    h.sizeY.clear();
    h.mode = 0;
    return true;
}

bool ChartNcLayer(const tagMACKEYWORD&, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    // Text or a non-finite number becomes 0, which the n < 1 test refuses; the message then names
    // layer 0.
    const std::int64_t n = s.isText || !std::isfinite(s.number) ? 0 : RoundMacroValue(s.number);
    const CLayerTable* design = GetLayerTable();
    // The tests run left to right: the table must exist and n must fit an int before it is cast,
    // and the layer must be valid before GetLayer's result is used.
    if (!design || n < 1 || n > INT_MAX || !design->IsValidLayer(static_cast<int>(n - 1), false) ||
        !design->GetLayer(static_cast<int>(n - 1))->IsNCLayer()) {
        char b[96];
        // The number is clamped to the int range for the message, so a huge value prints as
        // 2147483647.
        std::snprintf(b, sizeof b, "Layer %lld is not a valid NC layer.",
                      static_cast<long long>(std::max<std::int64_t>(std::min<std::int64_t>(n, INT_MAX), INT_MIN)));
        MacroError(kMacroSyntax, b);
    }
    HoleChart().chart.ncLayer = static_cast<int>(n - 1);
    return true;
}

// DRAWINGLAYER n or $variable: the layer from 1; -1 (or 0) a layer made for the chart. A
// variable gets the layer used at GO.
bool ChartDrawingLayer(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(1, {kArgNumber});
    ParseMacroArguments(list, args);
    const tagMACPARAM& p = list.params[0];
    // INT_MIN marks a non-finite number and fails the range test below.
    const std::int64_t n = std::isfinite(p.number) ? RoundMacroValue(p.number) : INT_MIN;
    if (n < -1 || n > 999)
        MacroError(kMacroSyntax, "Invalid layer specified.");
    tagMACHOLECHARTBLOCK& h = HoleChart();
    // Layer 1 is stored as 0 and 999 as 998; both 0 and -1 become -1, which asks for a new layer.
    h.chart.drawingLayer = n <= 0 ? -1 : static_cast<int>(n - 1);
    // A plain number clears the name left by an earlier line, so GO does not write into a variable
    // that this line no longer mentions.
    h.drawingVariable = p.variable >= 0 ? MacroVariableAt(p.variable).name : std::string();
    return true;
}

bool ChartTitle(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(1, {kArgText});
    ParseMacroArguments(list, args);
    HoleChart().chart.title = list.params[0].value;
    return true;
}

// One body for the chart's lengths, chosen by member pointer. There is no sign test as in
// DimLength, so MODIFYPLATEDTOOLSIZEBY can take a negative change.
template <int tagMACHOLECHART::*Field>
bool ChartLength(const tagMACKEYWORD&, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    if (s.isText)
        MacroError(kMacroDataError, "Value out of range");
    HoleChart().chart.*Field = Length(s.number);
    return true;
}

// TEXTROTATION and TEXTSLANT: whole degrees, cut toward zero.
template <int tagMACHOLECHART::*Field>
bool ChartAngle(const tagMACKEYWORD&, std::string_view args)
{
    // Both ends of the range are allowed, and the fraction is cut first, so 360.9 is accepted as
    // 360.
    const int v = WholeNumber(args);
    if (v < -360 || v > 360)
        MacroError(kMacroDataError, "Value out of range");
    HoleChart().chart.*Field = v;
    return true;
}

// For values that are not lengths: they are stored as given, with no unit conversion and no range
// test beyond being finite.
template <double tagMACHOLECHART::*Field>
bool ChartNumber(const tagMACKEYWORD&, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    if (s.isText || !std::isfinite(s.number))
        MacroError(kMacroDataError, "Value out of range");
    HoleChart().chart.*Field = s.number;
    return true;
}

bool ChartProportional(const tagMACKEYWORD&, std::string_view args)
{
    HoleChart().chart.symbolProportional = FirstMacroSetting(args).truth;
    return true;
}

// Y chooses between the two size variables. The value of the argument is ignored; what counts is
// that it is a variable of the real type, for GO to fill.
template <bool Y>
bool ChartSizeVariable(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(1, {kArgAnyGiven});
    ParseMacroArguments(list, args);
    const tagMACPARAM& p = list.params[0];
    if (p.variable < 0 || MacroVariableAt(p.variable).type != kVarReal)
        MacroError(kMacroSyntax, Y ? "SizeY argument must be a numeric variable."
                                   : "SizeX argument must be a numeric variable.");
    (Y ? HoleChart().sizeY : HoleChart().sizeX) = MacroVariableAt(p.variable).name;
    return true;
}

bool ChartJustification(const tagMACKEYWORD&, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    const std::int64_t v = s.isText || !std::isfinite(s.number) ? -1 : RoundMacroValue(s.number);
    if (v < 0 || v > 4)
        MacroError(kMacroSyntax, "Justification must be a value between 0 and 4.");
    HoleChart().chart.justification = static_cast<int>(v);
    return true;
}

// Just the range is tested here; whether the mode suits a panel design is decided at GO.
bool ChartMode(const tagMACKEYWORD&, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    const std::int64_t v = s.isText || !std::isfinite(s.number) ? -1 : RoundMacroValue(s.number);
    if (v < 0 || v > 3)
        MacroError(kMacroSyntax, "Mode must be a value between 0 and 3.");
    HoleChart().mode = static_cast<int>(v);
    return true;
}

// Writes a result back to a macro variable. An empty name, a variable that no longer exists or one
// of another type is passed over without an error.
void SetNamedNumber(const std::string& name, double value)
{
    if (name.empty())
        return;
    const int v = FindMacroVariable(name);
    if (v < 0)
        return;
    // The type is looked at again because it may differ from when the name was stored.
    // Whole-number variables get the value rounded, halves away from zero: 2.5 gives 3.
    if (MacroVariableAt(v).type == kVarInteger)
        SetIntegerVariable(v, static_cast<std::int64_t>(std::llround(value)));
    else if (MacroVariableAt(v).type == kVarReal)
        SetRealVariable(v, value);
}

// GO x, y: the chart placed there; $STATUS 1 when one was added.
bool HoleChartGo(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(2, {kArgNumber, kArgNumber});
    ParseMacroArguments(list, args);
    tagMACHOLECHARTBLOCK& h = HoleChart();
    // Panel designs take modes 2 and 3, other designs 0 and 1. The test comes before the status is
    // touched, so a refusal leaves the earlier status standing.
    const bool panel = MacroShell().IsPanelDesign();
    if (panel && h.mode <= 1)
        MacroError(kMacroSyntax, "AddHoleChart:mode = 0 or 1 is only applicable to non-panel designs.");
    if (!panel && h.mode > 1)
        MacroError(kMacroSyntax, "AddHoleChart:mode = 2 is only applicable to panel designs.");
    const tagDESIGNENV& env = GetDesignEnv();
    std::int64_t at[2];
    for (int i = 0; i < 2; ++i) {
        // The point is moved by the design offset. The subtraction is done in 64 bits, since two
        // ints of opposite sign can differ by more than an int holds; the test after it makes the
        // later cast fit.
        at[i] = static_cast<std::int64_t>(Length(list.params[static_cast<size_t>(i)].number)) - env.DesignOffset[i];
        if (at[i] <= -INT_MAX || at[i] >= INT_MAX)
            MacroError(kMacroDataError, "Value out of range");
    }
    // Set to 0 first, so both early returns below report that no chart was added.
    SetMacroStatus(0);
    // Mode 3 checks the arguments and the kind of design but places nothing.
    if (h.mode == 3)
        return true;
    const auto placed =
        MacroShell().AddHoleChart(h.chart, h.mode, TPt<int>(static_cast<int>(at[0]), static_cast<int>(at[1])));
    if (!placed)
        return true;
    SetMacroStatus(1);
    // A layer made for the chart is the chart's drawing layer from now on.
    if (placed->drawingLayer >= 0)
        h.chart.drawingLayer = placed->drawingLayer;
    // Converts back with the same unit arguments as Length, so the sizes reach the macro in the
    // unit its lengths were written in.
    SetNamedNumber(h.sizeX, FromDbUnits(placed->width, false, 0));
    SetNamedNumber(h.sizeY, FromDbUnits(placed->height, false, 0));
    // Back to counting from 1: layer index 4 is reported as 5.
    SetNamedNumber(h.drawingVariable, placed->drawingLayer + 1);
    return true;
}

}  // namespace
}  // namespace documentation

// The interface's own answers, for a shell that does not supply these services. Settings are
// dropped, the ordinate base counts as not set, and the empty result of AddHoleChart makes GO
// leave the status at 0.
void IMacroShell::SetDimensionDigits(int) {}
void IMacroShell::SetDimensionUnitText(bool, const std::string&) {}
bool IMacroShell::OrdinateBaseSet() { return false; }
bool IMacroShell::IsPanelDesign() { return false; }
tagMACHOLECHART IMacroShell::HoleChartDefaults() { return tagMACHOLECHART(); }
std::optional<tagMACHOLECHARTPLACED> IMacroShell::AddHoleChart(const tagMACHOLECHART&, int, const TPt<int>&)
{
    return std::nullopt;
}

// Opening lines and the query are registered as plain macro keywords, the rest under their block's
// number. That is why GO can appear twice with different bodies. The template arguments tie a
// shared body to its field, so a wrong member here would store a value in the wrong place without
// an error.
void RegisterDocumentationBodies()
{
    using namespace documentation;
    AddMacroBody("ADDDIMENSION", DimensionOpen);
    AddBlockBody(kDimensionBlock, "TYPE", DimType);
    AddBlockBody(kDimensionBlock, "ORIENTATION", DimOrientation);
    AddBlockBody(kDimensionBlock, "ARROWSINSIDE", DimFlag<&CDimension::ArrowsInside>);
    AddBlockBody(kDimensionBlock, "BOXAROUNDTEXT", DimFlag<&CDimension::BoxText>);
    AddBlockBody(kDimensionBlock, "EXTENSIONLINEWIDTH", DimLength<&CDimension::ExtLineWidth>);
    AddBlockBody(kDimensionBlock, "DIMESIONLINEWIDTH", DimLength<&CDimension::DimLineWidth>);
    AddBlockBody(kDimensionBlock, "TEXTLINEWIDTH", DimLength<&CDimension::TextLineWidth>);
    AddBlockBody(kDimensionBlock, "BASELINETEXTSPACING", DimLength<&CDimension::BaselineOffset>);
    AddBlockBody(kDimensionBlock, "ARROW1TYPE", DimArrow<false>);
    AddBlockBody(kDimensionBlock, "ARROW2TYPE", DimArrow<true>);
    AddBlockBody(kDimensionBlock, "LOCATION", DimLocation);
    AddBlockBody(kDimensionBlock, "DECIMALDIGITS", DimDigits);
    AddBlockBody(kDimensionBlock, "IMPERIALUNITSSTRING", DimUnitText<false>);
    AddBlockBody(kDimensionBlock, "METRICUNITSSTRING", DimUnitText<true>);
    AddBlockBody(kDimensionBlock, "SETORDINATEBASEPOINT", DimOrdinateBase);
    AddBlockBody(kDimensionBlock, "DIMENSIONLAYER", DimLayer);
    AddBlockBody(kDimensionBlock, "FORMATSTRING", DimFormat);
    AddBlockBody(kDimensionBlock, "GO", DimensionGo);
    AddMacroBody("ISDIMENSIONORDINATEBASESET", OrdinateBaseQuery);
    AddMacroBody("ADDHOLECHART", HoleChartOpen);
    AddBlockBody(kHoleChartBlock, "NCLAYER", ChartNcLayer);
    AddBlockBody(kHoleChartBlock, "DRAWINGLAYER", ChartDrawingLayer);
    AddBlockBody(kHoleChartBlock, "TITLE", ChartTitle);
    AddBlockBody(kHoleChartBlock, "TEXTHEIGHT", ChartLength<&tagMACHOLECHART::textHeight>);
    AddBlockBody(kHoleChartBlock, "TEXTWIDTH", ChartLength<&tagMACHOLECHART::textWidth>);
    AddBlockBody(kHoleChartBlock, "TEXTROTATION", ChartAngle<&tagMACHOLECHART::rotation>);
    AddBlockBody(kHoleChartBlock, "TEXTSLANT", ChartAngle<&tagMACHOLECHART::slant>);
    AddBlockBody(kHoleChartBlock, "TEXTLINESPACING", ChartNumber<&tagMACHOLECHART::lineSpacing>);
    AddBlockBody(kHoleChartBlock, "TEXTCHARSPACING", ChartNumber<&tagMACHOLECHART::charSpacing>);
    AddBlockBody(kHoleChartBlock, "SYMBOLPROPORTIONAL", ChartProportional);
    AddBlockBody(kHoleChartBlock, "SYMBOLSIZE", ChartLength<&tagMACHOLECHART::symbolSize>);
    AddBlockBody(kHoleChartBlock, "SYMBOLLINEWIDTH", ChartLength<&tagMACHOLECHART::symbolLineWidth>);
    AddBlockBody(kHoleChartBlock, "SYMBOLMINSIZE", ChartLength<&tagMACHOLECHART::symbolMinSize>);
    AddBlockBody(kHoleChartBlock, "SYMBOLPERCENTAGE", ChartNumber<&tagMACHOLECHART::symbolPercentage>);
    AddBlockBody(kHoleChartBlock, "MODIFYPLATEDTOOLSIZEBY", ChartLength<&tagMACHOLECHART::platedSizeChange>);
    AddBlockBody(kHoleChartBlock, "SIZEX", ChartSizeVariable<false>);
    AddBlockBody(kHoleChartBlock, "SIZEY", ChartSizeVariable<true>);
    AddBlockBody(kHoleChartBlock, "JUSTIFICATION", ChartJustification);
    AddBlockBody(kHoleChartBlock, "MODE", ChartMode);
    AddBlockBody(kHoleChartBlock, "GO", HoleChartGo);
}
