// The D-code and layer range texts of the pad tools' selection (from design files, macros and
// the dialogs): what reads writes back as text that reads to the same selection.
#include <vector>

#include "FuzzSupport.h"
#include "appsvc/Env.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    const std::string_view text = pxfuzz::AsText(data, size);
    tagTOOLFILTER f;
    if (f.SetDcodesFromText(text)) {
        pxfuzz::Require(f.Dcodes.size() == static_cast<size_t>(kToolFilterDcodes), "the flags keep their size", "");
        const std::string written = f.DcodesText();
        tagTOOLFILTER again;
        pxfuzz::Require(again.SetDcodesFromText(written), "written D-code text reads", written);
        pxfuzz::Require(again.Dcodes == f.Dcodes, "the D-codes read back the same", written);
    } else {
        pxfuzz::Require(f.DcodesText() == "All", "refused text changes nothing", "");
    }
    constexpr int kLayers = 64;
    if (f.SetLayersFromText(text, kLayers))
        for (int n : f.Layers)
            pxfuzz::Require(n >= 0 && n < kLayers, "every layer is one of the table's", "");
    return 0;
}
