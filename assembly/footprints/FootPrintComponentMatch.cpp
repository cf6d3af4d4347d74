// The library footprint an IPC component's pins fit: named, placed and padded alike.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "apertures/Aperture.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/identify/IpcComponent.h"
#include "core/TPt.h"
#include "model/DbItem.h"

namespace {

// The index of the footprint's pin of that name; -1 when it has none.
int PinNamed(const CFootPrint& fp, const std::string& name)
{
    // Names are compared exactly, and if several pins share a name the first in footprint order is
    // returned.
    for (int i = 0; i < fp.GetPinCount(); ++i)
        if (fp.GetPinName(i) == name)
            return i;
    return -1;
}

// Tests for a pure shift: no turn is tried, so a footprint fits only in the orientation it is
// stored in. Pins are paired by name, whatever their order.
bool ComponentFits(const CFootPrint& fp, CIPCComponent& component, CLayerTable* design, int tolerance)
{
    if (fp.GetPinCount() != static_cast<int>(component.pins.size()) || component.pins.empty())
        return false;
    const CApertureList& apertures = fp.GetApertures();
    // The first pin sets the offset and the others must repeat it, per axis, within the tolerance.
    // With pin 1 at 1000 over 0 the offset is 1000; a pin at 1105 over 100 is then off by 5. The
    // 64-bit type keeps the differences from overflowing.
    TPt<int64_t> offset;
    for (size_t i = 0; i < component.pins.size(); ++i) {
        CIPCPin& pin = component.pins[i];
        const int index = PinNamed(fp, pin.name);
        if (index < 0)
            return false;
        const CPin& fpPin = fp.pins[static_cast<size_t>(index)];
        const TPt<int> at = fpPin.GetLocation(true);
        if (i == 0)
            offset = TPt<int64_t>(static_cast<int64_t>(pin.x) - at.x, static_cast<int64_t>(pin.y) - at.y);
        if (std::llabs(static_cast<int64_t>(pin.x) - at.x - offset.x) > tolerance ||
            std::llabs(static_cast<int64_t>(pin.y) - at.y - offset.y) > tolerance)
            return false;
        // A pin without a pad is accepted on its name and place alone; a pad whose aperture cannot
        // be found rejects the footprint.
        const CDbItem* pad = pin.GetPad(design);
        if (!pad)
            continue;
        const CAperture* flash = pad->GetAperture(pad->GetDCodeValue());
        if (!flash || !fpPin.MatchesFlashAperture(apertures, *flash, 0, tolerance))
            return false;
    }
    return true;
}

}  // namespace

// The first fitting footprint in library order wins, even if a later one fits more closely. The
// library keeps ownership of the result.
CFootPrint* CFootPrintLibrary::FindForComponent(CIPCComponent& component, int tolerance) const
{
    for (const auto& fp : footprints)
        if (fp && !fp->deleted && ComponentFits(*fp, component, owner, tolerance))
            return fp.get();
    return nullptr;
}
