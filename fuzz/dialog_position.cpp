// A stored dialog position ("SelectFilterPos" and the others): what parses writes back the same way
// and parses again to the same point.
#include "FuzzSupport.h"
#include "appsvc/WindowPlacement.h"
#include "commands/edit/SelectFilter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    // The four-number rectangles of the dialogs ("EditPolylineCornerDialogPos", "EditPolylineSlotDialogPos",
    // "RefPtDialogPos", "CustomCornerDialogPos" and the others).
    if (const auto r = ParseDialogRect(pxfuzz::AsText(data, size))) {
        const std::string text = FormatDialogRect(*r);
        const auto again = ParseDialogRect(text);
        pxfuzz::Require(again.has_value() && *again == *r, "a rectangle reads back the same", text);
    }
    const auto p = ParseDialogPosition(pxfuzz::AsText(data, size));
    if (!p)
        return 0;
    const std::string text = FormatDialogPosition(p->first, p->second);
    const auto again = ParseDialogPosition(text);
    pxfuzz::Require(again.has_value(), "a written position parses", text);
    pxfuzz::Require(*again == *p, "the position reads back the same", text);
    pxfuzz::Require(FormatDialogPosition(again->first, again->second) == text, "the position writes back the same",
                    text);
    return 0;
}
