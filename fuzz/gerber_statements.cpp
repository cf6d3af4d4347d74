// The short texts around a Gerber read: EIE statements, FIRE9000 header fragments, stored block
// terminators and the content tests of the open chain. First byte: the mode.
#include <memory>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "apertures/ApertureList.h"
#include "io/FileKinds.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/Fire9000.h"
#include "io/gerber/eie/EieStatements.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"

namespace {

void EieStatements(std::string_view text)
{
    tagFILEFORMAT format = EnvFormats().Input(kFormatKindGerber);
    CApertureList apertures(false);
    auto table = NewEIEDcodeTable();
    tagEIESTEPREPEAT sr;
    pxfuzz::Lines in(text);
    std::string line;
    while (in.Next(line)) {
        ParseEIEFormat(line, format);
        ParseEIEFormatOptions(line, format);
        ParseEIEAperture(line, apertures, *table);
        if (ParseEIEStepRepeat(line, sr))
            pxfuzz::Require(sr.xCount >= 1 && sr.yCount >= 1, "step and repeat count below 1", line);
    }
}

// Fragments as the reader hands them over: the text cut at each full stop.
void Fire9000(std::string_view text, bool preview)
{
    CApertureList apertures(false);
    SetDefaultLayerCount(kMinDefaultLayers);
    CLayerTable design(&apertures);
    design.Reset(0);
    design.InitAllLayers(false);
    tagFILEFORMAT format = EnvFormats().Input(kFormatKindGerber);
    CFire9000Header header;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('.', pos);
        end = end == std::string_view::npos ? text.size() : end + 1;
        header.ReadFire9000Header(*design.GetLayer(0), format, text.substr(pos, end - pos), preview);
        pos = end;
    }
}

// A terminator read from the settings is stored again as the same text.
void Terminator(std::string_view text, bool forDialog)
{
    const std::string terminator = UnescapeTerminator(text, forDialog);
    const std::string stored = EscapeTerminator(terminator);
    pxfuzz::Require(UnescapeTerminator(stored) == terminator, "terminator differs after a rewrite", terminator, stored);
}

void FileKinds(std::string_view text)
{
    const std::string path = pxfuzz::InputFile("kind.txt", text);
    IsIpc2581File(path);
    IsPadsAsciiFile(path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    uint8_t mode = 0;
    if (!pxfuzz::TakeMode(data, size, mode))
        return 0;
    const std::string_view text = pxfuzz::AsText(data, size);
    switch (mode % 6) {
    case 0:
        EieStatements(text);
        break;
    case 1:
        Fire9000(text, false);
        break;
    case 2:
        Fire9000(text, true);
        break;
    case 3:
        Terminator(text, false);
        break;
    case 4:
        Terminator(text, true);
        break;
    default:
        FileKinds(text);
        break;
    }
    return 0;
}
