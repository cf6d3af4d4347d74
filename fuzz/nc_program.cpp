// An NC drill or rout program as the open chain reads it: sniffed, then read onto an NC layer of a
// design in the dialect, zero suppression, units and plating the first byte picks (also quietly,
// as the preview reads). The layer ends with a tool table and only NC items, and what was read
// writes in the dialect and reads again.
#include <memory>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "apertures/ApertureList.h"
#include "core/Exceptions.h"
#include "io/gerber/FileFormat.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/NcTools.h"
#include "model/DbItem.h"
#include "model/DesignLayers.h"
#include "model/ItemStore.h"
#include "model/MillRout.h"
#include "model/NcItems.h"
#include "nc/NcItemKinds.h"
#include "io/nc/NcExport.h"
#include "io/nc/NcFormats.h"
#include "io/nc/NcImport.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/NCToolTable.h"

namespace {

void InstallOnce()
{
    static CNcToolLibrary library;
    static bool done = false;
    if (done)
        return;
    done = true;
    SetNcTools(&library);
    SetMillRouts(&ProgramMillRouts());
    SetNcItems(&ProgramNcItemKinds());
    SetDesignLayers(&LayerTableDesignLayers());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    InstallOnce();
    uint8_t mode = 0;
    if (!pxfuzz::TakeMode(data, size, mode))
        return 0;
    const std::string_view text = pxfuzz::AsText(data, size);
    SniffNcProgram(text.substr(0, 65536), false);

    tagFILEFORMAT format = EnvFormats().Input(kFormatKindDrill);
    format.dialect = 1 + mode % 5;
    format.zeroSuppression = (mode >> 3) % 3;
    format.metric = (mode >> 5) & 1;
    format.rnM02Decrement = (mode >> 7) & 1;
    tagNCIMPORTOPTIONS options;
    options.plating = (mode >> 6) & 1 ? 2 : 0;
    const bool quiet = (mode >> 6) & 1;

    CApertureList apertures(true);
    SetDefaultLayerCount(kMinDefaultLayers);
    CLayerTable design(&apertures);
    design.Reset(0);
    design.InitAllLayers(false);
    CLayer* layer = design.GetLayer(0);
    try {
        ImportNCData(std::string(text), pxfuzz::WorkFolder() + "/tmp/fuzz.drl", *layer, format, quiet, nullptr, true,
                     false, options);
    } catch (const CCommandAbortException&) {}
    pxfuzz::Require(layer->GetNCToolTable() != nullptr, "the layer has no tool table");
    // What was read writes in the dialect and reads again.
    std::string written;
    if (ExportNCLayerText(format, *layer, tagNCEXPORTOPTIONS{}, written)) {
        tagFILEFORMAT again = format;
        try {
            ImportNCData(written, pxfuzz::WorkFolder() + "/tmp/again.drl", *design.GetLayer(1), again, true, nullptr,
                         true, false, options);
        } catch (const CCommandAbortException&) {}
    }
    for (int64_t k = 0, n = layer->GetSlotCount(); k < n; ++k) {
        CItemSlot* slot = layer->GetSlot(k);
        pxfuzz::Require(!slot || !slot->item || slot->item->IsNC(), "an item that is not an NC item");
    }
    return 0;
}
