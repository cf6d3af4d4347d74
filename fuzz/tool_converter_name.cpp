// The display text of tool-list converter descriptions: any text gives a name of bounded length
// (a line's 79 characters at most, a blank and a version word), never an empty one.
#include <string>

#include "FuzzSupport.h"
#include "io/nc/NcImportDialog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    const std::string text(pxfuzz::AsText(data, size));
    const std::string shown = ToolConverterDisplayText(text);
    pxfuzz::Require(!shown.empty(), "an empty display text", text, shown);
    pxfuzz::Require(shown.size() <= 79 + 1 + 79, "a display text longer than two lines", text, shown);
    return 0;
}
