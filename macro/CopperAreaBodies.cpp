// COPPERAREA layer[, drill layer]: one layer measured without the dialog; $STATUS the area in
// square inches, or square centimetres when the design's units are metric.
#include <climits>
#include <cmath>
#include <string>
#include <string_view>

#include "appsvc/Env.h"
#include "fab/CopperArea.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"

namespace copperarea {
namespace {

// Wider than the two values COPPERAREA takes, so that surplus values are counted and reach the
// "Only the layer number" message.
constexpr int kCopperArgSlots = 25;

// The 0-based layer of a 1-based macro number, or -1.
int CopperMacroLayer(const CLayerTable& table, double number)
{
    // A NaN or infinity becomes 0 and fails the n < 1 test. The rounded value stays a double so
    // that it can be held against INT_MAX before it is narrowed: 3 gives index 2, 0 gives -1.
    const double n = std::isfinite(number) ? static_cast<double>(RoundMacroValue(number)) : 0;
    if (n < 1 || n > INT_MAX || !table.IsValidLayer(static_cast<int>(n) - 1, false))
        return -1;
    return static_cast<int>(n) - 1;
}

bool CopperAreaBody(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(kCopperArgSlots, {kArgNumber});
    const int n = ParseMacroArguments(list, args);
    if (n < 1)
        MacroError(kMacroSyntax, "The layer number is missing");
    if (n > 2)
        MacroError(kMacroSyntax, "Only the layer number and optionally the drill layer number may be provided");
    CLayerTable* table = GetLayerTable();
    // A missing layer table also gives -1 and ends at the error below, so table is not null from
    // there on.
    const int layer = table ? CopperMacroLayer(*table, list.params[0].number) : -1;
    if (layer < 0)
        MacroError(kMacroSyntax, "Invalid layer number");
    // A reference into the design's environment: the drill choice stays set after the line, and a
    // line without a drill layer leaves NcLayer as it was.
    tagCOPPERAREA& settings = GetDesignEnv().CopperArea;
    if (n > 1) {
        const int drill = CopperMacroLayer(*table, list.params[1].number);
        if (drill < 0)
            MacroError(kMacroSyntax, "Invalid drill layer number");
        if (!table->GetLayer(drill)->IsNCLayer())
            MacroError(kMacroSyntax, "Drill layer provided is not an NC layer");
        settings.NcLayer = drill;
    }
    settings.UseDrill = 1;
    SetMacroStatus(0);
    const tagCOPPERAREARESULT r = RunCopperArea(*table, layer, nullptr, GetDesignEnv().DesignName);
    if (r.anyArea) {
        const bool metric = GetDesignEnv().ViewMetric != 0;
        // 6.4516 is 2.54 x 2.54, so 2 square inches give 12.9032.
        SetMacroStatus(metric ? r.lastArea * 6.4516 : r.lastArea);
    }
    return true;
}

}  // namespace
}  // namespace copperarea

void RegisterCopperAreaBodies() { AddMacroBody("COPPERAREA", copperarea::CopperAreaBody); }
