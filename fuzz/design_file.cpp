// The native design file: any text read into a design, written, read into a second design and
// written again gives the same text.
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "apertures/ApertureList.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignFile.h"
#include "layers/LayerTable.h"
#include "layers/NcTools.h"
#include "model/DesignLayers.h"
#include "model/MillRout.h"
#include "model/NcItems.h"
#include "nc/NcItemKinds.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/NCToolTable.h"
#include "platform/Clock.h"

namespace {

std::string ReadAndWrite(const std::string& text)
{
    CApertureList apertures(false);
    CLayerTable table(&apertures);
    table.Reset(0);
    table.InitAllLayers(false);
    std::string out;
    {
        CDesignFileContext ctx(&table);
        if (ReadDesignText(ctx, text) == 1)
            out = DesignFileText(ctx);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    static CFixedClock clock(CFixedClock::MakeTime(2026, 1, 2, 3, 4, 5));
    static CNcToolLibrary tools;
    SetClock(&clock);
    SetDesignLayers(&LayerTableDesignLayers());
    SetMillRouts(&ProgramMillRouts());
    SetNcItems(&ProgramNcItemKinds());
    SetNcTools(&tools);
    const std::string written = ReadAndWrite(std::string(pxfuzz::AsText(data, size)));
    if (!written.empty()) {
        const std::string rewritten = ReadAndWrite(written);
        pxfuzz::Require(rewritten == written, "design file differs after a rewrite", written, rewritten);
    }
    SetClock(nullptr);
    return 0;
}
