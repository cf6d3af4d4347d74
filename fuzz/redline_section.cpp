// The design file's "$Redlining" section: any body read into a design's shadow layers and written
// is read back into the same mark-up (written again, the section is the same), with the design's
// origin offset added on writing and taken off on reading.
#include <string>

#include "FuzzSupport.h"
#include "SectionDesign.h"
#include "appsvc/Env.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    InstallDesignPorts();
    uint8_t mode = 0;
    if (!pxfuzz::TakeMode(data, size, mode))
        return 0;
    // Half the inputs run with an origin offset.
    GetEnvironment().Design().DesignOffset[0] = (mode & 1) ? 2540000 : 0;
    GetEnvironment().Design().DesignOffset[1] = (mode & 1) ? -1270000 : 0;
    const std::string written =
        ReadAndWriteDesign(DesignWithSection("$Redlining", pxfuzz::AsText(data, size)));
    if (!written.empty()) {
        const std::string rewritten = ReadAndWriteDesign(written);
        pxfuzz::Require(SectionBody(rewritten, "$Redlining") == SectionBody(written, "$Redlining"),
                        "redlining differs after a rewrite", SectionBody(written, "$Redlining"),
                        SectionBody(rewritten, "$Redlining"));
    }
    GetEnvironment().Design().DesignOffset[0] = GetEnvironment().Design().DesignOffset[1] = 0;
    return 0;
}
