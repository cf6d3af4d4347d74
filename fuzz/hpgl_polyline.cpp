// Polyline-encoded numbers: the first byte picks the base and the fraction bits, the rest is
// decoded as one pair, as a run and as a pen number; every failure is the decoding error.
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "io/hpgl/PolylineDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    uint8_t mode = 0;
    if (!pxfuzz::TakeMode(data, size, mode))
        return 0;
    const std::string text(pxfuzz::AsText(data, size));
    CPolylineDecoder d;
    d.sevenBit = (mode & 1) != 0;
    d.fractionBits = (mode >> 1) % 16;
    try {
        tagPOLYLINEPOINT p;
        int used = 0;
        if (d.DecodePair(p, text.c_str(), used))
            pxfuzz::Require(used > 0 && static_cast<size_t>(used) <= text.size(), "pair used past the text");
    } catch (const Exception_PolylineDecodingError&) {
    }
    try {
        std::vector<tagPOLYLINEPOINT> list;
        (void)d.DecodePairs(list, text.c_str(), static_cast<int>(text.size()));
    } catch (const Exception_PolylineDecodingError&) {
    }
    try {
        int v = 0;
        (void)DecodeNumber(d, v, text.c_str(), static_cast<int>(text.size() % 8));
        (void)d.DecodeFractionBits(text.c_str(), static_cast<int>(text.size() % 8));
    } catch (const Exception_PolylineDecodingError&) {
    }
    return 0;
}
