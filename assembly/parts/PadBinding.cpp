/*
 * Fills the slots of a part's pin records with the pads, paste openings and drills that lie where
 * the part sits. The surface search starts from pads already bound: their united box limits the
 * flashes looked at, and each pin's bound pad gives the point to search at, so one slot filled
 * helps to fill the next. The through-hole search starts from the own side's pad and looks for a
 * drill and an opposite pad, gathering misses in one error. While a CPadBindingRun lives, the
 * layers' flashes come from shared indexes, which are dropped when a layer's flashes are replaced.
 */
#include "assembly/parts/PadBinding.h"

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "analysis/AnalysisError.h"
#include "analysis/ErrorClasses.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/FootPrintServices.h"
#include "assembly/parts/FlashIndex.h"
#include "assembly/parts/Multiflash.h"
#include "assembly/parts/PadSearch.h"
#include "assembly/parts/ThroughHoleSearch.h"
#include "assembly/parts/PartRecord.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/DrillItems.h"
#include "model/GerberItems.h"
#include "model/PartBlock.h"

namespace {

CLayer* FirstLayerOfType(CLayerTable* design, int type)
{
    // A layer without storage counts as missing, so callers need only test for null.
    CLayer* layer = design ? design->FindLayerByType(type) : nullptr;
    return layer && layer->HasStorage() ? layer : nullptr;
}

// The pin record's slots: unique id and store index of the item, the item marked with the part.
CLayer* SlotLayer(const CPartBlock& part, int slot)
{
    CLayerTable* design = PartDesign(part);
    if (!design)
        return nullptr;
    // Indexed by slot number, so the order here must follow the pin slots 0 to 3.
    static const int types[4] = {LT_TOP, LT_BOTTOM, LT_PASTE_TOP, LT_PASTE_BOT};
    // The drill slot goes by the layer id kept in the part, not by a type; BindThroughHole sets
    // that id.
    if (slot == PIN_SLOT_DRILL)
        return design->FindLayerById(static_cast<uint32_t>(part.DrlLyr));
    return slot >= 0 && slot < 4 ? FirstLayerOfType(design, types[slot]) : nullptr;
}

CDbItem* SlotItem(const CPartBlock& part, int pin, int slot)
{
    if (pin < 0 || pin >= part.GetPinRecordCount())
        return nullptr;
    // The record's store index is a cache the lookup refreshes; the part itself does not change.
    auto& record = const_cast<tagPARTPIN&>(part.GetPins()[static_cast<size_t>(pin)]);
    // A unique id of 0 marks an unbound slot, for which no layer is looked up.
    return record.uid[static_cast<size_t>(slot)] ? FindPinItem(record, SlotLayer(part, slot), slot) : nullptr;
}

// The own side's copper pad, else its paste pad.
CDbItem* OwnPad(const CPartBlock& part, int pin)
{
    const int copper = part.Top ? PIN_SLOT_TOP : PIN_SLOT_BOTTOM;
    if (CDbItem* item = SlotItem(part, pin, copper))
        return item;
    return SlotItem(part, pin, part.Top ? PIN_SLOT_PASTE_TOP : PIN_SLOT_PASTE_BOT);
}

// A flash's aperture box (its stored extents may be its location alone); other items' extents.
TRct<int> PadBox(const CDbItem& item)
{
    return item.GetType() == ITEM_FLASH ? FlashBox(static_cast<const CDbFlash&>(item)) : item.GetExtents();
}

// Covers the copper and paste slots of both sides; the drill slot is left out. The box stays empty
// when no pad is bound, which callers take as having no place to search.
TRct<int> PadsExtents(const CPartBlock& part)
{
    TRct<int> box = TRct<int>::Empty();
    for (int i = 0; i < part.GetPinRecordCount(); ++i)
        for (int s = PIN_SLOT_TOP; s <= PIN_SLOT_PASTE_BOT; ++s)
            if (CDbItem* item = SlotItem(part, i, s))
                box.Cover(PadBox(*item));
    return box;
}

// The centre of the first bound pad among the copper and paste slots; (0, 0) when none.
TPt<int> PinPadCentre(const CPartBlock& part, int pin)
{
    for (int s = PIN_SLOT_TOP; s <= PIN_SLOT_PASTE_BOT; ++s)
        if (CDbItem* item = SlotItem(part, pin, s))
            return item->GetExtents().GetCenter();
    return TPt<int>(0, 0);
}

// A free flash of the layer may be a pad of the part: no part holds it, and its pin reference,
// when it has one, names this part.
bool MayBePadOf(const CDbFlash& flash, const CPartBlock& part)
{
    if (flash.GetPartId() >= 0)
        return false;
    std::string refDes, pin, rest;
    return !GetUserPinData(flash, refDes, pin, rest) || refDes == part.RefDes;
}

// A pad bound to footprint pin j: the pin takes over its pin reference when it names this part and
// that pin, and the pad loses it.
void TakePinReference(CFootPrint& fp, int j, CDbFlash& pad, const CPartBlock& part)
{
    // A part can have more pin records than its footprint has pins; the surplus ones have no pin
    // to take the reference.
    if (j >= 0 && j < static_cast<int>(fp.pins.size()))
        fp.pins[static_cast<size_t>(j)].TakeUserPinData(pad, part.RefDes);
}

// Made at the first miss, so a null pointer means that nothing was missed. The struct does not
// free the error: the finish step of BindThroughHole either hands it to the list or deletes it.
struct Error {
    CAREMissingPadDrlError* e = nullptr;
    CAREMissingPadDrlError& Get(const CPartBlock& part, int tolerance)
    {
        if (!e) {
            e = new CAREMissingPadDrlError(tolerance, part);
        }
        return *e;
    }
    // The union of the kinds' flags, which the error's markers go by.
    void UniteFlags()
    {
        // Needs an error to exist. Drill flags 0, 1, 0 and secondary flags 0, 0, 1 leave the pad
        // flags 0, 1, 1.
        for (const auto& flags : e->perPad)
            for (size_t i = 0; i < flags.size() && i < e->padFlags.size(); ++i)
                if (flags[i])
                    e->padFlags[i] = 1;
    }
};

// Positions in the error's perPad lists: a missing drill is flagged under kDrill, a missing pad on
// the other side under kSecondary.
constexpr int kPrimary = 0, kSecondary = 1, kDrill = 2;

// One index per layer, made when the layer is first searched. The key is the layer's address, so a
// layer must outlive the run that has searched it.
struct RunIndexes {
    std::map<const CLayer*, std::unique_ptr<CFlashIndex>> byLayer;
};
// Null outside a run, which sends searches to the plain walk.
RunIndexes* g_run = nullptr;

// The layer's flashes in the box: through the run's index when one runs, else by walking it.
std::vector<CDbFlash*> FlashesIn(CLayer& layer, const TRct<int>& box)
{
    if (g_run) {
        std::unique_ptr<CFlashIndex>& index = g_run->byLayer[&layer];
        // Indexes all flashes, not just the free ones: flashes get bound while the run goes on, so
        // whether one is free is tested at each search by MayBePadOf.
        if (!index)
            index = std::make_unique<CFlashIndex>(&layer);
        return index->Query(box);
    }
    std::vector<CDbFlash*> out;
    layer.ResetBrowser(false);
    for (CDbItem* item = layer.BrowseNext(); item; item = layer.BrowseNext())
        if (item->GetType() == ITEM_FLASH && box.Intersect(item->GetExtents()))
            out.push_back(static_cast<CDbFlash*>(item));
    return out;
}

// The layer's flashes changed under the run: its index is made again on next use.
void ForgetRunIndex(const CLayer& layer)
{
    // The index holds pointers to the layer's items, so it must go before the layer is searched
    // again after a deletion.
    if (g_run)
        g_run->byLayer.erase(&layer);
}

}  // namespace

// Binds the layer's free flashes to the pins whose slot is empty, first by pad centre and then,
// for paste, by lying on the copper pad. Filled slots are left alone, so a repeated call adds only
// what is missing. True when at least one pin was bound; false as well when there was nothing to
// do.
bool BindPadsOnLayerSlot(CPartBlock& part, CLayer& layer, int slot)
{
    if (slot < PIN_SLOT_TOP || slot > PIN_SLOT_PASTE_BOT || part.GetPinRecordCount() == 0)
        return false;
    CFootPrint* fp = PartFootprintForEdit(part);
    if (!fp)
        return false;
    bool anyFree = false;
    // With every pin's slot filled the layer need not be searched at all.
    for (const tagPARTPIN& pin : part.GetPins())
        anyFree = anyFree || pin.uid[static_cast<size_t>(slot)] == 0;
    if (!anyFree)
        return false;
    part.DropCaches();
    const int t = fp->tolerance;
    TRct<int> box = PadsExtents(part);
    // No pin has a pad yet in any copper or paste slot, so there is no place to search around.
    if (box.IsEmpty())
        return false;
    // With a tolerance of 5 the box (0, 0, 100, 50) grows to (-5, -5, 105, 55), so a pad slightly
    // off at the edge is still found.
    box.Inflate(t);

    std::vector<CDbFlash*> flashes;
    CPadCandidateList candidates(t);
    for (CDbFlash* flash : FlashesIn(layer, box)) {
        // The search returns flashes whose box merely touches the area; the location must lie
        // inside too, which leaves out a large flash centred elsewhere.
        if (!box.Contains(flash->GetLocation()) || !MayBePadOf(*flash, part))
            continue;
        // The candidate's number is the place the flash will have in the vector. It is pushed only
        // when the candidate is accepted, which keeps the two in step: if the third flash is
        // refused, the fourth gets number 2.
        if (candidates.Add({flash->GetLocation(), FlashBox(*flash), static_cast<int>(flashes.size())}))
            flashes.push_back(flash);
    }

    bool bound = false;
    std::vector<int> notFound;
    std::vector<tagPARTPIN>& pins = part.MutablePins();
    for (size_t j = 0; j < pins.size(); ++j) {
        if (pins[j].uid[static_cast<size_t>(slot)] != 0)
            continue;
        // The pin's pad in another slot tells where to look. A pin left without a candidate here
        // is kept for the paste search below.
        const int found = candidates.TakeAt(PinPadCentre(part, static_cast<int>(j)));
        if (found < 0) {
            notFound.push_back(static_cast<int>(j));
            continue;
        }
        BindPinSlotAs(pins[j], *flashes[static_cast<size_t>(found)], slot, part.Id);
        TakePinReference(*fp, static_cast<int>(j), *flashes[static_cast<size_t>(found)], part);
        bound = true;
    }

    // Paste openings not at a pad centre: the flashes lying on the own side's copper pad.
    if (!IsCopperType(layer.Type) && (slot == PIN_SLOT_PASTE_TOP || slot == PIN_SLOT_PASTE_BOT) && !notFound.empty() &&
        !candidates.Empty()) {
        // Paste is matched against the copper of its own side, so that copper must have been bound
        // before this call.
        const int copperSlot = slot == PIN_SLOT_PASTE_TOP ? PIN_SLOT_TOP : PIN_SLOT_BOTTOM;
        CLayer* copper = FirstLayerOfType(PartDesign(part), slot == PIN_SLOT_PASTE_TOP ? LT_TOP : LT_BOTTOM);
        for (int j : notFound) {
            if (!copper)
                break;
            CDbItem* pad = SlotItem(part, j, copperSlot);
            if (!pad)
                continue;
            const std::vector<PadCandidate> on = candidates.TakeOnPad(PadBox(*pad));
            CDbFlash* paste = nullptr;
            // A single flash on the pad is bound as it is, even though it is off the centre.
            if (on.size() == 1) {
                paste = flashes[static_cast<size_t>(on[0].item)];
            } else if (on.size() > 1) {
                // Several flashes make one opening: one compound flash takes their place.
                std::vector<CDbFlash*> parts;
                for (const PadCandidate& c : on)
                    parts.push_back(flashes[static_cast<size_t>(c.item)]);
                // Null when no compound flash came of it; the pin's paste slot then stays empty.
                paste = ReplaceMultiflash(parts);
                if (paste)
                    ForgetRunIndex(layer);
            }
            if (paste) {
                BindPinSlotAs(pins[static_cast<size_t>(j)], *paste, slot, part.Id);
                TakePinReference(*fp, j, *paste, part);
                bound = true;
            }
        }
    }
    return bound;
}

// Nested runs share the outermost one's indexes.
int g_runDepth = 0;

CPadBindingRun::CPadBindingRun()
{
    // Only the outermost run makes the indexes. Counter and pointer are plain globals without a
    // lock, so runs belong on one thread.
    if (g_runDepth++ == 0)
        g_run = new RunIndexes();
}

CPadBindingRun::~CPadBindingRun()
{
    // The end of an inner run keeps the indexes, as the outer one still searches through them.
    if (--g_runDepth == 0) {
        delete g_run;
        g_run = nullptr;
    }
}

bool BindPadsOnLayer(CPartBlock& part, CLayer& layer)
{
    // A layer whose type has no copper or paste slot, such as a drill layer, binds nothing here.
    const int slot = SlotOfLayerType(layer.Type);
    if (slot < PIN_SLOT_TOP || slot > PIN_SLOT_PASTE_BOT)
        return false;
    return BindPadsOnLayerSlot(part, layer, slot);
}

// Copper goes before paste on each side, because the paste search uses the copper pads just bound.
// A surface part on top is searched on the top layers alone, a through-hole part on both sides.
bool BindPads(CPartBlock& part)
{
    CLayerTable* design = PartDesign(part);
    const bool through = IsThroughHolePart(part);
    bool bound = false;
    const auto on = [&](int type, int slot) {
        // The call stands before the || so that it is still made once an earlier layer has bound
        // something.
        if (CLayer* layer = FirstLayerOfType(design, type))
            bound = BindPadsOnLayerSlot(part, *layer, slot) || bound;
    };
    if (part.Top || through) {
        on(LT_TOP, PIN_SLOT_TOP);
        on(LT_PASTE_TOP, PIN_SLOT_PASTE_TOP);
    }
    if (!part.Top || through) {
        on(LT_BOTTOM, PIN_SLOT_BOTTOM);
        on(LT_PASTE_BOT, PIN_SLOT_PASTE_BOT);
    }
    return bound;
}

CLayer* ChooseDrillLayer(const CPartBlock& part)
{
    CLayerTable* design = PartDesign(part);
    return design ? DrillLayerForBox(*design, ComputePartExtents(part)) : nullptr;
}

// Returns true only when no miss was noted. Bindings found along the way stay even when the result
// is false, and the caller then has the misses in the error list if it gave one.
bool BindThroughHole(CPartBlock& part, CAnalysisErrorList* errors, CLayer* drillLayer, int tolerance)
{
    Error error;
    const int n = part.GetPinRecordCount();
    CLayer* drills = drillLayer ? drillLayer : ChooseDrillLayer(part);
    // Marks one kind as missing for all pads at once, for when the whole layer is absent.
    const auto flagAll = [&](int which) {
        for (auto& f : error.Get(part, tolerance).perPad[which])
            f = 1;
    };
    // Single way out: the flags are united before the error is passed on, and an error makes the
    // result false whether or not a list takes it.
    const auto finish = [&](bool ok) {
        if (error.e) {
            error.UniteFlags();
            if (errors)
                errors->Append(error.e);
            else
                delete error.e;
        }
        return ok && !error.e;
    };
    // Without a drill layer nothing is bound and the part's drill layer and mount type keep their
    // values.
    if (!drills) {
        flagAll(kDrill);
        return finish(false);
    }
    CLayerTable* design = PartDesign(part);
    // A missing opposite layer is an error for all pads, yet the drills are still searched and
    // bound below.
    CLayer* opposite = FirstLayerOfType(design, part.Top ? LT_BOTTOM : LT_TOP);
    if (!opposite)
        flagAll(kSecondary);
    // Later lookups of the drill slot find their layer through this id.
    part.DrlLyr = static_cast<int32_t>(drills->ID);

    const int oppositeSlot = part.Top ? PIN_SLOT_BOTTOM : PIN_SLOT_TOP;
    std::vector<tagPARTPIN>& pins = part.MutablePins();
    for (int i = 0; i < n; ++i) {
        // A pin without a pad on the part's own side gives no point to search at and is passed
        // over.
        CDbItem* pad = OwnPad(part, i);
        if (!pad)
            continue;
        const TPt<int> at = pad->GetExtents().GetCenter();
        if (CDbItem* hit = NearestItemInSquare(*drills, true, at, tolerance)) {
            BindPinSlotAs(pins[static_cast<size_t>(i)], *hit, PIN_SLOT_DRILL, part.Id);
            pins[static_cast<size_t>(i)].mountType = 1;
        } else {
            // Get makes the error when there is none yet, so the next line can use its pointer
            // directly.
            error.Get(part, tolerance).perPad[kDrill][static_cast<size_t>(i)] = 1;
            error.e->drillLayer.SetId(drills->ID);
        }
        if (!opposite)
            continue;
        if (CDbItem* flash = NearestItemInSquare(*opposite, false, at, tolerance)) {
            BindPinSlotAs(pins[static_cast<size_t>(i)], *flash, oppositeSlot, part.Id);
            pins[static_cast<size_t>(i)].mountType = 1;
        } else {
            error.Get(part, tolerance).perPad[kSecondary][static_cast<size_t>(i)] = 1;
        }
    }
    // Set even when some drills or pads were missed.
    part.MountType = PART_MOUNT_THRU;
    return finish(true);
}

bool IsThroughHolePart(const CPartBlock& part)
{
    const CFootPrint* fp = PartFootprint(part);
    return fp && FootprintMountClass(*fp) == 1;
}

// Pairs by position: the flash at index i goes to pin i, and a null flash or one with D-code 0
// leaves its pin as it is. With 8 pins and 5 flashes, pins 0 to 4 are considered; surplus flashes
// are ignored.
void BindPinsToFlashes(CPartBlock& part, const CFootPrint& fp, const std::vector<CDbFlash*>& flashes)
{
    // A part without pin records first gets empty ones, one for each footprint pin; existing
    // records are kept.
    if (part.GetPinRecordCount() == 0)
        part.SetPins(std::vector<tagPARTPIN>(static_cast<size_t>(fp.GetPinCount())));
    std::vector<tagPARTPIN>& pins = part.MutablePins();
    for (size_t i = 0; i < flashes.size() && i < pins.size(); ++i) {
        CDbFlash* flash = flashes[i];
        if (!flash || flash->GetDCode() == 0)
            continue;
        // The slot follows each flash's own layer, so one list may mix copper and paste flashes;
        // other layers' flashes are skipped.
        const int slot = SlotOfLayerType(flash->GetLayer() ? flash->GetLayer()->Type : -1);
        if (slot >= PIN_SLOT_TOP && slot <= PIN_SLOT_PASTE_BOT)
            BindPinSlotAs(pins[i], *flash, slot, part.Id);
    }
}
