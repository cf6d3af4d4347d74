// The display text of tool-list converter descriptions: any text gives a name of bounded length
// (a name of 80 characters at most, a blank and a version word of as many), never an empty one.
#include <string>

#include "FuzzSupport.h"
#include "io/nc/NcImportDialog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    const std::string text(pxfuzz::AsText(data, size));
    const std::string shown = ToolConverterDisplayText(text);
    pxfuzz::Require(!shown.empty(), "an empty display text", text, shown);
    pxfuzz::Require(shown.size() <= 80 + 1 + 80, "a display text longer than two lines", text, shown);
    return 0;
}
