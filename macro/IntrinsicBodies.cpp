// CUSTOMSTOINTRINSICS [tolerance [layer [used only]]]: custom D-codes made into the standard
// apertures they draw. A tolerance given (percent) is saved as the setting; the layer is 1-based.
// $STATUS the number of D-codes replaced.
// CONSOLIDATECUSTOMS [tolerance [, angle tolerance]]: equal customs merged and tilted ones made
// upright; the tolerance in inches (0.1 mil when not given), the angle in degrees (1). $STATUS 1.
#include <cmath>
#include <string_view>

#include "apertures/IntrinsicMatcher.h"
#include "appsvc/Units.h"
#include "fab/CustomConsolidate.h"
#include "layers/LayerTable.h"
#include "layers/NavigatorUpdates.h"
#include "layers/ConvertCustoms.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"
#include "macro/MacroShell.h"

namespace intrinsics {
namespace {

bool CustomsToIntrinsicsBody(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(25, {kArgNumber});
    const int n = ParseMacroArguments(list, args);
    if (n > 3)
        MacroError(kMacroSyntax, "CUSTOMSTOINTRINSICS takes a tolerance, a layer and a used-only flag");
    double tolerance = CIntrinsicMatcher::GetIntrinsicTolerance(false);
    int layer = -1;
    bool usedOnly = false;
    if (n >= 1) {
        tolerance = list.params[0].number;
        if (!std::isfinite(tolerance) || tolerance <= 0.0)
            MacroError(kMacroSyntax, "CUSTOMSTOINTRINSICS: invalid tolerance");
        SaveIntrinsicTolerance(tolerance);
    }
    if (n >= 2) {
        const double l = list.params[1].number;
        layer = std::isfinite(l) && l >= 1.0 && l < 1.0e6 ? static_cast<int>(std::lround(l)) - 1 : -1;
    }
    if (n >= 3)
        usedOnly = !IsMacroZero(list.params[2].number);
    SetMacroStatus(ConvertCustomDCodes(tolerance, layer, usedOnly));
    return true;
}

bool ConsolidateCustomsBody(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(25, {kArgNumber});
    const int n = ParseMacroArguments(list, args);
    if (n > 2)
        MacroError(kMacroSyntax, "CONSOLIDATECUSTOMS takes a tolerance and an angle tolerance");
    int tolerance = kConsolidateTolerance;
    double angle = kConsolidateAngleTolerance;
    if (n >= 1) {
        const double inches = list.params[0].number;
        // Up to an inch: a larger tolerance would make every shape equal.
        if (!std::isfinite(inches) || inches < 0.0 || inches > 1.0)
            MacroError(kMacroSyntax, "CONSOLIDATECUSTOMS: invalid tolerance");
        tolerance = static_cast<int>(std::lround(inches * kDbUnitsPerInch));
    }
    if (n >= 2) {
        angle = list.params[1].number;
        if (!std::isfinite(angle) || angle < 0.0 || angle > 45.0)
            MacroError(kMacroSyntax, "CONSOLIDATECUSTOMS: invalid angle tolerance");
    }
    CLayerTable* design = GetLayerTable();
    SetMacroStatus(design && ConsolidateCustoms(*design, tolerance, angle) ? 1 : 0);
    UpdateNavigatorApertures();
    UpdateNavigatorCustomApertures();
    MacroShell().ChangeView(MacroViewAction::Redraw);
    return true;
}

}  // namespace
}  // namespace intrinsics

void RegisterIntrinsicBodies()
{
    AddMacroBody("CUSTOMSTOINTRINSICS", intrinsics::CustomsToIntrinsicsBody);
    AddMacroBody("CONSOLIDATECUSTOMS", intrinsics::ConsolidateCustomsBody);
}
