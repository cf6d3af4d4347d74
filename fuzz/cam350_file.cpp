// CAM350 databases: any text is tested for the header, as text and as a file, and read into an
// empty design; the read ends with its result and never reads past the text.
#include <cstdio>
#include <string>

#include "FuzzSupport.h"
#include "apertures/ApertureList.h"
#include "io/cam350/Cam350Read.h"
#include "layers/LayerTable.h"
#include "layers/NcTools.h"
#include "model/DesignLayers.h"
#include "model/MillRout.h"
#include "model/NcItems.h"
#include "nc/NcItemKinds.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/NCToolTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    SetDesignLayers(&LayerTableDesignLayers());
    SetMillRouts(&ProgramMillRouts());
    SetNcItems(&ProgramNcItemKinds());
    // The NC blocks make tool tables: without the library the table has none to fill.
    static CNcToolLibrary tools;
    SetNcTools(&tools);
    const std::string text(pxfuzz::AsText(data, size));
    const bool head = cam350::IsCam350Text(text);
    const std::string path = pxfuzz::WorkFolder() + "/input.cam";
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
        if (std::fclose(f) == 0 && written)
            pxfuzz::Require(cam350::IsCam350File(path) == head, "the file and its text are recognised differently",
                            text);
    }
    CApertureList apertures(false);
    CLayerTable table(&apertures);
    table.Reset(0);
    table.InitAllLayers(false);
    SetCurrentLayerTable(&table);
    {
        cam350::CCam350Reader reader(table);
        // A panelised database writes its files beside the input: into the work folder.
        (void)reader.OpenText(path, text);
    }
    SetCurrentLayerTable(nullptr);
    SetNcTools(nullptr);
    return 0;
}
