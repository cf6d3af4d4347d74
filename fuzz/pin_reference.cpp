// A pad's pin reference as CAD imports leave it: the "PinRef" text (designator:pin;rest) or a
// "$$UD" text (designator:pin). First byte: which of the two. What is split is bounded and splits
// again the same once written back.
#include <string>

#include "FuzzSupport.h"
#include "assembly/footprints/FootPrintServices.h"
#include "core/StringTable.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/UserProp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    uint8_t mode = 0;
    if (!pxfuzz::TakeMode(data, size, mode))
        return 0;
    const bool pinRef = mode % 2 == 0;
    const std::string text(pxfuzz::AsText(data, size));
    if (text.find('\0') != std::string::npos)
        return 0;  // a property text ends at its first zero
    CDbFlash pad(TPt<int>(0, 0), 10);
    pad.EnsurePropertyList()->SetText(pinRef ? StringId("PinRef") : UserDataPropName(), text.c_str());
    std::string designator, pin, rest;
    if (!GetUserPinData(pad, designator, pin, rest)) {
        pxfuzz::Require(designator.empty() && pin.empty() && rest.empty(), "a refused reference leaves texts behind",
                        text);
        return 0;
    }
    pxfuzz::Require(!designator.empty() && !pin.empty(), "an empty designator or pin accepted", text);
    pxfuzz::Require(designator.size() <= 255 && pin.size() <= 255 && rest.size() <= 255, "a field over 255 characters",
                    text);
    pxfuzz::Require(designator.find(':') == std::string::npos && pin.find(';') == std::string::npos,
                    "a separator inside a field", text);
    pxfuzz::Require(pinRef || rest.empty(), "a \"$$UD\" text gave a rest", text);
    const std::string again = designator + ":" + pin + (rest.empty() ? "" : ";" + rest);
    CDbFlash copy(TPt<int>(0, 0), 10);
    copy.EnsurePropertyList()->SetText(StringId("PinRef"), again.c_str());
    std::string d2, p2, r2;
    pxfuzz::Require(GetUserPinData(copy, d2, p2, r2) && d2 == designator && p2 == pin && r2 == rest,
                    "the written reference splits otherwise", again);
    return 0;
}
