// The Gerber writer as the format registry sees it: one layer (with the later sublayers of its
// composite) to one file, in the environment's Gerber export format.
#include <memory>
#include <string>

#include "appsvc/LogList.h"
#include "io/FormatWriter.h"
#include "io/gerber/FileFormat.h"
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

bool CGerberFormatWriter::Write(const CLayerTable& design, const WriteRequest& request)
{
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
    for (int n = index + 1; n < table.GetCount(); ++n) {
        CLayer* next = table.GetLayer(n);
        if (!next || !ContinuesComposite(*layer, *next))
            break;
        next->exportMark = 1;
    }
    CGerberWriter writer(EnvFormats().Output(kFormatKindGerber));
    return writer.WriteGerberLayer(table, index, request.path);
}

}  // namespace

std::unique_ptr<IFormatWriter> MakeGerberFormatWriter() { return std::make_unique<CGerberFormatWriter>(); }
