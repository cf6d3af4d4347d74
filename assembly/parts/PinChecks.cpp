/*
 * Compares the pins of a placed part with its footprint in two separate ways. The checking path
 * changes nothing: it measures bound pads and drills against the placed pin positions. The
 * re-binding path starts where a pin's recorded mount kind differs from the footprint's, rewrites
 * the pin records and searches for drills and opposite pads around the pad already bound. Both
 * collect their findings in a local fault holder, which makes at most one missing-item error and
 * one alignment error per part and hands them to the caller's list at the end.
 */
#include "assembly/parts/PinChecks.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

#include "analysis/AnalysisError.h"
#include "analysis/ErrorClasses.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/parts/PadBinding.h"
#include "assembly/parts/PadSearch.h"
#include "assembly/parts/PartAssociation.h"
#include "assembly/parts/PartRecord.h"
#include "core/TLine.h"
#include "core/TPt.h"
#include "core/TRct.h"
#include "geom/PointOps.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/DrillItems.h"
#include "model/PartBlock.h"

namespace {

// The pin-record mount kind of a footprint pin: 1 through-hole, 3 surface.
int RecordMountKind(const CFootPrint& fp, int pin) { return fp.IsPinThroughHole(pin) ? 1 : 3; }

// False for a footprint without pins too, so callers that negate it treat such a footprint as
// through-hole.
bool AnySurfacePin(const CFootPrint& fp)
{
    for (int i = 0; i < fp.GetPinCount(); ++i)
        if (!fp.IsPinThroughHole(i))
            return true;
    return false;
}

// Null for a null design, an absent layer or one without storage, so callers need a single test.
CLayer* FirstStoredOfType(CLayerTable* design, int type)
{
    CLayer* layer = design ? design->FindLayerByType(type) : nullptr;
    return layer && layer->HasStorage() ? layer : nullptr;
}

// The errors one part's check or re-binding makes, created on first need.
class CPinFaults {
public:
    CPinFaults(const CPartBlock& part, int tolerance) : m_part(part), m_tolerance(tolerance) {}
    // The call itself creates the error, which HandTo then counts even if nothing was flagged;
    // call it only once a fault is certain.
    CAREMissingPadDrlError& Missing()
    {
        if (!m_missing)
            m_missing = std::make_unique<CAREMissingPadDrlError>(m_tolerance, m_part);
        return *m_missing;
    }
    void Misplaced(int pin, const TPt<int>& expected, CDbItem* item)
    {
        if (!m_aligned)
            m_aligned = std::make_unique<CAREPinAlignmentError>(m_tolerance, m_part, pin, expected, item);
        else
            m_aligned->AddPin(pin, expected, item, m_part.Top);
    }
    bool Any() const { return m_missing || m_aligned; }
    // Missing first, then the alignment error; the number appended (dropped without a list).
    int HandTo(CAnalysisErrorList* errors)
    {
        // Both pointers leave their owners before the loop starts, so each error must be appended
        // or deleted here, and a second call would find nothing and return 0.
        int added = 0;
        for (CAnalysisError* e : {static_cast<CAnalysisError*>(m_missing.release()),
                                  static_cast<CAnalysisError*>(m_aligned.release())}) {
            if (!e)
                continue;
            // Counted before the list is looked at, so a caller passing no list still learns how
            // many errors there were.
            ++added;
            if (errors)
                errors->Append(e);
            else
                delete e;
        }
        return added;
    }

private:
    // Held by reference: the holder must not outlive the part, which is why it is a local of one
    // check.
    const CPartBlock& m_part;
    int m_tolerance;
    std::unique_ptr<CAREMissingPadDrlError> m_missing;
    std::unique_ptr<CAREPinAlignmentError> m_aligned;
};

// How far the item lies from the point: a slot by its centre line, anything else by its centre.
double CheckItemDistance(const CDbItem& item, const TPt<int>& at)
{
    // A long slot may be well placed though its middle is far off: for a slot from (0,0) to
    // (100,0) and a pin at (90,0), the centre line gives 0 where the midpoint would give 40.
    if (item.GetType() == ITEM_SLOT) {
        const TLine<int> seg = static_cast<const CDbSlot&>(item).GetSegment();
        TPt<int> nearest;
        return PointToLineDistance(at, seg.p1, seg.p2, nearest);
    }
    return PointDistance(PartItemCentre(item), at);
}

// The items of the layer (drill hits and slots, or flashes) that may lie near the part's pads,
// gathered once for the part.
class CNearItems {
public:
    CNearItems(CLayer* layer, bool drills, const TRct<int>& around)
    {
        if (!layer)
            return;
        // The walk uses the layer's own browse position, so this must not run inside another
        // browse of the same layer.
        layer->ResetBrowser(false);
        for (CDbItem* item = layer->BrowseNext(); item; item = layer->BrowseNext()) {
            const int type = item->GetType();
            if (drills ? (type != ITEM_DRILL && type != ITEM_SLOT) : type != ITEM_FLASH)
                continue;
            const TRct<int> ext = item->GetExtents();
            // An empty box switches the filter off, and every item of the wanted kind becomes a
            // candidate.
            if (!around.IsEmpty() && !around.Intersect(ext))
                continue;
            // The candidate stores the index its item is about to get, so it must be pushed before
            // the item; the first one gets 0.
            m_candidates.push_back({PartItemCentre(*item), ext, static_cast<int>(m_items.size())});
            m_items.push_back(item);
        }
    }
    CDbItem* Nearest(const TPt<int>& at, int size) const
    {
        const int i = NearestInSquare(at, size, m_candidates);
        return i >= 0 ? m_items[static_cast<size_t>(i)] : nullptr;
    }

private:
    std::vector<PadCandidate> m_candidates;
    std::vector<CDbItem*> m_items;
};

// Widened by the tolerance so that items just outside the pads are still gathered. An empty box
// stays empty, because CNearItems reads that as no limit.
TRct<int> CheckSearchBox(const CPartBlock& part, int tolerance)
{
    TRct<int> box = PartPadsExtents(part);
    if (!box.IsEmpty())
        box.Inflate(tolerance);
    return box;
}

}  // namespace

// Only pins that have both a footprint pin and a record are compared; an unassociated part never
// counts as changed.
bool PartMountKindsChanged(const CPartBlock& part)
{
    const CFootPrint* fp = PartFootprint(part);
    if (!fp || part.Unassociated)
        return false;
    const std::vector<tagPARTPIN>& pins = part.GetPins();
    for (int i = 0; i < fp->GetPinCount() && i < static_cast<int>(pins.size()); ++i)
        if (pins[static_cast<size_t>(i)].mountType != RecordMountKind(*fp, i))
            return true;
    return false;
}

// Answers whether any pin's mount kind changed, not whether binding succeeded. The part's drill
// layer and mount type are rewritten, and absent layers reported, even when no pin changed.
bool RebindThroughHole(CPartBlock& part, CAnalysisErrorList* errors)
{
    const CFootPrint* fp = PartFootprint(part);
    if (!fp)
        return false;
    CLayerTable* design = PartDesign(part);
    CLayer* opposite = FirstStoredOfType(design, part.Top ? LT_BOTTOM : LT_TOP);
    CLayer* drills = ChooseDrillLayer(part);
    CPinFaults faults(part, kThroughHoleTolerance);
    const int n = std::min(fp->GetPinCount(), part.GetPinRecordCount());
    if (!drills || !opposite) {
        // Absent layers are flagged here for all through-hole pins, since the main loop skips the
        // search on a layer it does not have.
        for (int i = 0; i < n; ++i) {
            if (!fp->IsPinThroughHole(i))
                continue;
            if (!drills)
                faults.Missing().Flag(CAREMissingPadDrlError::Drill, i);
            if (!opposite)
                faults.Missing().Flag(CAREMissingPadDrlError::Secondary, i);
        }
    }
    const bool through = fp->HasThroughHolePin();
    if (through)
        part.DrlLyr = drills ? static_cast<int32_t>(drills->ID) : 0;

    const TRct<int> around = CheckSearchBox(part, kThroughHoleTolerance);
    const CNearItems hits(drills, true, around), pads(opposite, false, around);
    const int oppositeSlot = part.Top ? PIN_SLOT_BOTTOM : PIN_SLOT_TOP;
    // Copied before DrlLyr may be zeroed at the end: without a chosen drill layer, a part with
    // only surface pins still clears its pins using the layer it had.
    const uint32_t drillLayerId = drills ? drills->ID : static_cast<uint32_t>(part.DrlLyr);
    bool changed = false;
    for (int i = 0; i < n; ++i) {
        tagPARTPIN& record = part.MutablePins()[static_cast<size_t>(i)];
        if (!SetPinMountType(record, RecordMountKind(*fp, i)))
            continue;
        changed = true;
        // A pin that became a surface pin gives up the side opposite the part and needs no search.
        if (!fp->IsPinThroughHole(i)) {
            if (part.Top)
                ClearBottomSide(record, design, drillLayerId);
            else
                ClearTopSide(record, design, drillLayerId);
            continue;
        }
        // The bound pad anchors both searches, so they follow its real position rather than the
        // footprint's. A pin without one is passed over.
        CDbItem* pad = PartPinItem(part, i);
        if (!pad)
            continue;
        const TPt<int> at = PartItemCentre(*pad);
        if (drills) {
            if (CDbItem* hit = hits.Nearest(at, kThroughHoleTolerance)) {
                BindPinSlotAs(record, *hit, PIN_SLOT_DRILL, part.Id);
            } else {
                faults.Missing().Flag(CAREMissingPadDrlError::Drill, i);
                // The layer id is set only when a drill layer exists but has no hit near the pad,
                // unlike the flags raised above for an absent layer.
                faults.Missing().drillLayer.SetId(drills->ID);
            }
        }
        if (opposite) {
            if (CDbItem* flash = pads.Nearest(at, kThroughHoleTolerance))
                BindPinSlotAs(record, *flash, oppositeSlot, part.Id);
            else
                faults.Missing().Flag(CAREMissingPadDrlError::Secondary, i);
        }
    }
    // One surface pin makes the part SMT: with two through-hole and two surface pins it is SMT but
    // keeps its drill layer, while with four surface pins DrlLyr becomes 0. A part without pin
    // records is THRU whatever its footprint.
    if (part.GetPinRecordCount() == 0 || !AnySurfacePin(*fp)) {
        part.MountType = PART_MOUNT_THRU;
    } else {
        part.MountType = PART_MOUNT_SMT;
        if (!through)
            part.DrlLyr = 0;
    }
    part.DropCaches();
    faults.HandTo(errors);
    return changed;
}

// Returns the number of error objects, 0 to 2, not of faulty pins; 0 also results when there is no
// footprint to check against.
int CheckPins(const CPartBlock& part, CAnalysisErrorList* errors, int tolerance)
{
    const CFootPrint* fp = PartFootprint(part);
    if (!fp)
        return 0;
    CPinFaults faults(part, tolerance);
    // Without an item at the first pin, that single fault is reported and the other pins are not
    // examined.
    if (!PartPinItem(part, 0)) {
        faults.Missing().Flag(CAREMissingPadDrlError::Primary, 0);
        return faults.HandTo(errors);
    }
    const int n = std::min(fp->GetPinCount(), PartPinCount(part));
    std::vector<TPt<int>> expected(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        expected[static_cast<size_t>(i)] = PlaceFootprintPoint(part, fp->pins[static_cast<size_t>(i)].GetLocation(true));

    // A distance equal to the tolerance passes: with 10, an item 10 away is accepted and one 10.5
    // away is misplaced.
    const auto check = [&](int pin, CDbItem* item, CAREMissingPadDrlError::Kind kind) {
        if (!item)
            faults.Missing().Flag(kind, pin);
        else if (CheckItemDistance(*item, expected[static_cast<size_t>(pin)]) > tolerance)
            faults.Misplaced(pin, expected[static_cast<size_t>(pin)], item);
    };
    for (int i = 1; i < n; ++i)
        check(i, PartPinItem(part, i), CAREMissingPadDrlError::Primary);

    if (fp->HasThroughHolePin()) {
        // Taken from the first bound drill that names a layer, so it reflects the existing
        // bindings rather than a fresh choice of layer.
        CLayer* drillLayer = nullptr;
        for (int i = 0; i < n && !drillLayer; ++i)
            if (CDbItem* drill = PartPinDrill(part, i))
                drillLayer = drill->GetLayer();
        if (!drillLayer) {
            const bool onlyThrough = !AnySurfacePin(*fp);
            for (int i = 0; i < n; ++i)
                if (onlyThrough || fp->IsPinThroughHole(i))
                    faults.Missing().Flag(CAREMissingPadDrlError::Drill, i);
        }
        // Opposite pads are checked even without a drill layer; drills are then skipped, having
        // been flagged just above.
        for (int i = 0; i < n; ++i) {
            if (!fp->IsPinThroughHole(i))
                continue;
            check(i, PartPinPad(part, i, false), CAREMissingPadDrlError::Secondary);
            if (!drillLayer)
                continue;
            CDbItem* drill = PartPinDrill(part, i);
            check(i, drill, CAREMissingPadDrlError::Drill);
            if (!drill)
                faults.Missing().drillLayer.SetId(drillLayer->ID);
        }
    }
    return faults.HandTo(errors);
}

// The kinds are compared first because re-binding writes to the part and may report errors even
// when nothing changed. Null entries are skipped.
int UpdateChangedMountParts(const std::vector<CPartBlock*>& parts, CAnalysisErrorList* errors)
{
    int updated = 0;
    for (CPartBlock* part : parts)
        if (part && PartMountKindsChanged(*part) && RebindThroughHole(*part, errors))
            ++updated;
    return updated;
}
