/*
 * Exposes the HP-GL and PostScript plots as format writers that share one implementation, told
 * apart by a flag. Write passes to WritePlotFiles, which picks the design's settings for that kind
 * and makes either a single file or one per layer.
 */
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "io/FormatOptions.h"
#include "io/FormatWriter.h"
#include "io/export/plot/HpglPlot.h"
#include "io/export/plot/PsPlot.h"

bool WritePlotFiles(const CLayerTable& design, bool postScript, const WriteRequest& request)
{
    tagPLOT& settings = GetDesignEnv().Plots[postScript ? kPlotPostScript : kPlotHpgl];
    // Options of another type, or none, give a null pointer here, and the request is then plotted
    // as a single file.
    if (const CPlotWriteOptions* own = FormatOptionsAs<CPlotWriteOptions>(request.options); own && own->eachLayer) {
        // The no-base marker becomes an empty base, which makes PlotLayersToFiles name each file
        // after its layer's own file.
        const std::string base = request.path == CPlotWriteOptions::kNoBase ? std::string() : request.path;
        // The count goes back to the caller through the options. One written file is enough for
        // success, even if other layers failed.
        own->files = PlotLayersToFiles(design, postScript ? 2 : 1, base);
        return own->files > 0;
    }
    return postScript ? PsPlotFile(design, settings, request.path) : HpglPlotFile(design, settings, request.path);
}

namespace {

// The plot files of one kind with the design's plot settings of that kind.
class CPlotFormatWriter final : public IFormatWriter {
public:
    explicit CPlotFormatWriter(bool postScript) : m_postScript(postScript) {}
    std::string_view Name() const override { return m_postScript ? "PostScript" : "HPGL"; }
    std::vector<std::string> Extensions() const override
    {
        const tagDESIGNENV& env = GetDesignEnv();
        return SplitExtensionList(
            env.Extensions.Lists[static_cast<std::size_t>(m_postScript ? kExtPostScript : kExtHpgl)]);
    }
    bool Write(const CLayerTable& design, const WriteRequest& request) override
    {
        return WritePlotFiles(design, m_postScript, request);
    }

private:
    bool m_postScript;
};

}  // namespace

std::unique_ptr<IFormatWriter> MakeHpglPlotFormatWriter() { return std::make_unique<CPlotFormatWriter>(false); }

std::unique_ptr<IFormatWriter> MakePostScriptFormatWriter() { return std::make_unique<CPlotFormatWriter>(true); }
