// The EXPORTDPF block: OUTFILE names the file (as written) and the layer, GO writes that layer
// (and the rest of its composite group) into the file as BARCO DPF through the shell.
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

namespace dpfexport {
namespace {

constexpr int kExportDpfBlock = 0xB01A;

struct tagMACDPFEXPORT {
    std::string file;
    int layer = -1;  // 0-based; -1: the active layer when GO comes
};

tagMACDPFEXPORT& Record()
{
    static CSessionValue<tagMACDPFEXPORT> record(SessionTier::Commands, "macro.exportDpf");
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
    const tagMACDPFEXPORT& r = Record();
    if (r.file.empty())
        MacroError(kMacroSyntax, "Output file not specified, use\n\tOUTFILE \"<file>\", <layer>");
    const int layer = r.layer >= 0 ? r.layer : GetDesignEnv().ActiveLayer;
    const CLayerTable* table = GetLayerTable();
    const bool valid = table && table->IsValidLayer(layer, false);
    SetMacroStatus(valid && MacroShell().ExportDpfLayer(r.file, layer) ? 1 : 0);
    return true;
}

}  // namespace
}  // namespace dpfexport

void RegisterDpfExportBodies()
{
    AddBlockBody(dpfexport::kExportDpfBlock, "OUTFILE", dpfexport::OutFile);
    AddBlockBody(dpfexport::kExportDpfBlock, "GO", dpfexport::Go);
}
