// View-tab files: the sections and keys that read are written and read back the same; every
// "Limits" and "LayerIds" value is read without harm, and accepted limits are finite and in range.
#include <cmath>

#include "FuzzSupport.h"
#include "view/ViewTabs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    const std::vector<tagINISECTION> first = ParseIniText(pxfuzz::AsText(data, size));
    const std::string written = FormatIniText(first);
    const std::vector<tagINISECTION> second = ParseIniText(written);
    pxfuzz::Require(FormatIniText(second) == written, "view-tab text differs after a rewrite", written,
                    FormatIniText(second));
    for (const tagINISECTION& s : first) {
        if (const std::string* limits = s.Find("Limits")) {
            double mm[4];
            if (ParseViewTabLimits(*limits, mm))
                for (double v : mm)
                    pxfuzz::Require(std::isfinite(v) && std::fabs(v * 100000.0) <= 2147483647.0,
                                    "limits out of range accepted", *limits);
        }
        if (const std::string* ids = s.Find("LayerIds"))
            ParseLayerIds(*ids);
    }
    return 0;
}
