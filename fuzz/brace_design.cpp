// Designs of the earliest versions: any text read as a brace header (its layer files are looked
// for in a folder that holds none), written as a design of today's form, read and written again
// gives the same text; the open chain takes the written design for one.
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "apertures/ApertureList.h"
#include "io/native/BraceDesign.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignFile.h"
#include "io/native/DesignReader.h"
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

std::string Design(const std::string& text, bool brace)
{
    CApertureList apertures(false);
    CLayerTable table(&apertures);
    table.Reset(0);
    table.InitAllLayers(false);
    std::string out;
    {
        CDesignFileContext ctx(&table);
        bool read = false;
        if (brace) {
            ctx.GetReader().OpenText(text);
            read = ImportBraceDesign(ctx, pxfuzz::WorkFolder() + "/no-such-folder/board.des");
        } else {
            read = ReadDesignText(ctx, text) == 1;
        }
        if (read)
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
    const std::string text(pxfuzz::AsText(data, size));
    // The open chain takes a design by its first lines: the brace form's, and today's it is saved in.
    (void)LooksLikeDesignFile(text);
    const std::string written = Design(text, true);
    if (!written.empty()) {
        pxfuzz::Require(LooksLikeDesignFile(written), "a written design is not taken for one", written, text);
        const std::string rewritten = Design(written, false);
        pxfuzz::Require(rewritten == written, "converted design differs after a rewrite", written, rewritten);
    }
    SetClock(nullptr);
    return 0;
}
