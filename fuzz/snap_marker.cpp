// A snap marker's user data "x,y;probe": what parses writes back to the same text form and reads
// again to the same point and probe code.
#include <string>

#include "FuzzSupport.h"
#include "netlist/testpoints/TestPointSnap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    const std::string text(pxfuzz::AsText(data, size));
    TPt<int> at;
    int probe = 0;
    if (!ParseSnapMarker(text.c_str(), at, probe))
        return 0;
    const std::string written = FormatSnapMarker(at, probe);
    TPt<int> again;
    int probeAgain = 0;
    pxfuzz::Require(ParseSnapMarker(written.c_str(), again, probeAgain), "a written marker parses", written);
    pxfuzz::Require(again == at && probeAgain == probe, "the marker reads back the same", written);
    pxfuzz::Require(FormatSnapMarker(again, probeAgain) == written, "the marker writes back the same", written);
    return 0;
}
