// Pitch rule files: whatever a file holds reads into valid rules, and what is written reads back
// with the same lengths.
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "stencil/PitchRules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    PitchRuleList first;
    ParsePitchRules(first, pxfuzz::AsText(data, size));
    for (CPitchRule& r : first)
        pxfuzz::Require(r.IsValid() && r.MinWidth <= r.MaxWidth, "a read rule is not valid", FormatPitchRules(first));
    const std::string written = FormatPitchRules(first);
    PitchRuleList second;
    ParsePitchRules(second, written);
    pxfuzz::Require(second.size() == first.size(), "a written rule does not read back", written);
    const std::string again = FormatPitchRules(second);
    pxfuzz::Require(again == written, "pitch rules differ after a rewrite", written, again);
    return 0;
}
