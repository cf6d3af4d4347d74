/*
 * Collects the drill hits of a design into entries, one per drill layer, and answers which layers
 * they go through. Build reads the hits from NC layers and ties each entry to the layer sets it
 * connects, while SynthesizeFromTop makes up a single entry from the flashes of the top layer.
 * Both clear earlier entries and leave the points sorted by X and then Y, which the point searches
 * need. The questions about layers mostly run through CDrillDataIterator, which stops at entries
 * that drill a given layer. Points are matched within one shared tolerance, so changing it affects
 * every later comparison that uses it.
 */
#include "nc/DrillData.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Units.h"
#include "core/Exceptions.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerSet.h"
#include "layers/LayerTable.h"
#include "model/DrillItems.h"
#include "model/ItemStore.h"
#include "nc/tools/NCToolTable.h"

namespace {

int& Tolerance()
{
    static CSessionValue<int> v(SessionTier::Domain, "nc.drillMatchTolerance", 10000);
    return *v;
}

// WalkMatches searches by halves in exactly this order, X first and then Y. Sorting the points
// differently would make it miss matches.
bool PointLessXY(const tagDRILLREC& a, const tagDRILLREC& b)
{
    return a.pt.x != b.pt.x ? a.pt.x < b.pt.x : a.pt.y < b.pt.y;
}

bool SetHolds(const CLayerSet* set, int layer)
{
    if (!set)
        return false;
    const std::vector<int>& m = set->Members();
    return std::find(m.begin(), m.end(), layer) != m.end();
}

bool NonEmptyOfType(const CLayerTable* table, int n, int type)
{
    CLayer* l = table->IsValidLayer(n, false) ? table->GetLayer(n) : nullptr;
    return l && l->Type == type && !l->IsEmpty(true);
}

bool HoldsNonEmptyCopper(const CLayerTable* table, const CLayerSet* set)
{
    for (int n : set->Members()) {
        CLayer* l = table->IsValidLayer(n, false) ? table->GetLayer(n) : nullptr;
        if (l && l->IsCopperLayer() && !l->IsEmpty(true))
            return true;
    }
    return false;
}

// The kind is checked before the cast, so null and sets of other kinds both give null.
const CDrillLayerSet* AsDrillSet(const CLayerSet* s)
{
    return s && s->kind == LSK_DRILL ? static_cast<const CDrillLayerSet*>(s) : nullptr;
}

}  // namespace

int SetDrillMatchTolerance(int tolerance)
{
    const int old = Tolerance();
    // Zero and negative values become 1, because DrillDelta divides by the tolerance.
    Tolerance() = tolerance <= 0 ? 1 : tolerance;
    return old;
}

// Integer division drops the fraction, so differences smaller than the tolerance count as zero:
// with 10000, a difference of 9999 gives 0 and 10000 gives 10000. The subtraction is done in 64
// bits because two distant ints can differ by more than an int holds, and the result is clamped to
// the int range.
int DrillDelta(int a, int b)
{
    const long long d = static_cast<long long>(a) - b;
    return d / Tolerance() == 0 ? 0 : static_cast<int>(std::clamp<long long>(d, INT32_MIN, INT32_MAX));
}

// Points are equal only if both X and Y lie within the tolerance; otherwise the raw coordinates
// decide. This does not suit sorting, as equality does not carry over: with a tolerance of 10000,
// X values 0 and 9000 match, and so do 9000 and 18000, but 0 and 18000 do not.
int CompareDrillPoints(const TPt<int>& a, const TPt<int>& b)
{
    const int dx = DrillDelta(a.x, b.x), dy = DrillDelta(a.y, b.y);
    if (dx == 0 && dy == 0)
        return 0;
    if (a.x != b.x)
        return a.x < b.x ? -1 : 1;
    if (a.y != b.y)
        return a.y < b.y ? -1 : 1;
    return 0;
}

// An exact order without tolerance, by X, Y, tool and then size. Zero means that all four are
// equal.
int CompareDrillRecords(const tagDRILLREC& a, const tagDRILLREC& b)
{
    if (a.pt.x != b.pt.x)
        return a.pt.x < b.pt.x ? -1 : 1;
    if (a.pt.y != b.pt.y)
        return a.pt.y < b.pt.y ? -1 : 1;
    if (a.tool != b.tool)
        return a.tool < b.tool ? -1 : 1;
    return (a.size > b.size) - (a.size < b.size);
}

namespace {

// The nearest position of a binary search, then the neighbours within the tolerance in X.
template <class Visit>
void WalkMatches(const TPt<int>& p, int count, const tagDRILLREC* points, Visit visit)
{
    // The points must be sorted by X and then Y. The visitor gets the index of each match and
    // returns false to end the walk.
    if (count <= 0 || !points)
        return;
    // If nothing matches, at keeps the last position tried, which lies next to where the point
    // would be inserted. The walks to both sides can therefore start from it.
    int lo = 0, hi = count - 1, at = 0;
    while (lo <= hi) {
        at = lo + (hi - lo) / 2;
        const int c = CompareDrillPoints(p, points[at].pt);
        if (c == 0)
            break;
        if (c < 0)
            hi = at - 1;
        else
            lo = at + 1;
    }
    const long long t = Tolerance();
    if (CompareDrillPoints(p, points[at].pt) == 0 && !visit(at))
        return;
    // Leaving the X tolerance ends the walk, but a point with a distant Y is merely skipped, since
    // a match may lie beyond it. For X 50000 and a tolerance of 10000, a point at 45000 is looked
    // at and one at 40000 stops the loop.
    for (int i = at - 1; i >= 0 && std::llabs(static_cast<long long>(points[i].pt.x) - p.x) < t; --i)
        if (CompareDrillPoints(p, points[i].pt) == 0 && !visit(i))
            return;
    for (int i = at + 1; i < count && std::llabs(static_cast<long long>(points[i].pt.x) - p.x) < t; ++i)
        if (CompareDrillPoints(p, points[i].pt) == 0 && !visit(i))
            return;
}

}  // namespace

// Stops at the first match the search meets, which need not be the nearest when several lie within
// the tolerance.
const tagDRILLREC* FindDrillAt(const TPt<int>& p, const tagDRILLREC* points, int count)
{
    const tagDRILLREC* found = nullptr;
    WalkMatches(p, count, points, [&](int i) {
        found = &points[i];
        return false;
    });
    return found;
}

// Visits all the matches and keeps the closest one that usable accepts. At equal distance the one
// met first stays.
const tagDRILLREC* FindNearestDrillAt(const TPt<int>& p, const tagDRILLREC* points, int count,
                                      const std::function<bool(const tagDRILLREC&)>& usable)
{
    const tagDRILLREC* found = nullptr;
    double best = 0;
    WalkMatches(p, count, points, [&](int i) {
        const double d = std::hypot(static_cast<double>(points[i].pt.x) - p.x, static_cast<double>(points[i].pt.y) - p.y);
        if (usable(points[i]) && (!found || d < best))
            found = &points[i], best = d;
        return true;
    });
    return found;
}

// Gives the net to every match, not just the nearest, and returns how many had a different value
// before. The net is kept in mark, the field that MarkRedundant sets to 1, so whichever runs later
// wins.
int SetDrillNetAt(const TPt<int>& p, tagDRILLREC* points, int count, int net)
{
    int changed = 0;
    WalkMatches(p, count, points, [&](int i) {
        if (points[i].mark != net)
            ++changed;
        points[i].mark = net;
        return true;
    });
    return changed;
}

// ---------------------------------------------------------------------------------------
// building

CDrillData::CDrillData(const CLayerTable* table) : m_table(table ? table : GetLayerTable()) {}

CDrillData::~CDrillData() { Clear(); }

void CDrillData::Clear()
{
    m_entries.clear();
    m_synthesized = false;
}

void CDrillData::ReadNcLayer(tagDRILLDATAENTRY& entry, int layerNumber)
{
    // Without one of these options no hits are read. The entry still gets its layer and sets, so
    // questions about layers work while the drill counts are zero.
    if (!keepExtra && !optionB && !optionC)
        return;
    CLayer* layer = m_table->GetLayer(layerNumber);
    CNCToolTable* tools = layer ? layer->GetNCToolTable() : nullptr;
    // The exception leaves Build midway, and entries finished before this layer remain in
    // m_entries.
    if (!tools)
        throw CCommandAbortException("Invalid drill layer, no NC Tool Table assigned to layer.", "Warning",
                                     MSGICON_EXCLAMATION);
    for (int64_t i = 0, c = layer->GetSlotCount(); i < c; ++i) {
        CItemSlot* s = layer->GetSlot(i);
        if (!s || !s->HasLiveItem() || !s->item->IsDrill())
            continue;
        const auto* nc = static_cast<const CDbNC*>(s->item);
        const int size = tools->GetTool(nc->GetTool())->size;
        // One item can stand for several hits. Each becomes its own record, and all of them carry
        // the slot index of that item.
        for (const TPt<int>& hit : DrillItemHits(*s->item)) {
            tagDRILLREC r;
            r.pt = hit;
            r.tool = nc->GetTool();
            r.size = size;
            r.nonPlated = nc->GetPlating() == 2 ? 1 : 0;
            r.itemIndex = static_cast<int32_t>(i);
            entry.points.push_back(r);
        }
    }
    // The stable sort keeps hits at the same point in slot order.
    std::stable_sort(entry.points.begin(), entry.points.end(), PointLessXY);
}

int CDrillData::Build(const tagNETLIST_SETTINGS* settings)
{
    Clear();
    if (!m_table)
        return 0;
    CLayerSetList* sets = m_table->GetLayerSets();
    // A multi-layer ceramic design: one entry per via layer of its first valid set.
    const CLayerSet* ltcc = nullptr;
    for (int i = 0; sets && i < sets->GetCount() && !ltcc; ++i)
        if (sets->GetAt(i)->kind == LSK_MCM && sets->GetAt(i)->IsValid())
            ltcc = sets->GetAt(i);
    if (ltcc) {
        for (int k = 0; k < ltcc->CountPairs(); ++k) {
            CLayer* via = ltcc->GetInsulator(k);
            if (!via)
                continue;
            tagDRILLDATAENTRY entry;
            entry.layer = via->number;
            if (via->IsNCLayer())
                ReadNcLayer(entry, via->number);
            auto own = std::make_unique<CDrillLayerSet>(m_table);
            own->name = StringId("$$LTCC$$");
            own->drillLayer = via->number;
            if (CLayer* from = ltcc->GetLayerBeforeInsulator(k))
                own->members.push_back(from->number);
            if (CLayer* to = ltcc->GetLayerAfterInsulator(k))
                own->members.push_back(to->number);
            // The entry owns the set made here through ownSets and lists it in sets as a plain
            // pointer. The pointer is taken before the move empties own, and it stays valid when
            // the entry is moved, as the set itself does not move.
            entry.sets.push_back(own.get());
            entry.ownSets.push_back(std::move(own));
            m_entries.push_back(std::move(entry));
        }
        // With such a set in the design, the netlist settings and the drill sets are not looked
        // at.
        return GetCount();
    }

    // Without settings, those of the design's first netlist are used.
    const tagNETLIST_SETTINGS& ns = settings ? *settings : GetDesignEnv().Netlists[0];
    std::vector<int> layers;
    const int through = ns.DrillLayer;
    // The through layer goes in first, so its entry comes first, and it needs no drill set to be
    // included.
    if (m_table->IsValidLayer(through, false) && m_table->GetLayer(through)->IsNCLayer())
        layers.push_back(through);
    for (int i = 0; sets && i < sets->GetCount(); ++i) {
        const CDrillLayerSet* d = AsDrillSet(sets->GetAt(i));
        if (!d || !d->IsValid() || !HoldsNonEmptyCopper(m_table, d))
            continue;
        const int n = d->drillLayer;
        // Several drill sets can share one drill layer. It is listed once here, and the loop below
        // attaches all its sets to the one entry.
        if (m_table->IsValidLayer(n, false) && m_table->GetLayer(n)->IsNCLayer() &&
            std::find(layers.begin(), layers.end(), n) == layers.end())
            layers.push_back(n);
    }
    for (int n : layers) {
        tagDRILLDATAENTRY entry;
        entry.layer = n;
        entry.through = n == through ? 1 : 0;
        ReadNcLayer(entry, n);
        for (int i = 0; sets && i < sets->GetCount(); ++i) {
            const CDrillLayerSet* d = AsDrillSet(sets->GetAt(i));
            if (!d || d->drillLayer != n)
                continue;
            entry.sets.push_back(d);
            // These start anew for each set, so a single set must reach both a non-empty top and a
            // non-empty bottom layer. Two sets that each reach one side do not make the entry a
            // through one.
            bool top = false, bottom = false;
            for (int m : d->Members()) {
                top = top || NonEmptyOfType(m_table, m, LT_TOP);
                bottom = bottom || NonEmptyOfType(m_table, m, LT_BOTTOM);
            }
            if (top && bottom)
                entry.through = 1;
        }
        m_entries.push_back(std::move(entry));
    }
    return GetCount();
}

void CDrillData::SynthesizeFromTop()
{
    Clear();
    CLayer* top = nullptr;
    for (int i = 0; m_table && i < m_table->GetCount() && !top; ++i)
        if (m_table->GetLayer(i) && m_table->GetLayer(i)->Type == LT_TOP)
            top = m_table->GetLayer(i);
    // The earlier entries are already gone at this point, so without a top layer the data stays
    // empty.
    if (!top) {
        AddLogLine("No TOP layer found; Unable to synthesize PTH drill data.", LOG_WARNING);
        return;
    }
    AddLogLine("Synthesizing PTH drill data from \"Top\" layer.", LOG_INFORMATION);
    tagDRILLDATAENTRY entry;
    // The entry has no sets, so this flag alone makes it count for every layer asked about.
    entry.through = 1;
    entry.layer = 99999;
    // All the made-up holes get this one size; nothing is measured from the pads.
    const int size = ToDbUnits(0.005, false, kUnitInch);
    for (int64_t i = 0, c = top->GetSlotCount(); i < c; ++i) {
        CItemSlot* s = top->GetSlot(i);
        // Only live flashes without flag 0x80 are taken. Of these, the ones with an SMT aperture
        // are skipped below, while a flash whose aperture is not found is kept.
        if (!s || !s->HasLiveItem() || s->item->GetType() != ITEM_FLASH || (s->item->GetFlags() & 0x80))
            continue;
        const CAperture* ap = s->item->GetAperture(s->item->GetDCodeValue());
        if (ap && ap->GetType() == ApTypeSMT)
            continue;
        tagDRILLREC r;
        r.pt = s->item->GetLocation();
        r.size = size;
        entry.points.push_back(r);
    }
    std::stable_sort(entry.points.begin(), entry.points.end(), PointLessXY);
    m_entries.push_back(std::move(entry));
    m_synthesized = true;
}

// ---------------------------------------------------------------------------------------
// questions

int CDrillData::CountLayerDrills(int layer)
{
    int n = 0;
    CDrillDataIterator it(*this, layer);
    for (tagDRILLDATAENTRY* e = it.Current(); e; e = it.Next())
        n += static_cast<int>(e->points.size());
    return n;
}

// A drill through several of the given layers counts once for each: 100 through holes asked about
// for two layers give 200.
int CDrillData::CountDrills(const std::vector<int>& layers)
{
    int n = 0;
    for (int l : layers)
        n += CountLayerDrills(l);
    return n;
}

bool CDrillData::IsLayerDrilled(int layer)
{
    CDrillDataIterator it(*this, layer);
    for (tagDRILLDATAENTRY* e = it.Current(); e; e = it.Next()) {
        // For layer -1 the iterator passes on every entry unfiltered, so the test is made again
        // here.
        if (e->through)
            return true;
        for (const CLayerSet* s : e->sets)
            if (SetHolds(s, layer))
                return true;
    }
    return false;
}

bool CDrillData::AnyLayerDrilled(const std::vector<int>& layers)
{
    return std::any_of(layers.begin(), layers.end(), [this](int l) { return IsLayerDrilled(l); });
}

bool CDrillData::IsDrilledToCopper(int ncLayer)
{
    CDrillDataIterator it(*this, ncLayer);
    for (tagDRILLDATAENTRY* e = it.Current(); e; e = it.Next()) {
        // The iterator also stops at through entries of other drill layers, which say nothing
        // about this one.
        if (e->layer != ncLayer)
            continue;
        if (e->through)
            return true;
        for (const CLayerSet* s : e->sets)
            for (int m : s->Members()) {
                CLayer* l = m_table->IsValidLayer(m, false) ? m_table->GetLayer(m) : nullptr;
                if (l && l->IsCopperLayer())
                    return true;
            }
        return false;
    }
    return false;
}

// The first set of the drill layer that holds the layer decides. The ends are the first and last
// in the order of its members: for 1, 2, 3, 4, layers 1 and 4 are ends and 2 is not.
bool CDrillData::IsSpanEnd(int ncLayer, int layer)
{
    for (tagDRILLDATAENTRY& e : m_entries) {
        if (e.layer != ncLayer)
            continue;
        for (const CLayerSet* s : e.sets)
            if (SetHolds(s, layer)) {
                const std::vector<int>& m = s->Members();
                return !m.empty() && (m.front() == layer || m.back() == layer);
            }
    }
    return false;
}

void CDrillData::MarkRedundant()
{
    // The redundant-pad marking of the data checks belongs to them: until they exist every
    // point stays kept.
    for (tagDRILLDATAENTRY& e : m_entries)
        for (tagDRILLREC& r : e.points)
            r.mark = 1;
}

// ---------------------------------------------------------------------------------------
// iteration

CDrillDataIterator::CDrillDataIterator(CDrillData& data, int layer) : m_data(data), m_layer(layer) { Settle(); }

// Moves forward from the current index to the first entry that drills the layer and stays put if
// the current one does. m_set is the set that matched, and it is null for a through entry. Layer
// -1 turns the filter off.
void CDrillDataIterator::Settle()
{
    m_set = nullptr;
    if (m_layer == -1)
        return;
    for (; m_index < m_data.GetCount(); ++m_index) {
        tagDRILLDATAENTRY* e = m_data.GetEntry(m_index);
        if (e->through)
            return;
        for (const CLayerSet* s : e->sets)
            if (SetHolds(s, m_layer)) {
                m_set = s;
                return;
            }
    }
}

tagDRILLDATAENTRY* CDrillDataIterator::Current() { return m_data.GetEntry(m_index); }

tagDRILLDATAENTRY* CDrillDataIterator::Next()
{
    // The index stops at the count, so further calls at the end do not run past it.
    if (m_index < m_data.GetCount())
        ++m_index;
    Settle();
    return Current();
}

// Takes an index among all entries, ignoring the layer filter and leaving the iterator's position
// alone.
tagDRILLDATAENTRY* CDrillDataIterator::Get(int index) { return m_data.GetEntry(index); }

namespace {

class CNcPassDrillDataSource final : public IPassDrillDataSource {
public:
    std::unique_ptr<CPassDrillData> BuildDrillData(CLayerTable& table, int drillLayer) override
    {
        auto built = std::make_unique<CAnalysisDrillData>(&table);
        // A copy is changed, so the design's own netlist keeps its drill layer. Build treats the
        // given layer as the through layer.
        tagNETLIST_SETTINGS settings = GetDesignEnv().Netlists[0];
        settings.DrillLayer = drillLayer;
        // Must be set before Build, as ReadNcLayer reads it there.
        built->data.keepExtra = true;  // the checks read the hits
        built->data.Build(&settings);
        return built;
    }
};

}  // namespace

IPassDrillDataSource& NcPassDrillDataSource()
{
    // Made on the first call and shared by all callers, which get a reference and must not delete
    // it.
    static CNcPassDrillDataSource source;
    return source;
}
