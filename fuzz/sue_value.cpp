// The text form of the stack-up editor's values ("SUEValue{BlankZero{1}, ValidTypes{...}, type,
// value[, plus, minus, percent]}"): what reads is written, and the written text reads back to the
// same value and the same text.
#include <string>

#include "FuzzSupport.h"
#include "layers/SUEValue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    SUEValue first;
    if (!first.FromText(pxfuzz::AsText(data, size)))
        return 0;
    const std::string written = first.ToText();
    SUEValue second;
    pxfuzz::Require(second.FromText(written), "the written value is refused", written);
    const std::string rewritten = second.ToText();
    pxfuzz::Require(rewritten == written, "the value differs after a rewrite", written, rewritten);
    // The other forms of a value read from outside text.
    (void)first.FullText(true);
    (void)first.FullText(false);
    pxdb::CReqSetProperty prop;
    first.ToProperty(prop);
    SUEValue fromProperty = first;
    fromProperty.FromProperty(prop);
    for (int type = -1; type <= kSueTypeCount; ++type)
        (void)second.SetType(type);
    (void)second.SetPercent(!second.IsPercent());
    return 0;
}
