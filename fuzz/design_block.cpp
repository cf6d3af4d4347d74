// Design blocks: any file loaded as a block, written, loaded again and written gives the same text,
// its parts read beside its footprint library included; the current design is never touched.
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "apertures/ApertureList.h"
#include "assembly/parts/PartRecord.h"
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

std::string LoadAndWrite(const std::string& bytes, CLayerTable& current)
{
    const std::string path = pxfuzz::InputFile("block.prdx", bytes);
    CDesignFileContext block(&current);
    if (!LoadDesignBlock(block, path, false))
        return {};
    CDesignFileContext writer(&block.Table());
    return DesignFileText(writer);
}

// The environment's identifier counter moves on as layers get their identifiers: its line is no
// part of what a block keeps.
std::string WithoutCounter(std::string text)
{
    const std::size_t at = text.find("\tUniqID\t");
    if (at != std::string::npos)
        text.erase(at, text.find('\n', at) - at);
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    static CFixedClock clock(CFixedClock::MakeTime(2026, 1, 2, 3, 4, 5));
    static CNcToolLibrary tools;
    static CPartGeometryProvider parts;
    SetPartGeometry(&parts);
    SetClock(&clock);
    SetDesignLayers(&LayerTableDesignLayers());
    SetMillRouts(&ProgramMillRouts());
    SetNcItems(&ProgramNcItemKinds());
    SetNcTools(&tools);
    CApertureList apertures(false);
    CLayerTable current(&apertures);
    current.Reset(0);
    const std::string written = LoadAndWrite(std::string(pxfuzz::AsText(data, size)), current);
    if (!written.empty()) {
        const std::string rewritten = LoadAndWrite(written, current);
        pxfuzz::Require(WithoutCounter(rewritten) == WithoutCounter(written), "design block differs after a rewrite",
                        written, rewritten);
    }
    pxfuzz::Require(current.CountAllItems() == 0, "a block load changed the current design");
    SetPartGeometry(nullptr);
    SetClock(nullptr);
    return 0;
}
