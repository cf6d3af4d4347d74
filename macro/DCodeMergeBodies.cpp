// COMBINEDCODES [tolerance]: the later of equal user apertures give way to the earliest one; the
// tolerance in inches (0 when not given). $STATUS the number of D-codes combined.
#include <string_view>

#include "appsvc/Units.h"
#include "layers/CombineDCodes.h"
#include "layers/LayerTable.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"

namespace dcodemerge {
namespace {

bool CombineDCodesBody(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(25, {kArgNumber});
    const int n = ParseMacroArguments(list, args);
    if (n > 1)
        MacroError(kMacroSyntax, "COMBINEDCODES takes one tolerance");
    int tolerance = 0;
    if (n == 1 && (!ToDbUnitsChecked(list.params[0].number, false, 0, tolerance) || tolerance < 0))
        MacroError(kMacroSyntax, "COMBINEDCODES: invalid tolerance");
    CLayerTable* table = GetLayerTable();
    SetMacroStatus(table ? CombineDCodes(*table, tolerance) : 0);
    return true;
}

}  // namespace
}  // namespace dcodemerge

void RegisterDCodeMergeBodies() { AddMacroBody("COMBINEDCODES", dcodemerge::CombineDCodesBody); }
