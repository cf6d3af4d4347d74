// Merging a design file: any text merged twice into an empty design (the second time at an
// offset, so clashing definitions and D-codes are taken over again) leaves a design that is
// written, read into a second design and written again to the same text. The first byte picks
// the anchor and whether the text comes through the clipboard's file.
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "apertures/ApertureList.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignFile.h"
#include "io/native/DesignMerge.h"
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

struct tagDESIGN {
    tagDESIGN() : table(&apertures)
    {
        table.Reset(0);
        table.InitAllLayers(false);
    }
    CApertureList apertures{false};
    CLayerTable table;
};

std::string ReadAndWrite(const std::string& text)
{
    tagDESIGN d;
    CDesignFileContext ctx(&d.table);
    return ReadDesignText(ctx, text) == 1 ? DesignFileText(ctx) : std::string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    uint8_t mode = 0;
    if (!pxfuzz::TakeMode(data, size, mode))
        return 0;
    static CFixedClock clock(CFixedClock::MakeTime(2026, 1, 2, 3, 4, 5));
    static CNcToolLibrary tools;
    SetClock(&clock);
    SetDesignLayers(&LayerTableDesignLayers());
    SetMillRouts(&ProgramMillRouts());
    SetNcItems(&ProgramNcItemKinds());
    SetNcTools(&tools);

    const std::string text(pxfuzz::AsText(data, size));
    std::string path;
    if (mode & 1) {
        const auto pasted = WriteClipboardDesign(text);
        if (!pasted) {
            SetClock(nullptr);
            return 0;
        }
        path = *pasted;
    } else {
        path = pxfuzz::InputFile("merged.prdx", text);
    }
    std::string written;
    {
        tagDESIGN d;
        CDesignFileContext ctx(&d.table);
        SetMergeAnchorCenter((mode & 2) != 0);
        TRct<int> extents;
        if (PrepareMergeDesign(ctx, path, (mode & 1) != 0, extents) && MergeDesignFile(ctx, path, {0, 0}))
            MergeDesignFile(ctx, path, {1000, -1000});
        written = DesignFileText(ctx);
    }
    if (!written.empty()) {
        const std::string again = ReadAndWrite(written);
        // Opening a design with customs marks them updated once; the rewrite records the mark.
        std::string expected = written;
        const std::string notYet = "\tCustomsUpdated\t\tNo\n";
        const std::size_t mark = expected.find(notYet);
        if (mark != std::string::npos && again.find("\tCustomsUpdated\t\tYes\n") != std::string::npos)
            expected.replace(mark, notYet.size(), "\tCustomsUpdated\t\tYes\n");
        pxfuzz::Require(again == expected, "merged design differs after a rewrite", expected, again);
    }
    SetClock(nullptr);
    return 0;
}
