// A fixture map file's line as the plate writer reads it back: what parses (bounded length, pairs
// and numbers), written again in the map file's layout, reads back to the same probe and pairs.
#include <string>

#include "FuzzSupport.h"
#include "netlist/testpoints/TestFixtureFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    const std::string_view text = pxfuzz::AsText(data, size);
    tagFIXTUREMAPLINE line;
    if (!ParseFixtureMapLine(text, line))
        return 0;
    pxfuzz::Require(text.size() <= kFixtureMapLineMax && !line.pairs.empty() &&
                        line.pairs.size() <= kFixtureMapPairsMax,
                    "a map line stays within its bounds", std::string(text));
    std::string written = std::to_string(line.probe) + "  ";
    for (const TPt<long>& p : line.pairs)
        written += std::to_string(p.x) + "," + std::to_string(p.y) + "  ";
    tagFIXTUREMAPLINE again;
    if (written.size() > kFixtureMapLineMax)
        return 0;
    pxfuzz::Require(ParseFixtureMapLine(written, again), "a written map line parses", written);
    pxfuzz::Require(again.probe == line.probe && again.pairs == line.pairs, "the map line reads back the same",
                    written);
    return 0;
}
