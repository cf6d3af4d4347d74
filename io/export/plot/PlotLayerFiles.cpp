#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "io/export/plot/HpglPlot.h"
#include "io/export/plot/PsPlot.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "platform/Paths.h"

int PlotEachLayerToFile(CLayerTable& design, int format)
{
    tagDESIGNENV& env = GetDesignEnv();
    const bool postScript = format == 2;
    tagPLOT& settings = env.Plots[postScript ? kPlotPostScript : kPlotHpgl];
    const std::string extensions = env.Extensions.Lists[static_cast<size_t>(postScript ? kExtPostScript : kExtHpgl)];
    const std::string defaultExtension = FirstListItem(extensions);
    const std::string filter = postScript ? FileFilters().PostScript : FileFilters().Hpgl;
    std::string base = settings.OutFile;
    {
        const std::filesystem::path p(base);
        if (p.has_extension())
            base = (p.parent_path() / p.stem()).string();
    }
    std::vector<int> shown(static_cast<size_t>(design.GetCount()), 0);
    for (int n = 0; n < design.GetCount(); ++n)
        if (CLayer* layer = design.GetLayer(n)) {
            shown[static_cast<size_t>(n)] = layer->Visibility;
            layer->Visibility = 0;
        }
    const std::string outFile = settings.OutFile;
    int written = 0;
    for (int n = 0; n < design.GetCount(); ++n) {
        CLayer* layer = design.GetLayer(n);
        if (!layer || !shown[static_cast<size_t>(n)] || layer->IsEmpty(true))
            continue;
        std::string name;
        if (!base.empty()) {
            char number[16];
            std::snprintf(number, sizeof number, "%03d", n + 1);
            name = base + "." + number;
        } else {
            const std::string stem = std::filesystem::path(ToDiskPath(layer->File)).stem().string();
            name = (stem.empty() ? "Layer" + std::to_string(n + 1) : stem) + "." + defaultExtension;
        }
        std::error_code ec;
        if (std::filesystem::exists(ToDiskPath(name), ec)) {
            const std::optional<std::string> chosen = ConfirmReplaceFile(name, filter, extensions);
            if (!chosen)
                break;
            name = *chosen;
        }
        layer->Visibility = 1;
        settings.OutFile = name;
        const bool ok = postScript ? PlotPostScript(design, settings) : HpglPlot(design, settings);
        settings.OutFile = outFile;
        layer->Visibility = 0;
        written += ok ? 1 : 0;
    }
    for (int n = 0; n < design.GetCount(); ++n)
        if (CLayer* layer = design.GetLayer(n))
            layer->Visibility = shown[static_cast<size_t>(n)];
    return written;
}
