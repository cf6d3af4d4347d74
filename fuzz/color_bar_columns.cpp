// The colour bar's stored column layout: what parses writes back and parses again the same.
#include "FuzzSupport.h"
#include "appsvc/ColorBarColumns.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    const std::optional<ColorBarColumns> columns = ParseColorBarColumns(pxfuzz::AsText(data, size));
    if (!columns)
        return 0;
    const std::string text = FormatColorBarColumns(*columns);
    const std::optional<ColorBarColumns> again = ParseColorBarColumns(text);
    pxfuzz::Require(again.has_value(), "written columns parse", text);
    pxfuzz::Require(*again == *columns, "the columns read back the same", text);
    pxfuzz::Require(FormatColorBarColumns(*again) == text, "the columns write back the same", text);
    return 0;
}
