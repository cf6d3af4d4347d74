// A Gerber file as the open chain reads it: sniffed, then read onto a design's layer (also as a
// preview, and with the saved input format instead of the sniffed one); and the block reader alone
// in each character set. First byte: the mode (the high bit of mode 1 merges regions into polygons).
#include <memory>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "apertures/ApertureList.h"
#include "fab/PolyItemConvert.h"
#include "io/gerber/BlockReader.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/GerberReader.h"
#include "io/gerber/Sniffer.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/ItemPolygons.h"

namespace {

void ReadOntoLayer(std::string_view text, bool sniff, bool preview, bool mergeRegions = false)
{
    std::shared_ptr<tagFILEFORMAT> format;
    if (sniff) {
        std::unique_ptr<tagFILEFORMAT> sniffed =
            SniffFormat([text] { return std::make_unique<CMemoryByteSource>(text); }, "fuzz.gbr", 0, false, nullptr);
        if (!sniffed)
            return;
        format = std::move(sniffed);
    } else {
        format = std::make_shared<tagFILEFORMAT>(EnvFormats().Input(kFormatKindGerber));
    }
    format->formatFlags |= kFmtOwnCopy;
    format->mergePolys = mergeRegions;

    CApertureList apertures(true);
    SetDefaultLayerCount(kMinDefaultLayers);
    CLayerTable design(&apertures);
    design.Reset(0);
    design.InitAllLayers(false);
    CLayer* layer = design.GetLayer(0);
    layer->importFormat = format;
    layer->SetFile((pxfuzz::WorkFolder() + "/tmp/fuzz.gbr").c_str());
    CMemoryByteSource source(text);
    // Merging regions needs the item polygon operations, as the program installs them.
    if (mergeRegions)
        SetItemPolygons(&ProgramItemPolygons());
    CGerberReader reader;
    reader.Read(source, layer, nullptr, preview, static_cast<long long>(text.size()), layer->File);
    if (mergeRegions)
        SetItemPolygons(nullptr);
}

void Blocks(std::string_view text, int characterSet, bool rs274x)
{
    tagFILEFORMAT format = EnvFormats().Input(kFormatKindGerber);
    format.characterSet = characterSet;
    CMemoryByteSource source(text);
    CGerberBlockReader blocks(source);
    blocks.SetFormat(&format);
    blocks.SetMessages(false);
    blocks.SetCharacterSet(characterSet);
    blocks.SetRs274xAware(rs274x);
    blocks.SetDropSpaces(true);
    blocks.DetectBlockTerminators(format);
    std::string block;
    size_t total = 0;
    while (size_t n = blocks.ReadGerberBlock(block)) {
        total += n;
        // Terminators and dropped characters only ever shorten the text.
        pxfuzz::Require(total <= text.size(), "blocks longer than the input");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    uint8_t mode = 0;
    if (!pxfuzz::TakeMode(data, size, mode))
        return 0;
    const std::string_view text = pxfuzz::AsText(data, size);
    switch (mode % 4) {
    case 0:
        ReadOntoLayer(text, true, false);
        break;
    case 1:
        ReadOntoLayer(text, false, false, (mode & 0x80) != 0);
        break;
    case 2:
        ReadOntoLayer(text, true, true);
        break;
    default:
        Blocks(text, (mode >> 2) % 3, (mode >> 4) & 1);
        break;
    }
    return 0;
}
