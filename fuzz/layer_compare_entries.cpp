// The layer-compare list from a settings file: whatever the file holds, the list loads bounded and
// sorted by source layer, and what is saved
// loads back to the same entries.
#include <algorithm>
#include <cstdio>
#include <string>

#include "FuzzSupport.h"
#include "layers/LayerCompareEntries.h"
#include "platform/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    const std::string path = pxfuzz::WorkFolder() + "/layer-compare.ini";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    pxfuzz::Require(f != nullptr, "cannot write the input file");
    const bool written = std::fwrite(data, 1, size, f) == size;
    pxfuzz::Require(std::fclose(f) == 0 && written, "cannot write the input file");
    SetSettingsPath(path);

    CLayerComparisonEntries first;
    LoadLayerComparisonEntries(first);
    pxfuzz::Require(first.size() <= static_cast<size_t>(kMaxLayerComparisonEntries), "more entries than the limit");
    for (size_t i = 1; i < first.size(); ++i)
        pxfuzz::Require(first[i - 1].sourceLayer <= first[i].sourceLayer, "entries not sorted by source layer");
    pxfuzz::Require(SaveLayerComparisonEntries(first), "the entries could not be saved");
    AppSettings().Flush();
    AppSettings().Reload();
    CLayerComparisonEntries second;
    LoadLayerComparisonEntries(second);
    // Loading puts each entry before the equal sources already loaded: a run of equal sources
    // comes back reversed.
    CLayerComparisonEntries expected = first;
    for (auto run = expected.begin(); run != expected.end();) {
        auto end = run;
        while (end != expected.end() && end->sourceLayer == run->sourceLayer)
            ++end;
        std::reverse(run, end);
        run = end;
    }
    pxfuzz::Require(second == expected, "saved entries load back differently");
    SetSettingsPath({});
    return 0;
}
