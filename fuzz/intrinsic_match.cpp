// Custom-aperture definitions read from a "$CustomApertureData" section, each matched against the
// standard shapes. First byte: the tolerance (0.1 to 5.0 percent in 50 steps, low bits) and the
// step count (high bits, 1 to 8). A match is a standard aperture whose outline can be built; no
// match is no failure. The tolerance is the caller's again afterwards.
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "apertures/Graphic.h"
#include "apertures/IntrinsicMatcher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    uint8_t mode = 0;
    if (!pxfuzz::TakeMode(data, size, mode))
        return 0;
    const double tolerance = 0.1 + (mode % 50) * 0.1;
    const int steps = 1 + ((mode >> 5) & 7);
    CApertureList list(false);
    CApTextFile file{std::string(pxfuzz::AsText(data, size))};
    if (ReadCustomApertures(file, list) <= 0)
        return 0;
    const int count = std::min(list.GetCustomApCount(), 16);
    for (int k = 0; k < count; ++k) {
        CCustomAp* def = list.GetCustomApAt(k);
        if (!def)
            continue;
        CIntrinsicMatcher m;
        m.tolerance = 0.5;
        m.SetAngleTolerance();
        m.Reset();
        std::unique_ptr<CAperture> ap(m.MatchCustom(*def, tolerance, steps));
        pxfuzz::Require(m.tolerance == 0.5, "the matcher's tolerance was not restored");
        if (ap) {
            pxfuzz::Require(!ap->IsCustom(), "a match is a custom");
            pxfuzz::Require(ap->GetOutline() != nullptr, "a match without outline");
        }
    }
    return 0;
}
