/*
 * Ties the pins of a part to the items on the layers and answers what a pin holds, where it lies
 * and what it is called. Each pin record has one slot per kind of layer, with the item's unique id
 * and a cached store index, while the item carries the part's id as its mark; binding and clearing
 * must change both sides together. Lookups run from the slot to its layer and from there to the
 * item, through FindPinItem. An unassociated part is answered from its footprint and placement
 * instead, so the location and extent functions choose between the two sources.
 */
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/parts/PartRecord.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/DrillItems.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"

namespace {

// A pin lies at a point when it is closer than this.
constexpr int64_t kPinReach = 2540;

bool ValidPinRecord(const CPartBlock& part, int pin) { return pin >= 0 && pin < part.GetPinRecordCount(); }

// The cached store index of a slot is a cache: a const part still repairs it.
tagPARTPIN& PinRecordOf(const CPartBlock& part, int pin)
{
    // The caller must have checked the number with ValidPinRecord; there is no range check here.
    return const_cast<tagPARTPIN&>(part.GetPins()[static_cast<size_t>(pin)]);
}

}  // namespace

TPt<int> PartItemCentre(const CDbItem& item)
{
    const int type = item.GetType();
    // Flashes and drills have a location of their own, which need not be the middle of their
    // extents.
    if (type == ITEM_FLASH || type == ITEM_DRILL)
        return item.GetLocation();
    const TRct<int> r = item.GetExtents();
    // Added in 64 bits: 1500000000 and 1700000000 make 3200000000, which does not fit in 32 bits,
    // while half of it does.
    return TPt<int>(static_cast<int>((static_cast<int64_t>(r.x1) + r.x2) / 2),
                    static_cast<int>((static_cast<int64_t>(r.y1) + r.y2) / 2));
}

namespace {

bool WithinPinReach(const TPt<int>& a, const TPt<int>& b)
{
    const int64_t dx = static_cast<int64_t>(a.x) - b.x, dy = static_cast<int64_t>(a.y) - b.y;
    // Compares squares and so needs no root. The limit itself is outside: an offset of 2540 by 0
    // is no hit, 2539 by 0 is one, and so is 1796 by 1796.
    return dx * dx + dy * dy < kPinReach * kPinReach;
}

int PinSlotOfItem(const CDbItem& item)
{
    const CLayer* layer = item.GetLayer();
    return layer ? SlotOfLayerType(layer->Type) : kNoPinSlot;
}

void UnitePinBox(TRct<int>& box, const TRct<int>& r)
{
    if (r.IsEmpty())
        return;
    // An unset box, empty or all zeros, takes r as it is; widening it instead would draw the
    // origin into the result.
    if (box.IsEmpty() || (box.x1 == 0 && box.y1 == 0 && box.x2 == 0 && box.y2 == 0)) {
        box = r;
        return;
    }
    box = TRct<int>(std::min(box.x1, r.x1), std::min(box.y1, r.y1), std::max(box.x2, r.x2), std::max(box.y2, r.y2));
}

}  // namespace

// --- one pin record

int SlotOfLayerType(int layerType)
{
    // Must agree with LayerOfSlot, which goes the other way; a new slot needs a case in both.
    switch (layerType) {
    case LT_TOP:
        return PIN_SLOT_TOP;
    case LT_BOTTOM:
        return PIN_SLOT_BOTTOM;
    case LT_PASTE_TOP:
        return PIN_SLOT_PASTE_TOP;
    case LT_PASTE_BOT:
        return PIN_SLOT_PASTE_BOT;
    case LT_NC:
        return PIN_SLOT_DRILL;
    default:
        return kNoPinSlot;
    }
}

CLayer* LayerOfSlot(CLayerTable* design, uint32_t drillLayerId, int slot)
{
    if (!design)
        return nullptr;
    switch (slot) {
    case PIN_SLOT_TOP:
        return design->GetTopLayer();
    case PIN_SLOT_BOTTOM:
        return design->GetBottomLayer();
    case PIN_SLOT_PASTE_TOP:
        return design->FindLayerByType(LT_PASTE_TOP);
    case PIN_SLOT_PASTE_BOT:
        return design->FindLayerByType(LT_PASTE_BOT);
    case PIN_SLOT_DRILL:
        // The drill layer is found by its id and not by its type, so it is the part that says
        // which one it uses. The value 0xFFFFFFFF is -1 as an unsigned number and stands for no
        // drill layer.
        return drillLayerId == 0xFFFFFFFFu ? nullptr : design->FindLayerById(drillLayerId);
    default:
        return nullptr;
    }
}

// Resolves a slot to its item and repairs the cached index on the way. Null when the layer has no
// storage, the slot is empty or the item is gone; the id stays in the record in each case, so the
// item can be found again later.
CDbItem* FindPinItem(tagPARTPIN& pin, CLayer* layer, int slot)
{
    if (!layer || !layer->HasStorage() || slot < 0 || slot >= kPartPinSlots)
        return nullptr;
    const size_t s = static_cast<size_t>(slot);
    const uint32_t uid = pin.uid[s];
    if (uid == 0)
        return nullptr;
    // The id is compared even when the index leads to a live item, since the store may have put
    // another item in that place.
    if (pin.index[s] != -1) {
        CItemSlot* at = layer->GetSlot(pin.index[s]);
        if (at && at->HasLiveItem() && at->item->GetUniqueId() == uid)
            return at->item;
    }
    const int index = layer->FindItemByUID(static_cast<int>(uid));
    // Stored also when the search failed, so the stale index is not tried again.
    pin.index[s] = index;
    CItemSlot* at = index >= 0 ? layer->GetSlot(index) : nullptr;
    return at && at->HasLiveItem() ? at->item : nullptr;
}

void SetItemPartMark(CDbItem& item, int partId)
{
    // Items of other types carry no mark and are passed over without a word.
    switch (item.GetType()) {
    case ITEM_FLASH:
        static_cast<CDbFlash&>(item).SetPartId(partId);
        break;
    case ITEM_DRILL:
        static_cast<CDbDrill&>(item).SetBlockId(partId);
        break;
    case ITEM_SLOT:
        static_cast<CDbSlot&>(item).SetBlockId(partId);
        break;
    default:
        break;
    }
}

int ItemPartMark(const CDbItem& item) { return item.GetBlockId(); }

void BindPinSlotAs(tagPARTPIN& pin, CDbItem& item, int slot, int partId)
{
    if (slot < 0 || slot >= kPartPinSlots)
        return;
    const size_t s = static_cast<size_t>(slot);
    pin.uid[s] = item.GetUniqueId();
    // An item not yet in a store has no index; -1 makes the first lookup search by id. The mark of
    // an item the slot held before is not touched here.
    pin.index[s] = item.IsStored() ? item.GetStoreIndex() : -1;
    SetItemPartMark(item, partId);
}

void BindPinSlot(tagPARTPIN& pin, CDbItem& item, int partId)
{
    // The slot follows from the layer the item lies on; an item without a layer, or on a layer of
    // another type, is not bound.
    const int slot = PinSlotOfItem(item);
    if (slot != kNoPinSlot)
        BindPinSlotAs(pin, item, slot, partId);
}

// Returns whether the value changed, so a caller can tell a real change from a repeated setting.
bool SetPinMountType(tagPARTPIN& pin, int mountType)
{
    if (pin.mountType == mountType)
        return false;
    pin.mountType = mountType;
    return true;
}

bool PinHoldsPads(const tagPARTPIN& pin)
{
    // The drill slot is left out: a pin with only a drill has no pad.
    return pin.uid[PIN_SLOT_TOP] || pin.uid[PIN_SLOT_BOTTOM] || pin.uid[PIN_SLOT_PASTE_TOP] ||
           pin.uid[PIN_SLOT_PASTE_BOT];
}

bool PinHoldsItem(const tagPARTPIN& pin, CDbItem& item)
{
    const int slot = PinSlotOfItem(item);
    // The test against 0 keeps an empty slot from matching an item whose id is 0.
    return slot != kNoPinSlot && pin.uid[static_cast<size_t>(slot)] != 0 &&
           pin.uid[static_cast<size_t>(slot)] == item.GetUniqueId();
}

// Writes the mark on the items of the pin but keeps the ids, so the record can still find them;
// ClearPinSlot drops both.
void ReleasePinMarks(tagPARTPIN& pin, CLayerTable* design, uint32_t drillLayerId, int mark)
{
    for (int slot = 0; slot < kPartPinSlots; ++slot)
        if (pin.uid[static_cast<size_t>(slot)])
            if (CDbItem* item = FindPinItem(pin, LayerOfSlot(design, drillLayerId, slot), slot))
                SetItemPartMark(*item, mark);
}

void ClearPinSlot(tagPARTPIN& pin, CLayerTable* design, uint32_t drillLayerId, int slot)
{
    if (slot < 0 || slot >= kPartPinSlots)
        return;
    // The item is looked up before the id is wiped, because the id is the only way to it. When it
    // is not found the slot is emptied all the same.
    if (CDbItem* item = FindPinItem(pin, LayerOfSlot(design, drillLayerId, slot), slot))
        SetItemPartMark(*item, -1);
    pin.uid[static_cast<size_t>(slot)] = 0;
    pin.index[static_cast<size_t>(slot)] = -1;
}

void ClearBottomSide(tagPARTPIN& pin, CLayerTable* design, uint32_t drillLayerId)
{
    // The drill goes with either side, so a pin cleared on one side also loses its drill.
    for (int slot : {PIN_SLOT_BOTTOM, PIN_SLOT_PASTE_BOT, PIN_SLOT_DRILL})
        ClearPinSlot(pin, design, drillLayerId, slot);
}

void ClearTopSide(tagPARTPIN& pin, CLayerTable* design, uint32_t drillLayerId)
{
    for (int slot : {PIN_SLOT_TOP, PIN_SLOT_PASTE_TOP, PIN_SLOT_DRILL})
        ClearPinSlot(pin, design, drillLayerId, slot);
}

int UnbindItem(tagPARTPIN& pin, CDbItem& item)
{
    if (!PinHoldsItem(pin, item))
        return kNoPinSlot;
    // The slot is read from the item's layer, so the item must still be on that layer when it is
    // unbound. Neither the design nor the drill layer is needed, as the item is at hand.
    const int slot = PinSlotOfItem(item);
    pin.uid[static_cast<size_t>(slot)] = 0;
    pin.index[static_cast<size_t>(slot)] = -1;
    SetItemPartMark(item, -1);
    return slot;
}

// --- pins of a part

int PartPinCount(const CPartBlock& part)
{
    // An unassociated part may have lost its pin records, so the footprint tells the number;
    // without a footprint the records are counted after all.
    if (part.Unassociated)
        if (const CFootPrint* fp = PartFootprint(part))
            return fp->GetPinCount();
    return part.GetPinRecordCount();
}

CLayer* PartDrillLayer(const CPartBlock& part)
{
    if (part.DrlLyr == -1)
        return nullptr;
    CLayerTable* design = PartDesign(part);
    return design ? design->FindLayerById(static_cast<uint32_t>(part.DrlLyr)) : nullptr;
}

CDbItem* PartPinSlotItem(const CPartBlock& part, int pin, int slot)
{
    if (!ValidPinRecord(part, pin))
        return nullptr;
    // A DrlLyr of -1 turns into 0xFFFFFFFF here, which LayerOfSlot takes as no drill layer.
    return FindPinItem(PinRecordOf(part, pin), LayerOfSlot(PartDesign(part), static_cast<uint32_t>(part.DrlLyr), slot),
                       slot);
}

CDbItem* PartPinItem(const CPartBlock& part, int pin, CLayer** layerOut)
{
    // Set at once, so the caller gets null and no stale layer when nothing is found.
    if (layerOut)
        *layerOut = nullptr;
    // The pad on the part's own side comes first, and the paste pad stands in when there is none.
    for (int slot : {part.Top ? PIN_SLOT_TOP : PIN_SLOT_BOTTOM, part.Top ? PIN_SLOT_PASTE_TOP : PIN_SLOT_PASTE_BOT})
        if (CDbItem* item = PartPinSlotItem(part, pin, slot)) {
            // The drill layer id may be 0 here because neither of the two slots is the drill slot.
            if (layerOut)
                *layerOut = LayerOfSlot(PartDesign(part), 0, slot);
            return item;
        }
    return nullptr;
}

// Brings the pin records into the order of the footprint's pins. The list is taken by value, since
// the ordering and the caller's copy must not disturb each other.
void AssignPinsFromFlashes(CPartBlock& part, std::vector<CDbItem*> flashes)
{
    if (const CFootPrint* fp = PartFootprint(part))
        fp->OrderFlashesByPins(flashes, part.GetAngle());
    std::vector<tagPARTPIN>& pins = part.MutablePins();
    // The first record decides for the whole part: when it holds pads the records are only
    // rearranged, otherwise the flashes are bound to them afresh.
    if (!pins.empty() && PinHoldsPads(pins[0])) {
        for (size_t k = 0; k < pins.size() && k < flashes.size(); ++k) {
            if (!flashes[k] || PinHoldsItem(pins[k], *flashes[k]))
                continue;
            for (size_t later = k + 1; later < pins.size(); ++later)
                if (PinHoldsItem(pins[later], *flashes[k])) {
                    // Whole records change places, so paste pads and drill go along with the pad.
                    // Records holding C, A, B with the flashes A, B, C become A, C, B after the
                    // first step and A, B, C after the second. A flash that no later record holds
                    // leaves its record where it is.
                    std::swap(pins[k], pins[later]);
                    break;
                }
        }
    } else {
        for (size_t k = 0; k < pins.size() && k < flashes.size(); ++k)
            if (flashes[k])
                BindPinSlot(pins[k], *flashes[k], part.Id);
    }
    // Comes last, because the steps above may have put another record first.
    SetPartLocationFromPin1(part);
}

void RebindPinsToCurrentPads(CPartBlock& part)
{
    std::vector<CDbItem*> items;
    for (int i = 0; i < part.GetPinRecordCount(); ++i) {
        CDbItem* item = PartPinItem(part, i);
        // One pin without an item ends the whole attempt with nothing changed; a shorter list
        // would shift the flashes against the pins.
        if (!item)
            return;
        items.push_back(item);
    }
    AssignPinsFromFlashes(part, std::move(items));
}

CDbItem* PartPinPad(const CPartBlock& part, int pin, bool ownSide)
{
    // Comparing the two flags covers all four cases: a top part's own side and a bottom part's
    // other side are true == true and false == false, and both give the top slot.
    return PartPinSlotItem(part, pin, part.Top == ownSide ? PIN_SLOT_TOP : PIN_SLOT_BOTTOM);
}

CDbItem* PartPinPastePad(const CPartBlock& part, int pin)
{
    return PartPinSlotItem(part, pin, part.Top ? PIN_SLOT_PASTE_TOP : PIN_SLOT_PASTE_BOT);
}

CDbItem* PartPinDrill(const CPartBlock& part, int pin) { return PartPinSlotItem(part, pin, PIN_SLOT_DRILL); }

// Works for associated and unassociated parts alike, and out is written only when the result is
// true.
bool PartPinLocation(const CPartBlock& part, int pin, TPt<int>& out)
{
    if (pin < 0 || pin >= PartPinCount(part))
        return false;
    if (part.Unassociated) {
        const CFootPrint* fp = PartFootprint(part);
        if (!fp || pin >= fp->GetPinCount())
            return false;
        // Without pads the point comes from the footprint, carried through the part's placement.
        out = PlaceFootprintPoint(part, fp->pins[static_cast<size_t>(pin)].GetLocation(true));
        return true;
    }
    return PartPinPadLocation(part, pin, out);
}

bool PartPinPadLocation(const CPartBlock& part, int pin, TPt<int>& out)
{
    // Records may be kept while a part is unassociated, but their pads do not count as its places
    // then.
    if (part.Unassociated)
        return false;
    const CDbItem* item = PartPinItem(part, pin);
    if (!item)
        return false;
    out = PartItemCentre(*item);
    return true;
}

// Null means there is no such pin, and the empty text means the pin has no name; callers can tell
// the two apart.
const char* PartPinName(const CPartBlock& part, int pin)
{
    const CFootPrint* fp = PartFootprint(part);
    if (!fp || pin < 0 || pin >= fp->GetPinCount())
        return nullptr;
    const STRID name = fp->pins[static_cast<size_t>(pin)].name;
    const char* text = name ? StringPtr(name) : nullptr;
    return text ? text : "";
}

uint32_t PartPinNumber(const CPartBlock& part, int pin)
{
    const CFootPrint* fp = PartFootprint(part);
    // 0xFFFFFFFF stands for no such pin, as 0 could be a real order index.
    if (!fp || pin < 0 || pin >= fp->GetPinCount())
        return 0xFFFFFFFFu;
    return static_cast<uint32_t>(fp->pins[static_cast<size_t>(pin)].orderIndex);
}

int PartPinIndexOfItem(const CPartBlock& part, CDbItem& item)
{
    const int slot = PinSlotOfItem(item);
    if (slot == kNoPinSlot)
        return -1;
    const uint32_t uid = item.GetUniqueId();
    const auto& pins = part.GetPins();
    // Compares recorded ids only, so no layer is searched and the item need not be in its store.
    for (size_t i = 0; i < pins.size(); ++i)
        if (pins[i].uid[static_cast<size_t>(slot)] == uid && uid != 0)
            return static_cast<int>(i);
    return -1;
}

const CPin* PartFootprintPinOfItem(const CPartBlock& part, CDbItem& item)
{
    const CFootPrint* fp = PartFootprint(part);
    if (!fp)
        return nullptr;
    // The records are asked first, as they are exact. An item that is not bound is matched by its
    // centre, which also gives a name to an item lying on a pin.
    int index = PartPinIndexOfItem(part, item);
    if (index < 0)
        index = PartFindPinAt(part, PartItemCentre(item));
    // Records and footprint pins are counted separately, so an index valid for the one is checked
    // against the other.
    return index >= 0 && index < fp->GetPinCount() ? &fp->pins[static_cast<size_t>(index)] : nullptr;
}

const char* PartPinNameOfItem(const CPartBlock& part, CDbItem& item)
{
    const CPin* pin = PartFootprintPinOfItem(part, item);
    if (!pin)
        return nullptr;
    const char* text = pin->name ? StringPtr(pin->name) : nullptr;
    return text ? text : "";
}

const char* PartPinNameOfDrill(const CPartBlock& part, CDbItem& item)
{
    const uint32_t uid = item.GetUniqueId();
    const auto& pins = part.GetPins();
    // Looks in the drill slot whatever layer the item lies on, while PartPinIndexOfItem takes the
    // slot from the item's layer.
    for (size_t i = 0; i < pins.size(); ++i)
        if (uid != 0 && pins[i].uid[PIN_SLOT_DRILL] == uid)
            return PartPinName(part, static_cast<int>(i));
    return nullptr;
}

int PartFindPinAt(const CPartBlock& part, const TPt<int>& at)
{
    const int count = PartPinCount(part);
    for (int i = 0; i < count; ++i) {
        TPt<int> p;
        // Returns the first pin within reach in pin order, which is not necessarily the nearest
        // one.
        if (PartPinLocation(part, i, p) && WithinPinReach(p, at))
            return i;
    }
    return -1;
}

void PartCountPastePads(const CPartBlock& part, int& found, int& expected)
{
    const bool smt = PartIsNotThruHole(part);
    const int count = part.GetPinRecordCount();
    // A part of 8 pins should have 8 paste pads on its own side when it is not through-hole, and
    // 16 over both sides when it is.
    expected = smt ? count : 2 * count;
    found = 0;
    for (const tagPARTPIN& pin : part.GetPins()) {
        if (smt) {
            found += pin.uid[part.Top ? PIN_SLOT_PASTE_TOP : PIN_SLOT_PASTE_BOT] != 0;
        } else {
            found += pin.uid[PIN_SLOT_PASTE_TOP] != 0;
            found += pin.uid[PIN_SLOT_PASTE_BOT] != 0;
        }
    }
}

int PartCountOwnPastePads(const CPartBlock& part, bool& all)
{
    // Stays true for a part without pin records, so the returned 0 has to be looked at together
    // with it.
    all = true;
    int n = 0;
    for (const tagPARTPIN& pin : part.GetPins()) {
        if (pin.uid[part.Top ? PIN_SLOT_PASTE_TOP : PIN_SLOT_PASTE_BOT])
            ++n;
        else
            all = false;
    }
    return n;
}

bool PartHoldsPadsOnLayerType(const CPartBlock& part, int layerType)
{
    // A layer type that has no slot gives false, the same as a layer on which the part has no
    // pads.
    const int slot = SlotOfLayerType(layerType);
    if (slot == kNoPinSlot)
        return false;
    for (const tagPARTPIN& pin : part.GetPins())
        if (pin.uid[static_cast<size_t>(slot)])
            return true;
    return false;
}

TRct<int> PartPinExtents(const CPartBlock& part, int pin, bool ownSide)
{
    TRct<int> box = TRct<int>::Empty();
    if (!ValidPinRecord(part, pin))
        return box;
    const bool top = part.Top == ownSide;
    // Covers copper and paste pads of one side; the drill is left out. The box stays empty when
    // neither is found.
    for (int slot : {top ? PIN_SLOT_TOP : PIN_SLOT_BOTTOM, top ? PIN_SLOT_PASTE_TOP : PIN_SLOT_PASTE_BOT})
        if (const CDbItem* item = PartPinSlotItem(part, pin, slot))
            UnitePinBox(box, item->GetExtents());
    return box;
}

// --- box

TRct<int> PartPadsExtents(const CPartBlock& part)
{
    TRct<int> box = TRct<int>::Empty();
    if (!part.Unassociated) {
        // Stops before the drill slot, so drills do not widen the box.
        for (int i = 0; i < part.GetPinRecordCount(); ++i)
            for (int slot = 0; slot < PIN_SLOT_DRILL; ++slot)
                if (const CDbItem* item = PartPinSlotItem(part, i, slot))
                    UnitePinBox(box, item->GetExtents());
    } else if (const CFootPrint* fp = PartFootprint(part)) {
        for (const CPin& pin : fp->pins) {
            // Each pin adds a box without width or height, so an unassociated part's box reaches
            // to its pin centres and not to the pad edges.
            const TPt<int> at = PlaceFootprintPoint(part, pin.GetLocation(true));
            UnitePinBox(box, TRct<int>(at.x, at.y, at.x, at.y));
        }
    }
    return box;
}

TRct<int> PartOutlineExtents(const CPartBlock& part)
{
    TRct<int> box = TRct<int>::Empty();
    if (const CFootPrint* fp = PartFootprint(part))
        for (const CPolyCrn& corner : fp->outline.GetCrns()) {
            // The corners are placed one by one and boxed afterwards; boxing the outline first and
            // turning that box would give too large a result at odd angles.
            const TPt<int> at = PlaceFootprintPoint(part, corner.Loc());
            UnitePinBox(box, TRct<int>(at.x, at.y, at.x, at.y));
        }
    return box;
}

TRct<int> ComputePartExtents(const CPartBlock& part)
{
    TRct<int> box = PartPadsExtents(part);
    // An empty outline leaves the pads' box as it is, and with no pads found the outline alone
    // makes the box.
    UnitePinBox(box, PartOutlineExtents(part));
    return box;
}
