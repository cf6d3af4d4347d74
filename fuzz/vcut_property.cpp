// A V-cut's "^VCUT" text read over the design's defaults, as adding and editing V-cuts read it:
// what it writes reads back in full and writes back the same.
#include "FuzzSupport.h"
#include "commands/add/AddShapes.h"
#include "commands/add/VCutPropertiesDialog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    tagVCUT_PROPERTIES v;
    ReadVCutProperty(pxfuzz::AsText(data, size), v);
    const std::string text = FormatVCutProperty(v);
    tagVCUT_PROPERTIES again;
    pxfuzz::Require(ReadVCutProperty(text, again) == 9, "a written V-cut text reads all nine fields", text);
    pxfuzz::Require(FormatVCutProperty(again) == text, "the V-cut text writes back the same", text);
    return 0;
}
