/*
 * Resolves a part's footprint, device, pad items and extents from the design's kept library text
 * and its layers. The text is parsed on first use and cached for each design, and the other
 * functions reach footprints through that cache. Footprint coordinates go through
 * PlaceFootprintPoint before they are compared with anything in the design. Footprint and device
 * pointers lead into the cached library, so they should not be held across a change of the kept
 * text.
 */
#include "parts/PartShapes.h"

#include <algorithm>
#include <map>
#include <memory>

#include "appsvc/LogList.h"
#include "core/Session.h"
#include "io/native/DesignContext.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"

namespace {

// One design's library, read again when the design file's kept text is another.
struct tagPARTSLIBRARY {
    // Held weakly so the cache does not keep a closed design's text alive. Together with data and
    // size it only identifies the text last parsed; data is compared and never read through.
    std::weak_ptr<CDesignKeptText> kept;
    const char* data = nullptr;
    size_t size = 0;
    bool read = false;
    CFootprintLibrary library;
};

std::map<const CLayerTable*, tagPARTSLIBRARY>& PartsLibraries()
{
    static CSessionValue<std::map<const CLayerTable*, tagPARTSLIBRARY>> v(SessionTier::Domain, "parts.libraries");
    return *v;
}

const std::string* KeptLibraryText(const CLayerTable& design)
{
    if (!design.keptText)
        return nullptr;
    const auto& sections = design.keptText->sections;
    const auto it = sections.find("$FootPrintLibrary");
    return it == sections.end() ? nullptr : &it->second;
}

// A rectangle's union that takes the other whole when it is empty.
void UnitePartBox(TRct<int>& box, const TRct<int>& r)
{
    if (r.IsEmpty())
        return;
    // An empty box is replaced, not merged, so its coordinates never enter the minimum and
    // maximum. Otherwise (0, 0, 10, 10) with (5, -3, 20, 4) gives (0, -3, 20, 10).
    if (box.IsEmpty()) {
        box = r;
        return;
    }
    box = TRct<int>(std::min(box.x1, r.x1), std::min(box.y1, r.y1), std::max(box.x2, r.x2), std::max(box.y2, r.y2));
}

}  // namespace

// A part without an owner is taken to belong to the current design; the result is null when there
// is none either.
CLayerTable* PartDesign(const CPartBlock& part) { return part.GetOwner() ? part.GetOwner() : GetLayerTable(); }

const CFootprintLibrary& DesignFootprints(CLayerTable* design)
{
    static const CFootprintLibrary none;
    if (!design)
        return none;
    const std::string* text = KeptLibraryText(*design);
    auto& all = PartsLibraries();
    if (!text) {
        // Dropping the entry frees the parsed library, which ends references returned earlier for
        // this design.
        all.erase(design);
        return none;
    }
    tagPARTSLIBRARY& entry = all[design];
    // The map key is only an address, which a later design may reuse. Comparing the kept text as
    // well makes such a design parse its own library; an expired weak pointer locks to null and so
    // never matches.
    if (!entry.read || entry.kept.lock() != design->keptText || entry.data != text->data() ||
        entry.size != text->size()) {
        entry.kept = design->keptText;
        entry.data = text->data();
        entry.size = text->size();
        // Set before parsing, so text that fails is not parsed again on each call and the warning
        // appears once for that text. Whatever was read is still returned.
        entry.read = true;
        if (!entry.library.Read(*text))
            AddLogLine("The design's footprint library could not be read whole; parts of the footprints after the "
                       "fault are not drawn.",
                       LOG_WARNING);
    }
    return entry.library;
}

bool DesignMirrorsBottomImplicitly(CLayerTable* design)
{
    if (!design || !design->keptText)
        return false;
    const auto& values = design->keptText->values;
    const auto it = values.find("ImplicitMirrorBottom");
    // Only the exact text "Yes" turns this on; a missing value or another spelling counts as off.
    return it != values.end() && it->second == "Yes";
}

// The id 0xFFFFFFFF means none. A footprint id on the part decides over the footprint its device
// belongs to. With a footprint but no device id, the footprint's first device stands in: devices A
// and B give A. A device id that is set but not found gets no such substitute.
const tagFOOTPRINT* PartFootprint(const CPartBlock& part, const tagFOOTPRINTDEVICE** device)
{
    const CFootprintLibrary& library = DesignFootprints(PartDesign(part));
    const tagFOOTPRINT* byDevice = nullptr;
    const tagFOOTPRINTDEVICE* d = part.DeviceId != 0xFFFFFFFFu ? library.FindDevice(part.DeviceId, &byDevice) : nullptr;
    const tagFOOTPRINT* fp = part.FootPrintId != 0xFFFFFFFFu ? library.FindFootprint(part.FootPrintId) : byDevice;
    if (!d && fp && part.DeviceId == 0xFFFFFFFFu && !fp->devices.empty())
        d = &fp->devices.front();
    if (device)
        *device = d;
    return fp;
}

TPt<int> PlaceFootprintPoint(const CPartBlock& part, const TPt<int>& p)
{
    TPt<int> q = p;
    // The mirroring is about the footprint's own origin, so it has to come before the placement
    // moves and turns the point: (30, 10) on a bottom part first becomes (-30, 10).
    if (!part.Top && DesignMirrorsBottomImplicitly(PartDesign(part)))
        q.x = -q.x;
    part.GetPlacementTransform().Transform(q);
    return q;
}

CDbItem* PartPinItem(const CPartBlock& part, int pin, CLayer** layerOut)
{
    if (layerOut)
        *layerOut = nullptr;
    const auto& pins = part.GetPins();
    CLayerTable* design = PartDesign(part);
    if (!design || pin < 0 || static_cast<size_t>(pin) >= pins.size())
        return nullptr;
    // Only the part's own side is searched, copper before paste. The two arrays run in parallel,
    // so slot and layer type at one index must belong together.
    const int slots[2] = {part.Top ? PIN_SLOT_TOP : PIN_SLOT_BOTTOM,
                          part.Top ? PIN_SLOT_PASTE_TOP : PIN_SLOT_PASTE_BOT};
    const int types[2] = {part.Top ? LT_TOP : LT_BOTTOM, part.Top ? LT_PASTE_TOP : LT_PASTE_BOT};
    for (int i = 0; i < 2; ++i) {
        const uint32_t uid = pins[static_cast<size_t>(pin)].uid[static_cast<size_t>(slots[i])];
        CLayer* layer = design->FindLayerByType(types[i]);
        if (!uid || !layer || !layer->HasStorage())
            continue;
        const int index = layer->FindItemByUID(static_cast<int>(uid));
        CItemSlot* slot = index >= 0 ? layer->GetSlot(index) : nullptr;
        if (slot && slot->HasLiveItem()) {
            if (layerOut)
                *layerOut = layer;
            return slot->item;
        }
    }
    return nullptr;
}

// An associated part is measured by its live pad items on either side, an unassociated one by its
// placed footprint pins, which count as points without pad size. The footprint outline is added in
// both cases.
TRct<int> ComputePartExtents(const CPartBlock& part)
{
    TRct<int> box = TRct<int>::Empty();
    const tagFOOTPRINT* fp = PartFootprint(part);
    if (!part.Unassociated) {
        CLayerTable* design = PartDesign(part);
        // The position in this array is also the index into the pin's uid array, so the order must
        // match the pin slots.
        const int slotTypes[4] = {LT_TOP, LT_BOTTOM, LT_PASTE_TOP, LT_PASTE_BOT};
        for (const tagPARTPIN& pin : part.GetPins())
            for (int s = 0; s < 4; ++s) {
                CLayer* layer =
                    design && pin.uid[static_cast<size_t>(s)] ? design->FindLayerByType(slotTypes[s]) : nullptr;
                if (!layer || !layer->HasStorage())
                    continue;
                const int index = layer->FindItemByUID(static_cast<int>(pin.uid[static_cast<size_t>(s)]));
                CItemSlot* slot = index >= 0 ? layer->GetSlot(index) : nullptr;
                if (slot && slot->HasLiveItem())
                    UnitePartBox(box, slot->item->GetExtents());
            }
    } else if (fp) {
        for (const tagFOOTPRINTPIN& pin : fp->pins) {
            const TPt<int> at = PlaceFootprintPoint(part, pin.Placed());
            UnitePartBox(box, TRct<int>(at.x, at.y, at.x, at.y));
        }
    }
    if (fp)
        for (const TPt<int>& corner : fp->outline) {
            // Corners are placed one by one before being united, so the box also fits a rotated
            // part.
            const TPt<int> at = PlaceFootprintPoint(part, corner);
            UnitePartBox(box, TRct<int>(at.x, at.y, at.x, at.y));
        }
    return box;
}

bool CPartGeometryProvider::GetPartExtents(const CPartBlock& part, TRct<int>& out)
{
    // The box is written even when the answer is false, which means that nothing of the part could
    // be measured.
    out = ComputePartExtents(part);
    return !out.IsEmpty();
}
