// The Gerber writer as the format registry sees it: one layer (with the later sublayers of its
// composite) to one file, in the environment's Gerber export format.
#include <memory>
#include <set>
#include <string>

#include "appsvc/LogList.h"
#include "io/FormatWriter.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/GerberExport.h"
#include "io/gerber/GerberReader.h"
#include "io/gerber/GerberWriter.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"

namespace {

class CGerberFormatWriter final : public IFormatWriter {
public:
    std::string_view Name() const override { return "Gerber"; }
    std::vector<std::string> Extensions() const override { return {"gbr", "ger", "pho", "art"}; }
    bool Write(const CLayerTable& design, const WriteRequest& request) override;
};

// The export window's run: the request's layers (and no others) written into the folder under
// their export names, as Export Gerber writes them.
bool WriteWindowRun(const CLayerTable& table, const WriteRequest& request, const CGerberExportRequest& own)
{
    std::set<int> layers(request.layers.begin(), request.layers.end());
    tagFILEFORMAT& format = own.format ? *own.format : EnvFormats().Output(kFormatKindGerber);
    const bool written = ExportGerberLayers(table, format, own.folder.empty() ? request.path : own.folder, layers);
    for (int n : std::set<int>(request.layers.begin(), request.layers.end()))
        if (!layers.count(n))
            own.written.push_back(n);
    return written;
}

bool CGerberFormatWriter::Write(const CLayerTable& design, const WriteRequest& request)
{
    const auto* own = FormatOptionsAs<CGerberExportRequest>(request.options);
    if (own)
        own->written.clear();
    if (own && own->windowRun)
        return WriteWindowRun(design, request, *own);
    if (request.layers.size() != 1) {
        AddLogLine("A Gerber file holds one layer: give exactly one layer to write.", LOG_ERROR);
        return false;
    }
    const int index = request.layers.front();
    const CLayer* layer = design.GetLayer(index);
    if (!layer) {
        AddLogLine("No layer " + std::to_string(index + 1) + " to write.", LOG_ERROR);
        return false;
    }
    // The layer and the later sublayers of its composite; the macro's block takes those the design
    // has marked, as it always has.
    const bool marksAsTheyAre = own && own->marksAsTheyAre;
    std::set<int> pending{index};
    for (int n = index + 1; n < design.GetCount(); ++n) {
        const CLayer* next = design.GetLayer(n);
        if (!next || (!marksAsTheyAre && !ContinuesComposite(*layer, *next)))
            break;
        if (!marksAsTheyAre || next->exportMark)
            pending.insert(n);
    }
    const std::set<int> layers = pending;
    tagGERBERWRITEOPTIONS options;
    options.pending = &pending;
    CGerberWriter writer(own && own->format ? *own->format : EnvFormats().Output(kFormatKindGerber), options);
    const bool written = writer.WriteGerberLayer(design, index, request.path);
    if (own)
        for (int n : layers)
            if (!pending.count(n))
                own->written.push_back(n);
    return written;
}

}  // namespace

std::unique_ptr<IFormatWriter> MakeGerberFormatWriter() { return std::make_unique<CGerberFormatWriter>(); }
