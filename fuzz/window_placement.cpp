// The window placement text of the settings: what parses writes back the same way and parses again
// to the same placement.
#include "FuzzSupport.h"
#include "appsvc/WindowPlacement.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    const std::optional<tagPLACEMENT> p = ParsePlacement(pxfuzz::AsText(data, size));
    if (!p)
        return 0;
    const std::string text = FormatPlacement(*p);
    const std::optional<tagPLACEMENT> again = ParsePlacement(text);
    pxfuzz::Require(again.has_value(), "a written placement parses", text);
    pxfuzz::Require(*again == *p, "the placement reads back the same", text);
    pxfuzz::Require(FormatPlacement(*again) == text, "the placement writes back the same", text);
    return 0;
}
