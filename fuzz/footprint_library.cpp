// The design file's footprint library section as the part drawing reads it: any text reads
// without a fault, within its limits, and reading the same text again gives the same library.
#include <string_view>

#include "FuzzSupport.h"
#include "parts/Footprints.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    const std::string_view text = pxfuzz::AsText(data, size);
    CFootprintLibrary first, second;
    const bool ok = first.Read(text);
    pxfuzz::Require(second.Read(text) == ok, "a second read answers otherwise");
    pxfuzz::Require(first.Footprints().size() == second.Footprints().size(), "a second read gives other footprints");
    pxfuzz::Require(first.Footprints().size() <= CFootprintLibrary::kMaxFootprints, "more footprints than the limit");
    size_t corners = 0;
    for (const tagFOOTPRINT& fp : first.Footprints()) {
        pxfuzz::Require(fp.pins.size() <= CFootprintLibrary::kMaxPins, "more pins than the limit");
        corners += fp.outline.size();
        for (const FootprintPolygon& p : fp.assembly.outlines)
            corners += p.size();
        for (const FootprintPolygon& p : fp.silkscreen.outlines)
            corners += p.size();
        pxfuzz::Require(fp.LargestPadSize() >= fp.SmallestPadSize(), "pad sizes out of order");
    }
    pxfuzz::Require(corners <= CFootprintLibrary::kMaxCorners, "more corners than the limit");
    return 0;
}
