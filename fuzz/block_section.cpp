// The "$Blocks" section of a design file (the lines after "$Blocks"): part and panel blocks with
// their "$Instance" subsections, read into a design, written, read into another design and written
// again give the same text.
#include <memory>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "apertures/ApertureList.h"
#include "io/native/DesignReader.h"
#include "layers/LayerTable.h"
#include "model/DesignLayers.h"

namespace {

std::string ReadAndWrite(std::string_view text, CApertureList& apertures)
{
    CLayerTable table(&apertures);
    table.Reset(0);
    // The lines as the design file's reader gives them.
    CDesignReader in;
    in.OpenText(std::string(text));
    table.ReadBlocks(in.LineFunction());
    std::string out;
    table.WriteBlocks(out);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    // The instances find their slots through the layer table.
    SetDesignLayers(&LayerTableDesignLayers());
    CApertureList apertures(false);
    const std::string written = ReadAndWrite(pxfuzz::AsText(data, size), apertures);
    const std::string rewritten = ReadAndWrite(written, apertures);
    pxfuzz::Require(rewritten == written, "block section differs after a rewrite", written, rewritten);
    return 0;
}
