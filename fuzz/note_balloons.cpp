// The body of a design's "$NoteBalloons" section: what reads writes back and reads again to the
// same records, in reverse order (the list's newest is written first and read last), without a
// refusal, and the counter line holds the counter.
#include <algorithm>

#include "FuzzSupport.h"
#include "docgraphics/NoteBalloons.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    uint8_t mode = 0;
    if (!pxfuzz::TakeMode(data, size, mode))
        return 0;
    tagNOTEBALLOONS balloons;
    ReadNoteBalloonSection(pxfuzz::AsText(data, size), balloons);
    const bool noStrokeFont = (mode & 1) != 0;
    const std::string text = WriteNoteBalloonSection(balloons, noStrokeFont);
    pxfuzz::Require(text.substr(0, text.find('\n')) == std::to_string(balloons.counter), "the counter line comes first",
                    text);
    tagNOTEBALLOONS again;
    pxfuzz::Require(ReadNoteBalloonSection(text, again) == 0, "a written section reads without refusal", text);
    pxfuzz::Require(again.list.size() == balloons.list.size(), "every record reads back", text);
    const std::size_t n = balloons.list.size();
    for (std::size_t i = 0; i < n && i < again.list.size(); ++i)
        pxfuzz::Require(SameStoredBalloon(again.list[i], balloons.list[n - 1 - i]), "a record reads back the same",
                        text);
    const long long counter = std::min<long long>(static_cast<long long>(balloons.counter) + static_cast<long long>(n),
                                                  kNoteBalloonCounterMax);
    pxfuzz::Require(again.counter == counter, "each record read takes the next name after the counter", text);
    return 0;
}
