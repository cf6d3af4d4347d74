/*
 * Answers questions about a part's footprint, device and pins, and passes part building and pad
 * binding on to the functions that do the work. Lookups by number go through the footprint library
 * of a design, while those by part use the footprint or device found for it. A failed lookup
 * returns false, zero or null and leaves the output arguments untouched, so callers must test the
 * result before reading them. The catalog has no data of its own here; FinishSetup is the one step
 * with an order to keep, as it binds again after a fit.
 */
#include "assembly/footprints/FootPrintCatalog.h"

#include <memory>
#include <string>
#include <vector>

#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/PasteShapes.h"
#include "assembly/identify/IpcComponent.h"
#include "assembly/parts/PadBinding.h"
#include "assembly/parts/PartFit.h"
#include "assembly/parts/PartRecord.h"
#include "layers/LayerTable.h"
#include "model/PartBlock.h"

namespace {

// Null stands for both a design without a library and a number the library does not know; callers
// treat the two alike.
const CFootPrint* CatalogFootPrint(const CLayerTable& design, int number)
{
    const CFootPrintLibrary* library = FindFootPrintLibrary(design);
    return library ? library->FindFootPrintById(number) : nullptr;
}

}  // namespace

bool CFootPrintCatalog::GetFootprintName(const CLayerTable& design, int footprint, std::string& name)
{
    const CFootPrint* fp = CatalogFootPrint(design, footprint);
    if (!fp)
        return false;
    name = fp->name;
    return true;
}

bool CFootPrintCatalog::GetFootprintPinName(const CLayerTable& design, int footprint, int pin, std::string& name)
{
    const CFootPrint* fp = CatalogFootPrint(design, footprint);
    // Pins count from 0, so a footprint with 8 pins accepts 0 to 7.
    if (!fp || pin < 0 || pin >= fp->GetPinCount())
        return false;
    name = fp->GetPinName(pin);
    return true;
}

int CFootPrintCatalog::GetStencilCoverage(const CPartBlock& part)
{
    // A part may have no owner; that, a missing library and an unknown footprint all give a
    // coverage of 0.
    const CLayerTable* design = part.GetOwner();
    const CFootPrintLibrary* library = design ? FindFootPrintLibrary(*design) : nullptr;
    CFootPrint* fp = library ? library->FindFootPrintById(static_cast<int>(part.FootPrintId)) : nullptr;
    return fp ? CountPinsWithCurrentShapeSet(*fp) : 0;
}

bool CFootPrintCatalog::GetFootprint(const CPartBlock& part, std::string& name)
{
    const CFootPrint* fp = PartFootprint(part);
    if (!fp)
        return false;
    name = fp->name;
    return true;
}

bool CFootPrintCatalog::GetDevice(const CPartBlock& part, std::string& name, std::string& number)
{
    const CDevice* device = PartDevice(part);
    if (!device)
        return false;
    name = device->name;
    number = device->partNumber;
    return true;
}

bool CFootPrintCatalog::GetDeviceFields(const CPartBlock& part, tagCATALOGDEVICE& fields)
{
    const CDevice* device = PartDevice(part);
    if (!device)
        return false;
    fields.name = device->name;
    fields.number = device->partNumber;
    fields.description = device->description;
    fields.value = device->value;
    fields.tolerance = device->tolerance;
    return true;
}

CFootPrintCatalog& FootPrintCatalog()
{
    // Created on first use and not deleted, so the reference stays valid even for code that runs
    // while the program shuts down.
    static CFootPrintCatalog* const catalog = new CFootPrintCatalog;
    return *catalog;
}

// A part marked Unassociated keeps its pins as they are; the per-layer variant below follows the
// same rule.
void CFootPrintCatalog::LinkAllPads(CPartBlock& part)
{
    if (!part.Unassociated)
        BindPads(part);
}

void CFootPrintCatalog::LinkPads(CPartBlock& part, CLayer* layer)
{
    if (layer && !part.Unassociated)
        BindPadsOnLayer(part, *layer);
}

// The search belongs to the pin type, so a temporary pin is filled with the position, side and
// through flag just to ask it for its pad.
CDbItem* CFootPrintCatalog::FindComponentPad(const TPt<int>& at, bool top, bool through)
{
    CIPCPin pin;
    pin.x = at.x;
    pin.y = at.y;
    pin.top = top;
    pin.through = through;
    return pin.GetPad(nullptr);
}

// Works on the current design, not on one passed in. False means no library or no matching
// footprint; true with an empty list means that every footprint pin was found.
bool CFootPrintCatalog::GetFootprintPinsMissing(const std::vector<tagCATALOGPIN>& pins, int tolerance,
                                               std::vector<std::string>& missing)
{
    CLayerTable* design = GetLayerTable();
    const CFootPrintLibrary* library = design ? FindFootPrintLibrary(*design) : nullptr;
    if (!library)
        return false;
    // The given pins are put into a temporary component, the form in which the library searches
    // for a footprint within the tolerance.
    CIPCComponent component;
    for (const tagCATALOGPIN& p : pins) {
        CIPCPin pin;
        pin.name = p.name;
        pin.x = p.at.x;
        pin.y = p.at.y;
        pin.top = p.top;
        pin.through = p.through;
        component.pins.push_back(pin);
    }
    const CFootPrint* fp = library->FindForComponent(component, tolerance);
    if (!fp)
        return false;
    // Cleared only once a footprint is found. For a footprint with pins 1, 2 and 3 and given pins
    // 1 and 3, the result is just 2.
    missing.clear();
    for (int i = 0; i < fp->GetPinCount(); ++i)
        if (!component.FindPin(fp->GetPinName(i)))
            missing.push_back(fp->GetPinName(i));
    return true;
}

std::unique_ptr<CPartBlock> CFootPrintCatalog::BuildPartBlock(CLayerTable* owner, CFootPrint* footprint, CDevice* device,
                                                              const std::vector<CDbItem*>& pads, int angle,
                                                              const std::string& refDes, CAnalysisErrorList* errors)
{
    return BuildPartFromPads(owner, footprint, device, pads, angle, refDes, errors);
}

// Fits the part and binds the remaining slots again only if the fit changed the pads on the part's
// own side. The pads are therefore noted before and after, in pin order.
void CFootPrintCatalog::FinishSetup(CPartBlock& part)
{
    const int side = part.Top ? PIN_SLOT_TOP : PIN_SLOT_BOTTOM;
    std::vector<CDbItem*> before;
    for (int k = 0; k < part.GetPinRecordCount(); ++k)
        before.push_back(PartPinSlotItem(part, k, side));
    FitPlacement(part);
    std::vector<CDbItem*> after;
    // The side is read from the part again instead of reusing the value from before the fit, so
    // the comparison follows the part should its side differ now.
    for (int k = 0; k < part.GetPinRecordCount(); ++k)
        after.push_back(PartPinSlotItem(part, k, part.Top ? PIN_SLOT_TOP : PIN_SLOT_BOTTOM));
    // Same pads in the same order: the other slots still belong to them and need no work.
    if (after == before)
        return;
    // The fit gave the pins other copper pads than the construction bound the paste, opposite
    // and drill slots by: bind those again under the pads the pins now have.
    CLayerTable* design = part.GetOwner();
    const bool through = !PartIsNotThruHole(part);
    // Clearing comes before binding, so that no item of the old binding remains in a slot the new
    // one does not fill. The part's own copper slot is left out, since it holds what the fit just
    // set: a top part clears both paste slots and the bottom slot. The drill slot is cleared only
    // for through-hole parts, the only ones that get it bound again by the call below.
    for (tagPARTPIN& pin : part.MutablePins()) {
        for (int slot : {PIN_SLOT_PASTE_TOP, PIN_SLOT_PASTE_BOT, part.Top ? PIN_SLOT_BOTTOM : PIN_SLOT_TOP})
            ClearPinSlot(pin, design, static_cast<uint32_t>(part.DrlLyr), slot);
        if (through)
            ClearPinSlot(pin, design, static_cast<uint32_t>(part.DrlLyr), PIN_SLOT_DRILL);
    }
    if (through)
        BindThroughHole(part, nullptr, nullptr, 2540);
    BindPads(part);
}
