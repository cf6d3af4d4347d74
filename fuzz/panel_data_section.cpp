// The body of a design file's "$PanelData" section (the lines after "$PanelData"), with its
// optimiser block and layer-set records: read into a record, written, read into another record and
// written again give the same text.
#include <memory>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "io/native/DesignReader.h"
#include "panel/PanelData.h"

namespace {

std::string ReadAndWritePanelData(std::string_view text)
{
    CPanelData record;
    // The lines as the design file's reader gives them.
    CDesignReader in;
    in.OpenText(std::string(text));
    record.Read(in.LineFunction());
    std::string out;
    record.Write(out);
    return out + "$End\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    const std::string written = ReadAndWritePanelData(pxfuzz::AsText(data, size));
    const std::string rewritten = ReadAndWritePanelData(written);
    pxfuzz::Require(rewritten == written, "panel record differs after a rewrite", written, rewritten);
    return 0;
}
