// A V-cut draw's "^VCUT" text as Query Item reads it: what parses writes back and reads again to
// the same angle, tolerances and lengths.
#include <cstring>

#include "FuzzSupport.h"
#include "view/ItemQuery.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    const auto v = ParseVcutText(pxfuzz::AsText(data, size));
    if (!v)
        return 0;
    const std::string text = FormatVcutText(*v);
    const auto again = ParseVcutText(text);
    pxfuzz::Require(again.has_value(), "a written V-cut text parses", text);
    pxfuzz::Require(again->angle == v->angle && again->plus == v->plus && again->minus == v->minus &&
                        std::memcmp(again->lengths, v->lengths, sizeof v->lengths) == 0,
                    "the V-cut text reads back the same", text);
    pxfuzz::Require(FormatVcutText(*again) == text, "the V-cut text writes back the same", text);
    (void)VcutAngleText(*again);
    return 0;
}
