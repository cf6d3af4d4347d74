// The FIXSS block (PADLAYER, SILKLAYER, SPACING, WINDOWMODE into the design's silkscreen fix
// settings; GO repairs, over the GO window in window mode) and FILLCLOSEDPOLYLINES.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "fab/FillClosedPolylines.h"
#include "fab/silkscreen/FixSilkScreen.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "macro/DrcRecord.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"

namespace cleanupbodies {
namespace {

// Joins the four parameter lines and GO to the block that FIXSS opens.
constexpr int kFixSsBlock = 0xB058;

// A 1-based layer number as a 0-based index, -1 for anything that is no layer number (GO
// refuses it with the dialog's text).
std::int16_t FixSsLayerSetting(std::string_view args)
{
    const std::int64_t n = RoundMacroValue(FirstMacroSetting(args, 1).number);
    // The bounds are tested at 64 bits before narrowing. Number 1 becomes index 0 and 32767
    // becomes 32766, which still fits the 16-bit field.
    return n < 1 || n > 32767 ? static_cast<std::int16_t>(-1) : static_cast<std::int16_t>(n - 1);
}

// The opener resets nothing: a block that leaves out a line runs with the value already in the
// design's settings.
bool FixSsOpen(const tagMACKEYWORD&, std::string_view) { return true; }

bool FixSsPadLayer(const tagMACKEYWORD&, std::string_view args)
{
    GetDesignEnv().SilkscreenFix.PadLayer = FixSsLayerSetting(args);
    return true;
}

bool FixSsSilkLayer(const tagMACKEYWORD&, std::string_view args)
{
    GetDesignEnv().SilkscreenFix.SilkLayer = FixSsLayerSetting(args);
    return true;
}

bool FixSsSpacing(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(1, {kVarReal | kVarInteger | kArgExpression | kArgMustExist});
    if (ParseMacroArguments(list, args) < 1)
        MacroError(kMacroSyntax);
    const tagMACPARAM& p = list.params[0];
    // An integer is already in database units and is clamped to the int range instead of being
    // refused; a real goes through the unit conversion.
    int spacing = (p.kind & 7) == kVarInteger
        ? static_cast<int>(std::clamp<std::int64_t>(RoundMacroValue(p.number), INT_MIN, INT_MAX))
        : ToDbUnits(p.number, false, 0);
    // A negative spacing is stored as 0.
    GetDesignEnv().SilkscreenFix.Spacing = std::max(spacing, 0);
    return true;
}

bool FixSsWindowMode(const tagMACKEYWORD&, std::string_view args)
{
    int& window = GetDesignEnv().SilkscreenFix.Window;
    // Only bit 0 is the window mode, so the other bits must survive: 6 switched on becomes 7, and
    // 7 switched off becomes 6.
    window = FirstMacroSetting(args).truth ? (window | 0x1) : (window & ~0x1);
    return true;
}

bool FixSsGo(const tagMACKEYWORD&, std::string_view args)
{
    // Set first, so that leaving early without a design reports 0.
    SetMacroStatus(0);
    CLayerTable* table = GetLayerTable();
    if (!table)
        return true;
    const tagSSFIX& settings = GetDesignEnv().SilkscreenFix;
    const bool windowMode = (settings.Window & 0x1) != 0;
    const TRct<int> window = GetMacroWindowArgument(windowMode, args, "Fix SS");
    // The window is passed on only in window mode; a null pointer means that no window limits the
    // repair.
    const tagFIXSSRUN run = FixSilkScreen(*table, settings, windowMode ? &window : nullptr);
    SetMacroStatus(run.ran ? 1 : 0);
    return true;
}

// The arguments are the layer, then up to four switches: outset, close, nested polygons and nested
// items. Layer 0 stands for all the layers that qualify.
bool FillClosedPolylinesBody(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(25, {kArgNumber});
    const int n = ParseMacroArguments(list, args);
    CLayerTable* table = GetLayerTable();
    if (n < 1 || !table)
        MacroError(kMacroSyntax, "FILLCLOSEDPOLYLINES: Invalid layer specified");
    const double first = list.params[0].number;
    // A non-finite number becomes -1, so the range test below refuses it.
    const std::int64_t layer = std::isfinite(first) ? RoundMacroValue(first) : -1;
    // With three layers in the table, 0 to 3 pass the range test, and 1 to 3 must also be valid at
    // indexes 0 to 2.
    if (layer < 0 || layer > table->GetCount() || (layer > 0 && !table->IsValidLayer(static_cast<int>(layer - 1), false)))
        MacroError(kMacroSyntax, "FILLCLOSEDPOLYLINES: Invalid layer specified");
    std::vector<int> layers;
    if (layer == 0) {
        // Layer 0 skips NC layers and empty ones; a layer named by its number is not put through
        // this filter.
        for (int k = 0; k < table->GetCount(); ++k)
            if (const CLayer* l = table->GetLayer(k); l && !l->IsNCLayer() && !l->IsEmpty(true))
                layers.push_back(k);
        // Having nothing to fill is reported as status 0, not as an error.
        if (layers.empty()) {
            SetMacroStatus(0);
            return true;
        }
    } else {
        layers.push_back(static_cast<int>(layer - 1));
    }
    // The macro's own start values (outset off, the rest on), for this run only: the dialog's
    // options are given back afterwards.
    bool values[4] = {false, true, true, true};
    // Argument i sets values[i - 1], and switches left out keep their start value. For "3, 1, 0"
    // outset turns on, close turns off and both nested switches stay on.
    for (int i = 1; i < n && i <= 4; ++i)
        values[i - 1] = std::fabs(list.params[static_cast<size_t>(i)].number) >= 1e-12;
    tagFILLCLOSEDPOLYLINES& o = FillClosedPolylinesOptions();
    // This has to be a copy, because o refers to the live options that are overwritten below.
    const tagFILLCLOSEDPOLYLINES kept = o;
    // The destructor puts the options back on return and also when an exception unwinds the
    // function. It must be set up before the first option is changed.
    struct Restore {
        tagFILLCLOSEDPOLYLINES& options;
        const tagFILLCLOSEDPOLYLINES& kept;
        ~Restore() { options = kept; }
    } restore{o, kept};
    o.outset = values[0];
    o.close = values[1];
    o.consolidate = false;
    o.nestedPolys = values[2];
    // Nested items count only together with nested polygons: with the fourth argument 0, the fifth
    // has no effect.
    o.nestedItems = values[2] && values[3];
    FillClosedPolylines(*table, layers);
    SetMacroStatus(1);
    return true;
}

}  // namespace
}  // namespace cleanupbodies

void RegisterCleanupBodies()
{
    using namespace cleanupbodies;
    AddMacroBody("FIXSS", FixSsOpen);
    AddBlockBody(kFixSsBlock, "PADLAYER", FixSsPadLayer);
    AddBlockBody(kFixSsBlock, "SILKLAYER", FixSsSilkLayer);
    AddBlockBody(kFixSsBlock, "SPACING", FixSsSpacing);
    AddBlockBody(kFixSsBlock, "WINDOWMODE", FixSsWindowMode);
    AddBlockBody(kFixSsBlock, "GO", FixSsGo);
    AddMacroBody("FILLCLOSEDPOLYLINES", FillClosedPolylinesBody);
}
