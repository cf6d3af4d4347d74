// The Gerber writer as the format registry sees it: one layer (with the later sublayers of its
// composite) to one file, in the environment's Gerber export format.
#include <memory>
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

// The export window's run: the request's layers (and no others) marked for export and written
// into the folder under their export names, as Export Gerber writes them.
bool WriteWindowRun(CLayerTable& table, const WriteRequest& request, const CGerberExportRequest& own)
{
    for (int n = 0; n < table.GetCount(); ++n)
        if (CLayer* l = table.GetLayer(n))
            l->exportMark = 0;
    for (int n : request.layers)
        table.GetLayer(n)->exportMark = 1;
    tagFILEFORMAT& format = own.format ? *own.format : EnvFormats().Output(kFormatKindGerber);
    return ExportGerberLayers(table, format, own.folder.empty() ? request.path : own.folder);
}

bool CGerberFormatWriter::Write(const CLayerTable& design, const WriteRequest& request)
{
    const auto* own = FormatOptionsAs<CGerberExportRequest>(request.options);
    if (own && own->windowRun)
        return WriteWindowRun(const_cast<CLayerTable&>(design), request, *own);
    if (request.layers.size() != 1) {
        AddLogLine("A Gerber file holds one layer: give exactly one layer to write.", LOG_ERROR);
        return false;
    }
    // Writing marks apertures and layers for output and clears the marks again; the items and the
    // aperture definitions stay as they are.
    auto& table = const_cast<CLayerTable&>(design);
    const int index = request.layers.front();
    CLayer* layer = table.GetLayer(index);
    if (!layer) {
        AddLogLine("No layer " + std::to_string(index + 1) + " to write.", LOG_ERROR);
        return false;
    }
    // The macro's block writes the sublayers the design has marked, as it always has.
    const bool marksAsTheyAre = own && own->marksAsTheyAre;
    for (int n = index + 1; n < table.GetCount() && !marksAsTheyAre; ++n) {
        CLayer* next = table.GetLayer(n);
        if (!next || !ContinuesComposite(*layer, *next))
            break;
        next->exportMark = 1;
    }
    CGerberWriter writer(own && own->format ? *own->format : EnvFormats().Output(kFormatKindGerber));
    return writer.WriteGerberLayer(table, index, request.path);
}

}  // namespace

std::unique_ptr<IFormatWriter> MakeGerberFormatWriter() { return std::make_unique<CGerberFormatWriter>(); }
