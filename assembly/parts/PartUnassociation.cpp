#include "assembly/parts/PartUnassociation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "analysis/AnalysisError.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/parts/FlashIndex.h"
#include "assembly/parts/PadBinding.h"
#include "assembly/parts/PartAssociation.h"
#include "assembly/parts/PartRecord.h"
#include "core/Session.h"
#include "core/Transform.h"
#include "core/TRct.h"
#include "geom/PointOps.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/DrillItems.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PartBlock.h"

std::vector<int32_t>& PartsReleasedByEdits()
{
    static CSessionValue<std::vector<int32_t>> list(SessionTier::Domain, "assembly.partsReleasedByEdits");
    return *list;
}

std::vector<CPartBlock*> ReleasedPartsOf(const CLayerTable& design)
{
    const std::vector<int32_t>& list = PartsReleasedByEdits();
    std::vector<CPartBlock*> parts;
    if (list.empty())
        return parts;
    // One walk of the design's parts, not one per listed part (an origin change lists them all).
    std::unordered_map<int32_t, CPartBlock*> byId;
    for (CPartBlock* part : design.GetPartBlocks())
        byId.emplace(part->Id, part);
    // A part associated again by other means (Associate Parts) has left the list.
    for (int32_t id : list)
        if (const auto it = byId.find(id); it != byId.end() && it->second && it->second->Unassociated) {
            parts.push_back(it->second);
            it->second = nullptr;
        }
    return parts;
}

int CountReleasedParts(const CLayerTable& design) { return static_cast<int>(ReleasedPartsOf(design).size()); }

void ForgetReleasedPart(int32_t id) { std::erase(PartsReleasedByEdits(), id); }

namespace {

void ForgetReleasedParts(const std::unordered_set<int32_t>& ids)
{
    if (!ids.empty())
        std::erase_if(PartsReleasedByEdits(), [&](int32_t id) { return ids.count(id) != 0; });
}

}  // namespace

namespace {

void ListReleased(int32_t id)
{
    std::vector<int32_t>& list = PartsReleasedByEdits();
    // Repeats are dropped where the list is read: a search here would cost a walk per part.
    list.push_back(id);
}

// The largest distance between a pin's placed footprint position and its pad; -1 when no pin has both.
int32_t LargestPinOffset(const CPartBlock& part, const CFootPrint& fp)
{
    double largest = -1;
    const int n = std::min(fp.GetPinCount(), part.GetPinRecordCount());
    for (int i = 0; i < n; ++i) {
        TPt<int> pad;
        if (!PartPinPadLocation(part, i, pad))
            continue;
        const TPt<int> placed = PlaceFootprintPoint(part, fp.GetPinLocation(i));
        largest = std::max(largest, std::hypot(double(placed.x) - pad.x, double(placed.y) - pad.y));
    }
    return largest < 0 ? -1 : static_cast<int32_t>(std::lround(largest));
}

// Fiducial flashes on a side's copper layer named after one of the parts lose the name and the
// mark; one walk of the layer for all of them.
void ReleaseFiducials(CLayerTable* design, bool top, const std::unordered_set<std::string>& names)
{
    CLayer* layer = design && !names.empty() ? (top ? design->GetTopLayer() : design->GetBottomLayer()) : nullptr;
    if (!layer || !layer->HasStorage())
        return;
    for (int64_t i = 0, n = layer->GetSlotCount(); i < n; ++i) {
        CItemSlot* s = layer->GetSlot(i);
        if (!s || !s->HasLiveItem() || s->item->GetType() != ITEM_FLASH)
            continue;
        auto* flash = static_cast<CDbFlash*>(s->item);
        if (flash->GetPartId() != CDbFlash::kPartFiducial)
            continue;
        const char* name = flash->GetFiducialName();
        if (name && names.count(name))
            flash->ClearFiducial();
    }
}

bool OwnCopperAtPin1(const CPartBlock& part)
{
    const std::vector<tagPARTPIN>& pins = part.GetPins();
    return !pins.empty() && pins.front().uid[part.Top ? PIN_SLOT_TOP : PIN_SLOT_BOTTOM] != 0;
}

CLayer* LayerOfItem(CLayerTable& design, const CDbItem& item)
{
    if (CLayer* layer = item.GetLayer())
        return layer;
    const int n = item.GetLayerNumber();
    return design.IsValidLayer(n, false) ? design.GetLayer(n) : nullptr;
}

}  // namespace

namespace {

// Unassociate without the fiducials; true when the part was parked and listed.
bool ParkPart(CPartBlock& part, bool keepPins)
{
    if (part.Unassociated)
        return false;
    const CFootPrint* fp = PartFootprint(part);
    if (!fp || (fp->GetPinCount() > 0 && part.GetPinRecordCount() == 0)) {
        part.Unassociated = true;
        part.DropCaches();
        return false;
    }
    part.PinOffset = LargestPinOffset(part, *fp);
    CLayerTable* design = PartDesign(part);
    const uint32_t drill = static_cast<uint32_t>(part.DrlLyr);
    for (tagPARTPIN& pin : part.MutablePins())
        for (int slot = 0; slot < kPartPinSlots; ++slot) {
            pin.parked[static_cast<size_t>(slot)] = pin.uid[static_cast<size_t>(slot)];
            ClearPinSlot(pin, design, drill, slot);
        }
    if (!keepPins)
        part.SetPins({});
    part.Unassociated = true;
    part.DropCaches();
    ListReleased(part.Id);
    return true;
}

}  // namespace

void UnassociatePart(CPartBlock& part, bool keepPins) { UnassociateParts({&part}, keepPins); }

int UnassociateParts(const std::vector<CPartBlock*>& parts, bool keepPins)
{
    std::unordered_set<std::string> names[2];
    CLayerTable* design = nullptr;
    int parked = 0;
    for (CPartBlock* part : parts) {
        if (!part || !ParkPart(*part, keepPins))
            continue;
        ++parked;
        design = PartDesign(*part);
        names[part->Top ? 0 : 1].insert(part->RefDes);
    }
    ReleaseFiducials(design, true, names[0]);
    ReleaseFiducials(design, false, names[1]);
    return parked;
}

void ReleasePartMarks(CPartBlock& part)
{
    CLayerTable* design = PartDesign(part);
    if (!design)
        return;
    const uint32_t drill = static_cast<uint32_t>(part.DrlLyr);
    // Only the items marked as this part's: a part that failed to read may name other parts' pads.
    for (tagPARTPIN& pin : part.MutablePins())
        for (int slot = 0; slot < kPartPinSlots; ++slot)
            if (CDbItem* item = FindPinItem(pin, LayerOfSlot(design, drill, slot), slot); item && ItemPartMark(*item) == part.Id)
                SetItemPartMark(*item, -1);
    ReleaseFiducials(design, part.Top, {part.RefDes});
}

bool UnbindItemFromPins(CPartBlock& part, CDbItem& item)
{
    for (tagPARTPIN& pin : part.MutablePins())
        if (UnbindItem(pin, item) != kNoPinSlot)
            return !PinHoldsPads(pin);
    return false;
}

void ClearSlotOfLayerType(CPartBlock& part, int layerType, CLayer* layer)
{
    const int slot = SlotOfLayerType(layerType);
    if (slot == kNoPinSlot || !layer)
        return;
    for (tagPARTPIN& pin : part.MutablePins()) {
        if (CDbItem* item = FindPinItem(pin, layer, slot))
            SetItemPartMark(*item, -1);
        pin.uid[static_cast<size_t>(slot)] = 0;
        pin.index[static_cast<size_t>(slot)] = -1;
    }
}

CPartBlock* PartOfFlash(const CLayerTable& design, const CDbItem& flash)
{
    if (flash.GetType() != ITEM_FLASH)
        return nullptr;
    const int id = static_cast<const CDbFlash&>(flash).GetPartId();
    return id >= 0 ? design.FindPartBlock(id) : nullptr;
}

namespace {

bool FlashAffects(CLayerTable& design, const CDbItem& flash, const CPartBlock& part)
{
    const CLayer* layer = LayerOfItem(design, flash);
    if (layer && layer->IsCopperLayer())
        return true;
    return PartIsNotThruHole(part) && !OwnCopperAtPin1(part);
}

}  // namespace

bool FlashAffectsPart(CLayerTable& design, const CDbItem& flash)
{
    const CPartBlock* part = PartOfFlash(design, flash);
    return part && FlashAffects(design, flash, *part);
}

std::vector<CPartBlock*> PartsAffectedByItems(CLayerTable& design, const std::vector<CDbItem*>& items)
{
    std::vector<CPartBlock*> parts;
    std::unordered_map<int32_t, CPartBlock*> byId;
    for (CDbItem* item : items) {
        if (!item || item->GetType() != ITEM_FLASH || static_cast<const CDbFlash*>(item)->GetPartId() < 0)
            continue;
        // One walk of the design's parts for the whole list, made at the first pad.
        if (byId.empty())
            for (CPartBlock* part : design.GetPartBlocks())
                byId.emplace(part->Id, part);
        const auto it = byId.find(static_cast<const CDbFlash*>(item)->GetPartId());
        if (it == byId.end() || !it->second || !FlashAffects(design, *item, *it->second))
            continue;
        parts.push_back(it->second);
        it->second = nullptr;  // listed once
    }
    return parts;
}

bool LayerAffectsPart(const CPartBlock& part, const CLayer& layer)
{
    const int type = layer.Type;
    if (!OwnCopperAtPin1(part) &&
        (type == LT_TOP || type == LT_BOTTOM || type == LT_PASTE_TOP || type == LT_PASTE_BOT))
        return true;
    if (!PartIsNotThruHole(part))
        return type == LT_TOP || type == LT_BOTTOM;
    return type == (part.Top ? LT_TOP : LT_BOTTOM);
}

bool RestorePins(CPartBlock& part)
{
    const CFootPrint* fp = PartFootprint(part);
    if (fp && fp->GetPinCount() == 0)
        return true;
    if (part.GetPinRecordCount() == 0)
        return false;
    CLayerTable* design = PartDesign(part);
    const uint32_t drill = static_cast<uint32_t>(part.DrlLyr);
    struct Found {
        tagPARTPIN* pin;
        int slot;
        CDbItem* item;
    };
    std::vector<Found> found;
    bool all = true;
    for (tagPARTPIN& pin : part.MutablePins())
        for (int slot = 0; slot < kPartPinSlots; ++slot) {
            const size_t s = static_cast<size_t>(slot);
            const uint32_t parked = pin.parked[s];
            if (parked == 0)
                continue;
            pin.parked[s] = 0;
            CLayer* layer = LayerOfSlot(design, drill, slot);
            const int index = layer && layer->HasStorage() ? layer->FindItemByUID(static_cast<int>(parked)) : -1;
            CItemSlot* at = index >= 0 ? layer->GetSlot(index) : nullptr;
            // A pad that another part took meanwhile is not this part's any more.
            if (!at || !at->HasLiveItem() || ItemPartMark(*at->item) >= 0) {
                all = false;
                continue;
            }
            found.push_back({&pin, slot, at->item});
        }
    // Only a whole part is bound again: pads found of a part that is not stay free, so that the
    // search by position can take them.
    // Nothing parked (used up by an earlier try): only the search by position can tie it.
    if (!all || found.empty())
        return false;
    // The pads must still be where the part now puts its pins: a part that an earlier edit left
    // released is tried again by every later move, which need not have moved its pads.
    if (fp) {
        const double reach = double(fp->tolerance) + std::max(part.PinOffset, 0);
        const std::vector<tagPARTPIN>& pins = part.GetPins();
        for (const Found& f : found) {
            if (f.slot != (part.Top ? PIN_SLOT_TOP : PIN_SLOT_BOTTOM) && f.slot != (part.Top ? PIN_SLOT_PASTE_TOP : PIN_SLOT_PASTE_BOT))
                continue;
            const int i = static_cast<int>(f.pin - pins.data());
            if (i >= fp->GetPinCount())
                continue;
            const TPt<int> pin = PlaceFootprintPoint(part, fp->GetPinLocation(i));
            const TPt<int> pad = PartItemCentre(*f.item);
            if (std::hypot(double(pad.x) - pin.x, double(pad.y) - pin.y) > reach)
                return false;
        }
    }
    for (const Found& f : found)
        BindPinSlotAs(*f.pin, *f.item, f.slot, part.Id);
    return true;
}

namespace {

// For every pin of the placed footprint the nearest free flash whose centre lies within the
// footprint's tolerance (plus the part's pin offset when known); false when a pin has none.
bool NearestFlashesAtPins(const CFlashIndex& index, const CPartBlock& part,
                          const std::unordered_set<const CDbFlash*>& taken, std::vector<CDbFlash*>& out)
{
    out.clear();
    const CFootPrint* fp = PartFootprint(part);
    if (!fp)
        return false;
    const double reach = double(fp->tolerance) + std::max(part.PinOffset, 0);
    for (int i = 0; i < fp->GetPinCount(); ++i) {
        const TPt<int> at = PlaceFootprintPoint(part, fp->GetPinLocation(i));
        const int r = static_cast<int>(std::min(reach, 1e9));
        CDbFlash* best = nullptr;
        double bestDistance = 0;
        for (CDbFlash* f : index.Query(TRct<int>(at.x - r, at.y - r, at.x + r, at.y + r))) {
            if (taken.count(f) || std::find(out.begin(), out.end(), f) != out.end())
                continue;
            const TPt<int> c = f->GetLocation();
            const double d = std::hypot(double(c.x) - at.x, double(c.y) - at.y);
            if (d <= reach && (!best || d < bestDistance)) {
                best = f;
                bestDistance = d;
            }
        }
        if (!best)
            return false;
        out.push_back(best);
    }
    return true;
}

// Restored parts, then the others by position on the side's flash layer; answers the parts that
// stay unassociated.
std::vector<CPartBlock*> Reassociate(CLayerTable& design, std::vector<CPartBlock*> group, bool top)
{
    std::vector<CPartBlock*> left;
    std::unordered_set<int32_t> associated;
    for (CPartBlock* part : group) {
        if (RestorePins(*part)) {
            part->Unassociated = false;
            part->PinOffset = -1;
            part->DropCaches();
            associated.insert(part->Id);
        } else {
            left.push_back(part);
        }
    }
    ForgetReleasedParts(associated);
    associated.clear();
    if (left.empty())
        return left;
    CLayer* layer = AssociationFlashLayer(design, top);
    if (!layer)
        return left;
    const CPadBindingRun run;
    const CFlashIndex index(layer, true);
    CAnalysisErrorList scratch;
    std::vector<CPartBlock*> failed;
    std::unordered_set<const CDbFlash*> taken;
    for (CPartBlock* part : left) {
        std::vector<CDbFlash*> flashes;
        part->DropCaches();
        if (NearestFlashesAtPins(index, *part, taken, flashes) && AssociatePart(*part, flashes, &scratch)) {
            taken.insert(flashes.begin(), flashes.end());
            part->PinOffset = -1;
            associated.insert(part->Id);
        } else {
            failed.push_back(part);
        }
    }
    ForgetReleasedParts(associated);
    return failed;
}

// Every listed part of the design is placed anew; the ones that stay unassociated get back the
// location and placement they had, exactly.
template <class Place>
int ReassociateListed(CLayerTable& design, Place place)
{
    std::vector<CPartBlock*> parts = ReleasedPartsOf(design);
    if (parts.empty())
        return 0;
    struct Was {
        TPt<int> location;
        CTransform placement;
    };
    std::vector<Was> was;
    was.reserve(parts.size());
    std::vector<CPartBlock*> groups[2];
    for (CPartBlock* part : parts) {
        was.push_back({part->Location, part->Placement});
        place(*part);
        part->DropCaches();
        groups[part->Top || !PartIsNotThruHole(*part) ? 0 : 1].push_back(part);
    }
    std::vector<CPartBlock*> failed;
    for (int side = 0; side < 2; ++side)
        for (CPartBlock* part : Reassociate(design, groups[side], side == 0))
            failed.push_back(part);
    for (CPartBlock* part : failed) {
        const size_t i = static_cast<size_t>(std::find(parts.begin(), parts.end(), part) - parts.begin());
        part->Location = was[i].location;
        part->Placement = was[i].placement;
        part->DropCaches();
    }
    const int left = CountReleasedParts(design);
    if (left != static_cast<int>(parts.size()))
        if (CLayer* work = design.GetWorkLayer())
            work->extentsDirty = 1;
    return left;
}

}  // namespace

int ReassociateAfterMove(CLayerTable& design, const TPt<int>& offset)
{
    return ReassociateListed(design, [&](CPartBlock& p) { p.Location += offset; });
}

void TurnPart(CPartBlock& part, const TPt<int>& centre, int angle)
{
    part.Location = RotatePointAbout(part.Location, centre, angle);
    // RotateBy subtracts; a part mirrored in x turns the other way.
    part.RotateBy(part.Placement.GetMirrorX() ? angle : -angle);
}

int ReassociateAfterRotate(CLayerTable& design, const TPt<int>& centre, int angle)
{
    return ReassociateListed(design, [&](CPartBlock& p) { TurnPart(p, centre, angle); });
}
