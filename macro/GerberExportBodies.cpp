// The EXPORTGERBER block: OUTFILE names the file (as written) and the layer, GO writes that layer
// into the file through the shell's Gerber writer with the environment's Gerber export format.
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>

#include "appsvc/Env.h"
#include "core/Session.h"
#include "layers/LayerTable.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"
#include "macro/MacroShell.h"

namespace gerberexport {
namespace {

constexpr int kExportGerberBlock = 0xB019;

struct tagMACGERBEREXPORT {
    std::string file;
    int layer = -1;  // 0-based; -1: the active layer when GO comes
};

tagMACGERBEREXPORT& Record()
{
    static CSessionValue<tagMACGERBEREXPORT> record(SessionTier::Commands, "macro.exportGerber");
    return *record;
}

// OUTFILE "<file>"[, <layer>]: the layer from 1; without one the active layer.
bool OutFile(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(25, {kArgText, kArgNumber});
    const int n = ParseMacroArguments(list, args);
    if (n < 1 || n > 2 || list.params[0].value.empty())
        MacroError(kMacroSyntax, "Invalid OUTFILE parameter");
    int layer = -1;
    if (n >= 2) {
        const std::int64_t number = RoundMacroValue(list.params[1].number);
        const CLayerTable* table = GetLayerTable();
        if (!table || number < 1 || number > INT_MAX || !table->IsValidLayer(static_cast<int>(number - 1), false))
            MacroError(kMacroSyntax, "Invalid layer specified.");
        layer = static_cast<int>(number - 1);
    }
    Record().file = list.params[0].value;
    Record().layer = layer;
    return true;
}

bool Go(const tagMACKEYWORD&, std::string_view)
{
    const tagMACGERBEREXPORT& r = Record();
    if (r.file.empty())
        MacroError(kMacroSyntax, "Output file not specified, use\n\tOUTFILE \"<file>\", <layer>");
    const int layer = r.layer >= 0 ? r.layer : GetDesignEnv().ActiveLayer;
    const CLayerTable* table = GetLayerTable();
    const bool valid = table && table->IsValidLayer(layer, false);
    SetMacroStatus(valid && MacroShell().ExportGerberLayer(r.file, layer) ? 1 : 0);
    return true;
}

}  // namespace
}  // namespace gerberexport

void RegisterGerberExportBodies()
{
    AddBlockBody(gerberexport::kExportGerberBlock, "OUTFILE", gerberexport::OutFile);
    AddBlockBody(gerberexport::kExportGerberBlock, "GO", gerberexport::Go);
}
