// The EXPORTGERBER and EXPORTDPF blocks: OUTFILE names the file (as written) and the layer, GO
// writes that layer into the file through the shell: as Gerber with the environment's Gerber
// export format, or as BARCO DPF (with the rest of its composite group).
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "appsvc/Env.h"
#include "core/Session.h"
#include "layers/LayerTable.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"
#include "macro/MacroShell.h"

namespace layerexport {
namespace {

constexpr int kExportGerberBlock = 0xB019;
constexpr int kExportDpfBlock = 0xB01A;

enum class Format { Gerber, Dpf };

struct tagMACLAYEREXPORT {
    std::string file;
    int layer = -1;  // 0-based; -1: the active layer when GO comes
};

template <Format F>
tagMACLAYEREXPORT& Record()
{
    static CSessionValue<tagMACLAYEREXPORT> record(SessionTier::Commands,
                                                   F == Format::Gerber ? "macro.exportGerber" : "macro.exportDpf");
    return *record;
}

// OUTFILE "<file>"[, <layer>]: the layer from 1; without one, or 0 (as the recorder writes the
// active layer), the active layer.
template <Format F>
bool OutFile(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(25, {kArgText, kArgNumber});
    const int n = ParseMacroArguments(list, args);
    if (n < 1 || n > 2 || list.params[0].value.empty())
        MacroError(kMacroSyntax, "Invalid OUTFILE parameter");
    int layer = -1;
    if (n >= 2 && RoundMacroValue(list.params[1].number) != 0) {
        const std::int64_t number = RoundMacroValue(list.params[1].number);
        const CLayerTable* table = GetLayerTable();
        if (!table || number < 1 || number > INT_MAX || !table->IsValidLayer(static_cast<int>(number - 1), false))
            MacroError(kMacroSyntax, "Invalid layer specified.");
        layer = static_cast<int>(number - 1);
    }
    Record<F>().file = list.params[0].value;
    Record<F>().layer = layer;
    return true;
}

template <Format F>
bool Go(const tagMACKEYWORD&, std::string_view)
{
    const tagMACLAYEREXPORT& r = Record<F>();
    if (r.file.empty())
        MacroError(kMacroSyntax, "Output file not specified, use\n\tOUTFILE \"<file>\", <layer>");
    // The shell refuses a layer that is not there (no design, no active layer), as a failed export.
    const int layer = r.layer >= 0 ? r.layer : GetDesignEnv().ActiveLayer;
    const bool written = F == Format::Gerber ? MacroShell().ExportGerberLayer(r.file, layer)
                                             : MacroShell().ExportDpfLayer(r.file, layer);
    SetMacroStatus(written ? 1 : 0);
    return true;
}

}  // namespace
}  // namespace layerexport

std::pair<std::string, int> MacroLayerExportTarget(bool dpf)
{
    using layerexport::Format;
    const layerexport::tagMACLAYEREXPORT& r =
        dpf ? layerexport::Record<Format::Dpf>() : layerexport::Record<Format::Gerber>();
    return {r.file, r.layer};
}

void RegisterGerberExportBodies()
{
    using layerexport::Format;
    AddBlockBody(layerexport::kExportGerberBlock, "OUTFILE", layerexport::OutFile<Format::Gerber>);
    AddBlockBody(layerexport::kExportGerberBlock, "GO", layerexport::Go<Format::Gerber>);
}

void RegisterDpfExportBodies()
{
    using layerexport::Format;
    AddBlockBody(layerexport::kExportDpfBlock, "OUTFILE", layerexport::OutFile<Format::Dpf>);
    AddBlockBody(layerexport::kExportDpfBlock, "GO", layerexport::Go<Format::Dpf>);
}
