/*
 * Finds which drill hit lies at a point or under a pad. CDrillLayerData searches the sorted points
 * of one entry, and the free functions run it over the entries of a CDrillData and stop at the
 * first hit. The records returned are pointers into the entries' own point vectors, so dropping
 * duplicates must not come between a lookup and the use of its result. AssociatePTHDrills keeps a
 * result as an id property on the flash, which GetPadDrillId reads and RemovePTHDrillIds removes.
 */
#include "nc/DrillLookup.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "analysis/AnalysisSetup.h"
#include "apertures/Aperture.h"
#include "appsvc/Messages.h"
#include "core/Exceptions.h"
#include "core/Log.h"
#include "core/StringTable.h"
#include "fab/ItemGap.h"
#include "layers/Layer.h"
#include "layers/LayerSet.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "netshared/SortedLayerItems.h"

namespace {

STRID DrillIdName() { return StringId("DRILLID"); }

bool SetListsLayer(const CLayerSet* set, int layer)
{
    if (!set)
        return false;
    const std::vector<int>& m = set->Members();
    return std::find(m.begin(), m.end(), layer) != m.end();
}

// The D-code of a drill record as the connectivity index gives NC hits: 1 non-plated, 0 plated.
int DrillRecordCode(const tagDRILLREC& r) { return r.nonPlated ? 1 : 0; }

// BuildXGrid gets the records as an untyped pointer and reads their x through this function.
int DrillRecordX(const void* records, int i) { return static_cast<const tagDRILLREC*>(records)[i].pt.x; }

// The flash touches or overlaps the drill: a gap below one database unit.
bool FlashOverlapsDrill(const CDbItem* flash, const CDbItem* drill)
{
    if (!flash || !drill)
        return false;
    CItemGap gap;
    MeasureItemGap(gap, flash, drill);
    return gap.distance < 1;
}

// 1 when b lies wholly inside a, 2 when a lies inside b or the two are equal and concentric, 3 when
// they overlap, 0 when apart (sizes are diameters).
int ClassifyDrillPair(const tagDRILLREC& b, const tagDRILLREC& a)
{
    const int64_t sb = b.size, sa = a.size;
    // Distances are doubled to compare them with diameters. Sizes 100 and 60 with centres 20 apart
    // give 40 against a difference of 40, so the smaller lies inside; 21 apart give 42, which is
    // over 40 but under the sum of 160, so they overlap.
    const double d = std::hypot(double(a.pt.x) - b.pt.x, double(a.pt.y) - b.pt.y);
    if (2 * d > double(sa + sb))
        return 0;
    if (sb < sa)
        return 2 * d <= double(sa - sb) ? 1 : 3;
    if (sa < sb)
        return 2 * d <= double(sb - sa) ? 2 : 3;
    // Of two equal sizes neither can hold the other unless the centres coincide; the answer 2 then
    // makes the caller drop the later one.
    return d == 0 ? 2 : 3;
}

// Null covers an invalid number, a layer that is not copper and an empty one, so callers need a
// single test.
CLayer* CopperLayerAt(const CLayerTable* table, int n)
{
    CLayer* l = table && table->IsValidLayer(n, false) ? table->GetLayer(n) : nullptr;
    return l && l->IsCopperLayer() && !l->IsEmpty(true) ? l : nullptr;
}

template <class Visit>
void ForEachFlash(CLayer* layer, Visit&& visit)
{
    for (int64_t i = 0, c = layer->GetSlotCount(); i < c; ++i) {
        CItemSlot* s = layer->GetSlot(i);
        if (s && s->HasLiveItem() && s->item->GetType() == ITEM_FLASH)
            visit(s->item);
    }
}

// The flash's extents with its aperture's size, whatever the extents switch says.
TRct<int> SizedExtents(const CDbItem* flash)
{
    TRct<int> e = flash->GetExtents();
    if (GetTrueSizeExtents())
        return e;
    // Half the aperture is added on both sides: one 40 wide and 20 high moves the x edges out by
    // 20 and the y edges by 10. A flash without an aperture keeps its bare extents.
    const CAperture* ap = flash->GetAperture(flash->GetDCodeValue());
    const int a = ap ? ap->GetWidth() / 2 : 0, b = ap ? ap->GetHeight() / 2 : 0;
    return TRct<int>(e.x1 - a, e.y1 - b, e.x2 + a, e.y2 + b);
}

void DropDrillId(CDbItem* flash)
{
    if (CPropertyList* props = flash->GetPropertyList())
        props->Remove(DrillIdName());
}

}  // namespace

// The item index counts slots within the entry's own layer, so a record must be passed with the
// entry it came from.
CDbItem* DrillRecordItem(const CLayerTable* table, const tagDRILLDATAENTRY& entry, const tagDRILLREC& rec)
{
    if (!table || rec.itemIndex < 0 || !table->IsValidLayer(entry.layer, false))
        return nullptr;
    CLayer* layer = table->GetLayer(entry.layer);
    CItemSlot* s = layer ? layer->GetSlot(rec.itemIndex) : nullptr;
    return s && s->HasLiveItem() ? s->item : nullptr;
}

const tagDRILLREC* CDrillLayerData::FindRecord(const TPt<int>& p) const
{
    return FindDrillAt(p, m_entry.points.data(), static_cast<int>(m_entry.points.size()));
}

const tagDRILLREC* CDrillLayerData::FindItemDrill(const CDbItem* ncItem) const
{
    return ncItem ? FindRecord(ncItem->GetLocation()) : nullptr;
}

bool CDrillLayerData::SpansLayer(int layer) const
{
    if (m_entry.through)
        return true;
    return std::any_of(m_entry.sets.begin(), m_entry.sets.end(),
                       [layer](const CLayerSet* s) { return SetListsLayer(s, layer); });
}

void CDrillLayerData::EnsureCells()
{
    // Filled cells mean that the index and largestSize match the points. Code that changes the
    // points has to clear the cells, or the next pad search starts from stale positions.
    if (!m_entry.cells.empty())
        return;
    try {
        m_entry.cells = BuildXGrid(static_cast<int>(m_entry.points.size()), DrillRecordX, m_entry.points.data());
    } catch (const std::bad_alloc&) {
        throw CMallocException();
    }
    m_entry.largestSize = 0;
    for (const tagDRILLREC& r : m_entry.points)
        m_entry.largestSize = std::max(m_entry.largestSize, r.size);
}

const tagDRILLREC* CDrillLayerData::FindPadDrill(CDbItem* flash)
{
    if (!flash)
        return nullptr;
    const TPt<int> centre = flash->GetLocation();
    if (const tagDRILLREC* at = FindRecord(centre)) {
        // A drill at the centre decides alone; its record's D-code (1: non-plated) must be 0.
        CDbItem* drill = DrillRecordItem(m_table, m_entry, *at);
        if (drill && DrillRecordCode(*at) == 0 && FlashOverlapsDrill(flash, drill))
            return at;
        return nullptr;
    }
    if (m_entry.points.empty())
        return nullptr;
    EnsureCells();
    const int w = flash->GetWidth();
    const TRct<int> e = SizedExtents(flash);
    // Points are sorted by centre, so a drill centred left of the flash can still reach into it;
    // the sweep therefore starts early by the largest drill size. With centre x 1000, width 200
    // and largest size 50 it starts from 850, and it ends at the first drill whose x is above
    // 1150.
    const int64_t from = int64_t(centre.x) - w / 2 - m_entry.largestSize;
    // Near the ends of the coordinate range the 64-bit start may not fit an int, so it is clamped
    // before the conversion.
    const int cell = CoordToGridCell(static_cast<int>(std::clamp<int64_t>(from, INT32_MIN, INT32_MAX)));
    const int count = static_cast<int>(m_entry.points.size());
    const int64_t stop = int64_t(centre.x) + w / 2;
    for (int i = std::clamp(m_entry.cells[cell], 0, count); i < count; ++i) {
        const tagDRILLREC& r = m_entry.points[i];
        // The sweep ends once the drill lies beyond the flash's reach plus the largest drill.
        if (stop < int64_t(r.pt.x) - m_entry.largestSize)
            break;
        if (DrillRecordCode(r) != 0)
            continue;
        CDbItem* drill = DrillRecordItem(m_table, m_entry, r);
        if (!drill)
            continue;
        const TRct<int> de(r.pt.x - r.size / 2, r.pt.y - r.size / 2, r.pt.x + r.size / 2, r.pt.y + r.size / 2);
        // The cheap box test comes first, so the gap is measured just for drills whose box meets
        // the flash's.
        if (TRct<int>::Intersect(de, e) && FlashOverlapsDrill(flash, drill))
            return &r;
    }
    return nullptr;
}

int CDrillLayerData::RemoveDuplicateDrills()
{
    std::vector<tagDRILLREC>& pts = m_entry.points;
    const int count = static_cast<int>(pts.size());
    if (count < 2)
        return 0;
    std::vector<uint8_t> keep(count, 1);
    auto nextKept = [&](int from) {
        int i = from + 1;
        while (i < count && !keep[i])
            ++i;
        return i;
    };
    int b = 0;
    // b is the last kept drill and a the next kept one. If b lies inside a, b goes and a takes its
    // place; if a lies inside b, b stays and meets the following drill. Sizes 60, 100, 60 on one
    // centre lose the first, then the last, and leave the 100.
    while (b < count - 1) {
        int a = nextKept(b);
        if (a >= count)
            break;
        const int c = ClassifyDrillPair(pts[b], pts[a]);
        if (c == 1) {
            keep[b] = 0;
            b = a;
        } else if (c == 2) {
            keep[a] = 0;
        } else {
            b = a;
        }
    }
    const int kept = static_cast<int>(std::count(keep.begin(), keep.end(), 1));
    if (kept == count)
        return 0;
    // The survivors are gathered in a separate vector with its memory reserved up front, so a
    // failed reservation leaves the entry's points as they were.
    std::vector<tagDRILLREC> out;
    try {
        out.reserve(kept);
    } catch (const std::bad_alloc&) {
        throw CMallocException();
    }
    for (int i = 0; i < count; ++i)
        if (keep[i])
            out.push_back(pts[i]);
    // The old storage dies with this function, so record pointers obtained earlier are invalid
    // from here on.
    pts.swap(out);
    m_entry.cells.clear();  // the index named the old positions
    return count - kept;
}

const tagDRILLREC* FindDrillRecord(CDrillData& data, const TPt<int>& p, int kind)
{
    for (int i = 0; i < data.GetCount(); ++i) {
        tagDRILLDATAENTRY* e = data.GetEntry(i);
        if (kind != -1 && e->through != kind)
            continue;
        // The lookup object is a temporary, but the record belongs to the entry inside data, so
        // the pointer outlives it.
        if (const tagDRILLREC* r = CDrillLayerData(data.GetTable(), *e).FindRecord(p))
            return r;
    }
    return nullptr;
}

const tagDRILLREC* FindItemDrill(CDrillData& data, const CDbItem* ncItem, int kind)
{
    return ncItem ? FindDrillRecord(data, ncItem->GetLocation(), kind) : nullptr;
}

bool FindDrillSpanning(CDrillData& data, const CDbItem* a, const CDbItem* b, const tagDRILLREC** out)
{
    // The two items must coincide exactly; the match tolerance applies just to the drill looked up
    // at their position.
    if (!a || !b || a->GetLocation() != b->GetLocation())
        return false;
    const int la = a->GetLayerNumber(), lb = b->GetLayerNumber();
    const TPt<int> p = a->GetLocation();
    for (int i = 0; i < data.GetCount(); ++i) {
        tagDRILLDATAENTRY* e = data.GetEntry(i);
        CDrillLayerData lookup(data.GetTable(), *e);
        if (e->through) {
            if (const tagDRILLREC* r = lookup.FindRecord(p)) {
                if (out)
                    *out = r;
                return true;
            }
            continue;
        }
        // One set must list both layers. An entry with the sets {1, 2} and {3, 4} does not join
        // layers 2 and 3.
        for (const CLayerSet* s : e->sets) {
            if (!SetListsLayer(s, la) || !SetListsLayer(s, lb))
                continue;
            if (const tagDRILLREC* r = lookup.FindRecord(p)) {
                if (out)
                    *out = r;
                return true;
            }
        }
    }
    return false;
}

const tagDRILLREC* FindPadDrill(CDrillData& data, CDbItem* flash)
{
    if (!flash) {
        LogAssume("DataInfo", 101);
        return nullptr;
    }
    CDrillDataIterator it(data, flash->GetLayerNumber());
    // A plated search that fails in one entry, even because the drill at the centre was refused,
    // does not end the search: the next spanning entry is still tried.
    for (tagDRILLDATAENTRY* e = it.Current(); e; e = it.Next())
        if (const tagDRILLREC* r = CDrillLayerData(data.GetTable(), *e).FindPadDrill(flash))
            return r;
    return nullptr;
}

int RemoveDuplicateDrills(CDrillData& data)
{
    int dropped = 0;
    for (int i = 0; i < data.GetCount(); ++i)
        dropped += CDrillLayerData(data.GetTable(), *data.GetEntry(i)).RemoveDuplicateDrills();
    return dropped;
}

void AssociatePTHDrills(CAnalysisPass& pass)
{
    auto* built = dynamic_cast<CAnalysisDrillData*>(pass.GetDrillData());
    if (!built || built->data.GetCount() == 0)
        return;
    CDrillData& data = built->data;
    const CLayerTable* table = data.GetTable();
    ShowPrompt("Associating PTH Drills to pads...");
    for (int n : pass.layers) {
        CLayer* layer = CopperLayerAt(table, n);
        if (!layer)
            continue;
        ForEachFlash(layer, [&](CDbItem* flash) {
            // The old id goes before the search, so a flash that no longer finds a drill is left
            // without one.
            DropDrillId(flash);
            const tagDRILLREC* r = FindPadDrill(data, flash);
            if (!r)
                return;
            CDbItem* drill = nullptr;
            // A record does not name its entry, yet the entry's layer is needed to reach the item.
            // The entry is the one whose point storage contains the record's address.
            for (int i = 0; i < data.GetCount() && !drill; ++i) {
                const tagDRILLDATAENTRY* e = data.GetEntry(i);
                if (r >= e->points.data() && r < e->points.data() + e->points.size())
                    drill = DrillRecordItem(table, *e, *r);
            }
            // The property holds a signed integer and GetPadDrillId casts it back, so a 32-bit id
            // in the upper half survives: 3,000,000,000 is stored as -1,294,967,296 and read as
            // 3,000,000,000.
            if (drill)
                flash->EnsurePropertyList()->SetInteger(DrillIdName(), static_cast<int32_t>(drill->GetUniqueId()));
        });
    }
    ClearPrompt();
}

void RemovePTHDrillIds(CLayerTable* table)
{
    for (int n = 0; table && n < table->GetCount(); ++n)
        if (CLayer* layer = CopperLayerAt(table, n))
            ForEachFlash(layer, DropDrillId);
}

uint32_t GetPadDrillId(const CDbItem* flash)
{
    const CPropertyList* props = flash ? flash->GetPropertyList() : nullptr;
    const CUserProp* p = props ? props->Find(DrillIdName()) : nullptr;
    // Since 0 stands for no association, callers can test the result directly.
    return p ? static_cast<uint32_t>(p->GetInteger()) : 0;
}
