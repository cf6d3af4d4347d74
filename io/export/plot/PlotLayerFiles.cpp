/*
 * Plots each visible, non-empty layer of a design into a file of its own and returns how many were
 * written. The name comes from a common base plus the layer number, or from the layer's own file
 * when there is no base. An existing target is put to the user before it is replaced.
 */
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "io/export/plot/HpglPlot.h"
#include "io/export/plot/PsPlot.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "platform/Paths.h"

int PlotLayersToFiles(const CLayerTable& design, int format, const std::string& outFile)
{
    tagDESIGNENV& env = GetDesignEnv();
    const bool postScript = format == 2;
    tagPLOT& settings = env.Plots[postScript ? kPlotPostScript : kPlotHpgl];
    const std::string extensions = env.Extensions.Lists[static_cast<size_t>(postScript ? kExtPostScript : kExtHpgl)];
    const std::string defaultExtension = FirstListItem(extensions);
    const std::string filter = postScript ? FileFilters().PostScript : FileFilters().Hpgl;
    std::string base = outFile;
    {
        // Any extension is dropped because the layer number takes its place: "out/board.plt"
        // becomes "out/board".
        const std::filesystem::path p(base);
        if (p.has_extension())
            base = (p.parent_path() / p.stem()).string();
    }
    int written = 0;
    for (int n = 0; n < design.GetCount(); ++n) {
        const CLayer* layer = design.GetLayer(n);
        if (!layer || !layer->Visibility || layer->IsEmpty(true))
            continue;
        std::string name;
        if (!base.empty()) {
            char number[16];
            // The number follows the place in the layer table, so skipped layers leave gaps. Index
            // 4 with base "out/board" gives "out/board.005".
            std::snprintf(number, sizeof number, "%03d", n + 1);
            name = base + "." + number;
        } else {
            const std::string stem = std::filesystem::path(ToDiskPath(layer->File)).stem().string();
            name = (stem.empty() ? "Layer" + std::to_string(n + 1) : stem) + "." + defaultExtension;
        }
        std::error_code ec;
        if (std::filesystem::exists(ToDiskPath(name), ec)) {
            const std::optional<std::string> chosen = ConfirmReplaceFile(name, filter, extensions);
            // Declining one file ends the whole run, not just this layer. Files already written
            // stay and are counted.
            if (!chosen)
                break;
            name = *chosen;
        }
        // The layer alone goes into its file, whatever else is shown.
        const bool ok = postScript ? PsPlotFile(design, settings, name, n) : HpglPlotFile(design, settings, name, n);
        // A failed plot is left out of the count, but the loop goes on with the next layer.
        written += ok ? 1 : 0;
    }
    return written;
}

int PlotEachLayerToFile(const CLayerTable& design, int format)
{
    const bool postScript = format == 2;
    return PlotLayersToFiles(design, format, GetDesignEnv().Plots[postScript ? kPlotPostScript : kPlotHpgl].OutFile);
}
