// The PADREMOVAL block: LAYER, DCODE, WINDOWMODE, TOLERANCE and DRILLEDPADSONLY into the design's
// pad removal settings, THRUHOLELAYER into the netlist's through-hole layer (one setting for both),
// TYPE chooses the removal ("Isolated" or "Stacked"); GO runs it, over the GO window in window
// mode. The opener clears the layer and D-code lists (every layer, every D-code): a block's lists
// are its own, not the dialog's last ones.
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "appsvc/Env.h"
#include "appsvc/StandardCatch.h"
#include "appsvc/Units.h"
#include "core/AsciiText.h"
#include "core/Session.h"
#include "layers/LayerTable.h"
#include "macro/DrcRecord.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"
#include "stencil/pads/IsolatedPads.h"
#include "stencil/pads/StackedPads.h"

namespace padremovalbodies {
namespace {

constexpr int kPadRemovalBlock = 0xB059;

enum class PadRemovalKind { None, Isolated, Stacked };

tagPADREMV& Settings() { return GetDesignEnv().PadRemoval; }

// The removal TYPE installed; a block without TYPE runs nothing.
PadRemovalKind& InstalledKind()
{
    static CSessionValue<PadRemovalKind> kind(SessionTier::Commands, "macro.padRemovalType", PadRemovalKind::None);
    return *kind;
}

bool Open(const tagMACKEYWORD&, std::string_view)
{
    Settings().Filter.Layers.clear();
    Settings().Filter.SelectAll();
    return true;
}

// A text is a layer range ("1, 3", "2:4", "All"); a number a layer from 1; 0 every layer.
bool Layer(const tagMACKEYWORD&, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args, 1);
    const CLayerTable* table = GetLayerTable();
    if (!s.given || !table)
        MacroError(kMacroSyntax, "Invalid layer specified.");
    if (s.isText) {
        if (!Settings().Filter.SetLayersFromText(s.text, table->GetCount()))
            MacroError(kMacroSyntax, "Invalid layer specified.");
        return true;
    }
    const std::int64_t n = std::isfinite(s.number) ? RoundMacroValue(s.number) : -1;
    if (n < 0 || n > table->GetCount() || (n > 0 && !table->IsValidLayer(static_cast<int>(n - 1), false)))
        MacroError(kMacroSyntax, "Invalid layer specified.");
    Settings().Filter.Layers.clear();
    if (n > 0)
        Settings().Filter.Layers.push_back(static_cast<int>(n - 1));
    return true;
}

bool Dcode(const tagMACKEYWORD&, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args, 1);
    if (!s.given || !Settings().Filter.SetDcodesFromText(s.text))
        MacroError(kMacroSyntax, "DCODE: Invalid D-code specified");
    return true;
}

bool WindowMode(const tagMACKEYWORD&, std::string_view args)
{
    int& window = Settings().Window;
    window = FirstMacroSetting(args).truth ? (window | 0x1) : (window & ~0x1);
    return true;
}

bool DrilledPadsOnly(const tagMACKEYWORD&, std::string_view args)
{
    Settings().DrilledOnly = FirstMacroSetting(args).truth;
    return true;
}

// The stacked-pad tolerance in inches: not below 0 and within the database's range.
bool Tolerance(const tagMACKEYWORD&, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args, 1);
    constexpr double kMaxInches = INT_MAX / 2540000.0;
    if (!s.given || s.isText || !std::isfinite(s.number))
        MacroError(kMacroSyntax);
    if (s.number < 0 || s.number > kMaxInches)
        MacroError(kMacroSyntax, "TOLERANCE: Value out of range");
    Settings().Tolerance = ToDbUnits(s.number, false, 0);
    return true;
}

bool Type(const tagMACKEYWORD&, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args, 1);
    if (s.isText && SameNoCase(s.text, "Isolated"))
        InstalledKind() = PadRemovalKind::Isolated;
    else if (s.isText && SameNoCase(s.text, "Stacked"))
        InstalledKind() = PadRemovalKind::Stacked;
    else
        MacroError(kMacroSyntax, "PADREMOVAL: Invalid 'TYPE' value");
    return true;
}

bool Go(const tagMACKEYWORD&, std::string_view args)
{
    SetMacroStatus(0);
    CLayerTable* table = GetLayerTable();
    const PadRemovalKind kind = InstalledKind();
    if (!table || kind == PadRemovalKind::None)
        return true;
    const tagPADREMV& settings = Settings();
    const bool windowMode = (settings.Window & 0x1) != 0;
    const TRct<int> window = GetMacroWindowArgument(windowMode, args, "Pad Removal");
    const TRct<int>* scope = windowMode ? &window : nullptr;
    // A failing removal (a drill layer without its tool table) is the command's own failure: it is
    // reported as the command reports it, $STATUS stays 0 and the macro goes on.
    int removed = -1;
    const bool isolated = kind == PadRemovalKind::Isolated;
    RunWithStandardCatch(isolated ? "Isolated Pad Removal" : "Stacked Pad Removal", [&] {
        if (isolated) {
            const tagISOLATEDRUN run =
                IsolatedPadRemoval(*table, settings, GetDesignEnv().Netlists[0].DrillLayer, scope);
            removed = run.layers < 0 ? -1 : run.removed;
        } else {
            removed = StackedPadRemoval(*table, settings, scope, false).removed;
        }
    });
    if (removed < 0)
        return true;
    if (removed > 0)
        GetDesignEnv().Modified = 1;
    SetMacroStatus(1);
    return true;
}

}  // namespace
}  // namespace padremovalbodies

void RegisterPadRemovalBodies()
{
    using namespace padremovalbodies;
    AddMacroBody("PADREMOVAL", padremovalbodies::Open);
    AddBlockBody(kPadRemovalBlock, "LAYER", padremovalbodies::Layer);
    AddBlockBody(kPadRemovalBlock, "DCODE", padremovalbodies::Dcode);
    AddBlockBody(kPadRemovalBlock, "WINDOWMODE", padremovalbodies::WindowMode);
    AddBlockBody(kPadRemovalBlock, "DRILLEDPADSONLY", DrilledPadsOnly);
    AddBlockBody(kPadRemovalBlock, "TOLERANCE", padremovalbodies::Tolerance);
    AddBlockBody(kPadRemovalBlock, "THRUHOLELAYER", MacroNetlistThruHoleLayer);
    AddBlockBody(kPadRemovalBlock, "TYPE", padremovalbodies::Type);
    AddBlockBody(kPadRemovalBlock, "GO", padremovalbodies::Go);
}
