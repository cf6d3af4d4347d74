// The text forms an IPC-D-356 component and a centroid part keep in the design file's analysis
// errors. First byte: which record. What reads writes a text that reads back to the same record.
#include <string>

#include "FuzzSupport.h"
#include "assembly/bom/CentroidPart.h"
#include "assembly/identify/IpcComponent.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    uint8_t mode = 0;
    if (!pxfuzz::TakeMode(data, size, mode))
        return 0;
    const std::string text(pxfuzz::AsText(data, size));
    if (mode % 2 == 0) {
        CIPCComponent component;
        component.Read(text);
        for (const bool fileForm : {false, true}) {
            const std::string written = component.GetText(fileForm);
            CIPCComponent again;
            again.Read(written);
            pxfuzz::Require(again.GetText(fileForm) == written, "an IPC component reads back otherwise", text);
        }
        return 0;
    }
    CCentroidPart part;
    part.FromText(text);
    for (const bool wrap : {false, true}) {
        const std::string written = part.ToText(wrap);
        CCentroidPart again;
        again.FromText(written);
        pxfuzz::Require(again.ToText(wrap) == written, "a centroid part reads back otherwise", text);
    }
    return 0;
}
