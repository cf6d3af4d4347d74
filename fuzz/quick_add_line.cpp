// Quick Add text: the lines that define an aperture leave, each defining a user D-code whose
// shape is one; the rest stays as typed, in order.
#include <string>

#include "FuzzSupport.h"
#include "apertures/ApQuickAdd.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    const std::string text(pxfuzz::AsText(data, size));
    CApertureList list(false);
    list.SetShape(10, ApShapeRound, 1000, 1000, 0, -1);
    const std::string left = ApplyQuickAddText(list, text);
    pxfuzz::Require(left.size() <= text.size(), "Quick Add left more than it was given");
    pxfuzz::Require(list.IsShapeDefined(10) && list.GetWidth(10) == 1000, "a defined D-code was replaced");
    for (int d = 0; d < kDCodeCount; ++d)
        if (list.GetAt(d) && d != 10)
            pxfuzz::Require(CApertureList::InRange(d, false) && list.IsShapeDefined(d),
                            "Quick Add defined a hidden or shapeless D-code", std::to_string(d));
    // What stays defines nothing on a second pass over the same list.
    pxfuzz::Require(ApplyQuickAddText(list, left) == left, "a kept line defined an aperture later");
    return 0;
}
