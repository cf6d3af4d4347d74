// The transform text ("x, y, angle, mirror, mirror"): what reads is written and reads back the same.
#include "FuzzSupport.h"
#include "core/Transform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    CTransform first;
    if (!first.FromText(pxfuzz::AsText(data, size)))
        return 0;
    const std::string written = first.ToText();
    CTransform second;
    pxfuzz::Require(second.FromText(written), "written transform text refused", written);
    pxfuzz::Require(second == first, "transform differs after a rewrite", written, second.ToText());
    return 0;
}
