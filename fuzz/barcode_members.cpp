// The barcode members over any data: the first byte picks the member and its size settings, the
// rest is the data string. Each generation ends in a new custom D-code whose definition holds the
// symbol, or in -1 with an error code that has a text, and leaves nothing behind when it fails.
#include <string>

#include "FuzzSupport.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "apertures/Graphic.h"
#include "apertures/barcode/Barcode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    uint8_t mode = 0;
    if (!pxfuzz::TakeMode(data, size, mode))
        return 0;
    barcode::CBarCode39 c39;
    barcode::CBarCode128 c128;
    barcode::CBarCodeDM dm;
    barcode::CBarCode* members[3] = {&c39, &c128, &dm};
    barcode::CBarCode& code = *members[mode % 3];
    code.bySize = (mode & 0x04) != 0;
    code.inverted = (mode & 0x08) != 0;
    code.roundCells = (mode & 0x10) != 0;
    code.annotation = (mode >> 5) % 3;
    // Sizes about the minimum: too small, the smallest, and large.
    const int scale = (mode >> 6) & 0x3;
    code.barSize = code.GetMinBarWidth() * scale;
    code.roundSize = code.barSize + 1000;
    code.width = code.height = scale == 3 ? 25400000 : 2540000 * scale;
    CApertureList list(false);
    const int before = list.CountCustomAps(true);
    const std::string text(pxfuzz::AsText(data, size));
    const int d = code.Generate(list, text);
    if (d < 0) {
        pxfuzz::Require(list.CountCustomAps(true) == before, "a failed generation kept a definition");
        pxfuzz::Require(barcode::GetBarcodeErrorText(code.errorCode) != "Unknown", "an error code without a text");
        return 0;
    }
    pxfuzz::Require(list.IsDefined(d), "the D-code is not defined");
    const CCustomAp* def = list.GetCustomAp(d);
    pxfuzz::Require(def && def->graphic && def->graphic->GetCount() > 0, "the D-code has no symbol");
    pxfuzz::Require(code.width > 0 && code.height > 0, "a symbol without a size");
    return 0;
}
