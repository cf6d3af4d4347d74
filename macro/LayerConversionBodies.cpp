// The layer conversions of the macro language: RASTER2VECTOR (the active layer's filled polygons
// into outlines and fills), NC2GERBER with its aliases DRILL2GERBER and MILL2GERBER (an NC
// layer's items copied onto a Gerber layer), and OPTIMIZENC with its alias OPTIMIZEDRILL (the
// drilling order of NC layers). Their lines fill the settings the menu commands' dialogs fill;
// GO runs the command on them.
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Units.h"
#include "fab/RasterToVector.h"
#include "layers/LayerTable.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"
#include "macro/MacroShell.h"
#include "nc/NcLayerTransfer.h"
#include "nc/NcOptimize.h"

namespace layerconversions {
namespace {

constexpr int kRasterToVectorBlock = 0xB043;
constexpr int kNcToGerberBlock = 0xB040;  // NC2GERBER, DRILL2GERBER, MILL2GERBER
constexpr int kOptimizeBlock = 0xB055;  // OPTIMIZENC, OPTIMIZEDRILL
// The hatch lines of a fill.
constexpr int kHatchLines = 3;

// "RASTER2VECTOR: Invalid 'LAYER' value" with the keyword the block was opened with. Outside a
// run nothing stops and the setting stays as it was.
bool Invalid(const tagMACKEYWORD& k)
{
    const tagMACKEYWORD* opener = InnermostMacroContext().opener;
    MacroError(kMacroSyntax, std::string(opener ? opener->keyword : "GO") + ": Invalid '" + k.keyword + "' value");
    return true;
}

std::string OpenerName()
{
    const tagMACKEYWORD* opener = InnermostMacroContext().opener;
    return opener ? opener->keyword : "GO";
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// A layer of the design by its number from 1, as a zero-based index; -1 when it names none.
int DesignLayer(const tagMACSETTING& s)
{
    const std::int64_t n = RoundMacroValue(s.number);
    const CLayerTable* design = GetLayerTable();
    if (!s.given || s.isText || !std::isfinite(s.number) || !design || n < 1 || n > INT_MAX ||
        !design->IsValidLayer(static_cast<int>(n - 1), false))
        return -1;
    return static_cast<int>(n - 1);
}

// A whole number of the first argument within [low, high]; false otherwise.
bool Whole(const tagMACSETTING& s, std::int64_t low, std::int64_t high, int& out)
{
    if (!s.given || s.isText || !std::isfinite(s.number))
        return false;
    const std::int64_t n = RoundMacroValue(s.number);
    if (n < low || n > high)
        return false;
    out = static_cast<int>(n);
    return true;
}

// ---- RASTER2VECTOR ------------------------------------------------------------------------------

// The conversion's record with its starting values in place, so that a value set here is not
// replaced by them at the first conversion.
tagAP_POUR& Vectors()
{
    tagAP_POUR& s = GetRasterToVectorSettings();
    ResetRasterToVectorSettings(s);
    return s;
}

// LAYER n: the layer becomes the active one, which GO converts.
bool VectorLayer(const tagMACKEYWORD& k, std::string_view args)
{
    const int layer = DesignLayer(FirstMacroSetting(args));
    if (layer < 0)
        return Invalid(k);
    GetEnvironment().SetActiveLayer(layer, true);
    return true;
}

template <int tagAP_POUR::*Field, int Low, int High>
bool VectorNumber(const tagMACKEYWORD& k, std::string_view args)
{
    int v = 0;
    if (!Whole(FirstMacroSetting(args), Low, High, v))
        return Invalid(k);
    Vectors().*Field = v;
    return true;
}

template <bool tagAP_POUR::*Field>
bool VectorSwitch(const tagMACKEYWORD&, std::string_view args)
{
    Vectors().*Field = FirstMacroSetting(args).truth;
    return true;
}

// DIFFSIZE: the tolerance of the difference check, inches, not below 0.
bool VectorDiffSize(const tagMACKEYWORD& k, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    int db = 0;
    if (!s.given || s.isText || !std::isfinite(s.number) || !ToDbUnitsChecked(s.number, false, 0, db) || db < 0)
        return Invalid(k);
    Vectors().DifferenceTolerance = db;
    return true;
}

// HATCHLINE line, D-code, step, angle: hatch line 1-3 with its D-code (-1: not used), its step
// (inches, above 0 for a line in use) and its angle in degrees.
bool VectorHatchLine(const tagMACKEYWORD& k, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(4, {kArgNumber, kArgNumber, kArgNumber, kArgNumber});
    if (ParseMacroArguments(list, args) != 4)
        return Invalid(k);
    for (int i = 0; i < 4; ++i)
        if (!std::isfinite(list.params[static_cast<std::size_t>(i)].number))
            return Invalid(k);
    const std::int64_t line = RoundMacroValue(list.params[0].number);
    const std::int64_t dcode = RoundMacroValue(list.params[1].number);
    int step = 0;
    const double angle = list.params[3].number;
    if (line < 1 || line > kHatchLines || dcode < -1 || dcode > INT_MAX ||
        !ToDbUnitsChecked(list.params[2].number, false, 0, step) || (dcode != -1 && step <= 0) ||
        std::fabs(angle) > 360.0)
        return Invalid(k);
    tagHATCHLINE& h = Vectors().Hatch[static_cast<std::size_t>(line - 1)];
    h.Dcode = static_cast<int>(dcode);
    h.Step = step;
    h.Angle = angle;
    return true;
}

// STARTDCODE: the conversion takes its D-codes from BORDERDCODE and FILLDCODE; the line is read
// and said to have no effect, so that nothing is dropped unseen.
bool VectorStartDcode(const tagMACKEYWORD& k, std::string_view args)
{
    int v = 0;
    if (!Whole(FirstMacroSetting(args), 0, INT_MAX, v))
        return Invalid(k);
    AddLogLine(OpenerName() + ": STARTDCODE " + std::to_string(v) +
                   " is not used; the conversion draws with BORDERDCODE and FILLDCODE.",
               LOG_INFORMATION);
    return true;
}

// GO: the active layer converted; $STATUS 1 when a polygon was.
bool VectorGo(const tagMACKEYWORD&, std::string_view)
{
    SetMacroStatus(0);
    if (!GetLayerTable())
        return true;
    Vectors();
    SetMacroStatus(ConvertCurrentLayerToVector() > 0 ? 1 : 0);
    return true;
}

// ---- NC2GERBER ----------------------------------------------------------------------------------

template <int tagNCGERBERLAYERS::*Field>
bool NcGerberLayer(const tagMACKEYWORD& k, std::string_view args)
{
    const int layer = DesignLayer(FirstMacroSetting(args));
    if (layer < 0)
        return Invalid(k);
    NcToGerberLayers().*Field = layer;
    return true;
}

// USELEGEND, CREATEDCODES, SLOTS2DRAWS: this build's conversion copies every NC item as it is
// (D-codes made as the copy needs them); the line is read and said to change nothing.
bool NcGerberOption(const tagMACKEYWORD& k, std::string_view args)
{
    const bool on = FirstMacroSetting(args).truth;
    AddLogLine(OpenerName() + ": " + k.keyword + (on ? " $$YES" : " $$NO") +
                   " is not used; the NC items are copied as NC to Gerber copies them.",
               LOG_INFORMATION);
    return true;
}

// GO: the source's NC items onto the target; $STATUS 0 and a log line when the layers do not
// allow it (the source no NC layer, the target an NC layer or the source itself).
bool NcGerberGo(const tagMACKEYWORD&, std::string_view)
{
    CLayerTable* design = GetLayerTable();
    const bool done = design && ConvertNCToGerber(*design);
    if (!done)
        AddLogLine(OpenerName() + ": nothing converted; FROMLAYER must name an NC layer and TOLAYER another layer "
                                  "that is not an NC layer.",
                   LOG_WARNING);
    SetMacroStatus(done ? 1 : 0);
    return true;
}

// ---- OPTIMIZENC ---------------------------------------------------------------------------------

tagNC_INFO& Ordering() { return GetDesignEnv().NcInfo; }

// LAYER n: the NC layer from 1; 0 or -1 every shown NC layer.
bool OrderLayer(const tagMACKEYWORD& k, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    int all = 1;
    if (Whole(s, -1, 0, all)) {
        Ordering().Layer = -1;
        return true;
    }
    const int layer = DesignLayer(s);
    if (layer < 0 || layer > SHRT_MAX)
        return Invalid(k);
    Ordering().Layer = static_cast<std::int16_t>(layer);
    return true;
}

// METHOD: "X", "Y", "W" (wander), "A" (advanced) or "None" (the recorder's words), or 0-3 (any
// other number orders by nothing).
bool OrderMethod(const tagMACKEYWORD& k, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    int method = kNcSortNone;
    if (s.isText) {
        switch (s.text.empty() ? '\0' : Upper(s.text[0])) {
        case 'X': method = kNcSortX; break;
        case 'Y': method = kNcSortY; break;
        case 'W': method = kNcSortWander; break;
        case 'A': method = kNcSortAdvanced; break;
        case 'N': method = kNcSortNone; break;
        default: return Invalid(k);
        }
    } else if (s.given && std::isfinite(s.number)) {
        const std::int64_t n = RoundMacroValue(s.number);
        method = n >= kNcSortX && n <= kNcSortAdvanced ? static_cast<int>(n) : kNcSortNone;
    } else {
        return Invalid(k);
    }
    Ordering().SortType = static_cast<std::int16_t>(method);
    return true;
}

// SORTTOOLSBY "Size" or "Number" (by the first letter), or 1 and 0.
bool OrderToolSort(const tagMACKEYWORD& k, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    int by = -1;
    if (s.isText) {
        const char c = s.text.empty() ? '\0' : Upper(s.text[0]);
        by = c == 'S' ? 1 : c == 'N' ? 0 : -1;
    } else if (!Whole(s, 0, 1, by)) {
        by = -1;
    }
    if (by < 0)
        return Invalid(k);
    Ordering().ToolSort = static_cast<std::int16_t>(by);
    return true;
}

// SWATH: the swath width of the ordering, inches, not below 0.
bool OrderSwath(const tagMACKEYWORD& k, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    int db = 0;
    if (!s.given || s.isText || !std::isfinite(s.number) || !ToDbUnitsChecked(s.number, false, 0, db) || db < 0)
        return Invalid(k);
    Ordering().SwathWidth = db;
    return true;
}

// GO: the layer of the settings, or every shown NC layer; $STATUS 1 when a shown layer was
// optimised. With the drill path shown the view is drawn again, as after the menu's command.
bool OrderGo(const tagMACKEYWORD&, std::string_view)
{
    SetMacroStatus(0);
    CLayerTable* design = GetLayerTable();
    if (!design)
        return true;
    AddTimedLogLine("Begin Optimize NC", LOG_INFORMATION);
    const int shown = OptimizeNCLayers(*design, Ordering());
    AddTimedLogLine("End Optimize NC", LOG_INFORMATION);
    if (shown > 0 && GetDesignEnv().DisplayNC.UpPathView)
        MacroShell().ChangeView(MacroViewAction::Redraw);
    SetMacroStatus(shown > 0 ? 1 : 0);
    return true;
}

}  // namespace

// Inside the namespace, so that the names above are found before any of the same name that
// another file of a batch brings in.
void RegisterAll()
{
    AddBlockBody(kRasterToVectorBlock, "LAYER", VectorLayer);
    AddBlockBody(kRasterToVectorBlock, "STARTDCODE", VectorStartDcode);
    AddBlockBody(kRasterToVectorBlock, "FILLPATTERN", VectorNumber<&tagAP_POUR::VectorPattern, 0, 3>);
    AddBlockBody(kRasterToVectorBlock, "BORDERDCODE", VectorNumber<&tagAP_POUR::BorderDcode, 0, INT_MAX>);
    AddBlockBody(kRasterToVectorBlock, "FILLDCODE", VectorNumber<&tagAP_POUR::FillDcode, 0, INT_MAX>);
    AddBlockBody(kRasterToVectorBlock, "FILLSTYLE", VectorNumber<&tagAP_POUR::FillStyle, 0, 1>);
    AddBlockBody(kRasterToVectorBlock, "HATCHLINE", VectorHatchLine);
    AddBlockBody(kRasterToVectorBlock, "OUTSET", VectorSwitch<&tagAP_POUR::Outset>);
    AddBlockBody(kRasterToVectorBlock, "DIFFCHECK", VectorSwitch<&tagAP_POUR::CheckDifferences>);
    AddBlockBody(kRasterToVectorBlock, "DIFFSIZE", VectorDiffSize);
    AddBlockBody(kRasterToVectorBlock, "GO", VectorGo);
    AddBlockBody(kNcToGerberBlock, "FROMLAYER", NcGerberLayer<&tagNCGERBERLAYERS::source>);
    AddBlockBody(kNcToGerberBlock, "TOLAYER", NcGerberLayer<&tagNCGERBERLAYERS::target>);
    AddBlockBody(kNcToGerberBlock, "USELEGEND", NcGerberOption);
    AddBlockBody(kNcToGerberBlock, "CREATEDCODES", NcGerberOption);
    AddBlockBody(kNcToGerberBlock, "SLOTS2DRAWS", NcGerberOption);
    AddBlockBody(kNcToGerberBlock, "GO", NcGerberGo);
    AddBlockBody(kOptimizeBlock, "LAYER", OrderLayer);
    AddBlockBody(kOptimizeBlock, "METHOD", OrderMethod);
    AddBlockBody(kOptimizeBlock, "SORTTOOLSBY", OrderToolSort);
    AddBlockBody(kOptimizeBlock, "SWATH", OrderSwath);
    AddBlockBody(kOptimizeBlock, "GO", OrderGo);
}

}  // namespace layerconversions

void RegisterLayerConversionBodies() { layerconversions::RegisterAll(); }
