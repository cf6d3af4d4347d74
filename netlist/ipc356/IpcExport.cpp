/*
 * Exports a design's pads, holes, conductors and neighbouring nets as IPC-D-356 text in revision A
 * or B. A format writer picks the exporter class by the format number, and the base class's Run
 * drives it: pads and mask openings are loaded, then header, features, conductors and adjacency
 * append lines to one text buffer that reaches the file at the end. The feature group walks the
 * sorted pads and marks them done, so it depends on the loader's order. The header step builds the
 * alias map from which later records take their names, and the aliases really used are inserted
 * last.
 */
#include "netlist/ipc356/IpcExport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <new>
#include <numbers>

#include "appsvc/AbortCheck.h"
#include "fab/ItemPolys.h"
#include "fab/LayerPolys.h"
#include "fab/PolyListItems.h"
#include "libs/polygon/ZandroPEdgeList.h"
#include "libs/polygon/ZandroPoly.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/Units.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "core/Exceptions.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerSet.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/PartCatalog.h"
#include "layers/TestPointItems.h"
#include "model/ArcItem.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PartBlock.h"
#include "model/PolyItem.h"
#include "nc/DrillData.h"
#include "netlist/connectivity/NetAdjacency.h"
#include "netlist/external/ExternalNets.h"
#include "netlist/ipc356/IpcExportOptions.h"
#include "netlist/ipc356/IpcRecords.h"
#include "netshared/NetList.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/UiPort.h"

namespace {

// The largest magnitude that six digits can hold. Location compares file units with it, not
// database units.
constexpr long long kIpcFieldMax = 999999;
constexpr int kIpcDefaultAdjacency = 63500;  // 0.025 inch

std::unique_ptr<CDrillData> DrillsOf(const CLayerTable& table) { return std::make_unique<CDrillData>(&table); }

std::uint64_t PlaceKey(const TPt<int>& p)
{
    // Packs x into the upper and y into the lower 32 bits. Going through uint32_t keeps a negative
    // y from spreading its sign into the x half: (1, -1) gives 0x00000001FFFFFFFF, so different
    // points get different keys.
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(p.x)) << 32) | static_cast<std::uint32_t>(p.y);
}

std::string IpcNetText(std::uint64_t net)
{
    const char* s = net ? StringPtr(static_cast<STRID>(net)) : nullptr;
    return s ? s : "";
}

std::string IpcTwoDigits(int n)
{
    char b[16];
    std::snprintf(b, sizeof b, "%02d", n);
    return b;
}

bool IpcMacroRunning() { return GetDesignEnv().MacroRunning != 0; }

// A coordinate beyond the six-digit field: the export stops, logged, without a box of its own.
struct CIpcFieldOverflow {
    std::string text;
};

TPt<int> IpcRotated(const TPt<int>& p, const TPt<int>& c, double a)
{
    // A positive angle in radians turns counter-clockwise: (10, 0) about the origin by pi/2
    // becomes (0, 10). The result is rounded to whole units, so callers rotate from the arc's
    // start for each point instead of chaining rotations, which would add up the rounding.
    const double dx = p.x - c.x, dy = p.y - c.y;
    return TPt<int>(static_cast<int>(std::lround(c.x + dx * std::cos(a) - dy * std::sin(a))),
                    static_cast<int>(std::lround(c.y + dx * std::sin(a) + dy * std::cos(a))));
}

// The sweep of an arc from a to b about c, signed (counter-clockwise positive), never 0.
double IpcArcSweep(const TPt<int>& a, const TPt<int>& b, const TPt<int>& c, bool cw)
{
    const double a0 = std::atan2(a.y - c.y, a.x - c.x);
    double a1 = std::atan2(b.y - c.y, b.x - c.x);
    double s = a1 - a0;
    // The difference of two atan2 values can have the wrong sign for the direction, so whole turns
    // are added until it fits. From 90 to 0 degrees the difference is -90: clockwise keeps it,
    // counter-clockwise makes it 270. Equal end points give 0, which becomes a full turn.
    if (cw) {
        while (s >= 0)
            s -= 2 * std::numbers::pi;
    } else {
        while (s <= 0)
            s += 2 * std::numbers::pi;
    }
    return s;
}

}  // namespace

std::string IpcCoordinateOverflowText(const TPt<int>& p)
{
    return "IPC-D-356 export: the point " + FormatCoord(p.x) + ", " + FormatCoord(p.y) +
           " lies outside the six-digit coordinate field.";
}

// ---- Mask openings ------------------------------------------------------------------------------

namespace {

constexpr int kIpcMaskDepth = 6;

TRct<int> IpcBoxOf(const CZandroPoly& p)
{
    const CZandroRect b = p.BBox();
    return TRct<int>(b.MinX(), b.MinY(), b.MaxX(), b.MaxY());
}

// The shape of an exposed part from its largest polygon: a circle, a rectangle, else its box.
void IpcExposedShape(const CZandroPolyList& part, tagIPCMASKTEST& t)
{
    const CZandroPoly* largest = part.GetLargest();
    if (!largest)
        return;
    // The box is stored first as the fallback; the circle and rectangle tests below refine it.
    // Without a largest polygon the result stays as it came, with partial unset.
    const TRct<int> box = IpcBoxOf(*largest);
    t.partial = true;
    // The sum of two int edges can exceed the int range, hence the wider type for the midpoint.
    t.centre = TPt<int>(static_cast<int>((static_cast<long long>(box.x1) + box.x2) / 2),
                        static_cast<int>((static_cast<long long>(box.y1) + box.y2) / 2));
    t.width = box.x2 - box.x1;
    t.height = box.y2 - box.y1;
    CZandroPEdgeList* outline = largest->GetOutline();
    // 2540 units are 0.001 inch. The outline must pass as a circle and its box must also be square
    // within that amount, because the record then carries the width alone as the diameter.
    if (outline && outline->IsCircle(2540) && std::abs(t.width - t.height) <= 2540) {
        t.circle = true;
        return;
    }
    CZandroPt centre;
    int w = 0, h = 0;
    double angle = 0;
    if (largest->GetRectInfo(centre, w, h, angle)) {
        t.centre = TPt<int>(centre.GetX(), centre.GetY());
        t.width = w;
        t.height = h;
        // The rotation is kept in thousandths of the angle's unit: an angle of 45 is stored as
        // 45000. A circle or a plain box leaves the field as it was.
        t.rotation = static_cast<int>(std::lround(angle * 1000.0));
    }
}

}  // namespace

// An opening's bounding box, computed once for the quick tests, beside a borrowed pointer to its
// polygon. The polygon belongs to m_list, which therefore has to live as long as the openings do.
struct CIPC356MaskOpenings::Opening {
    TRct<int> box;
    const CZandroPoly* poly;
};

CIPC356MaskOpenings::CIPC356MaskOpenings(std::unique_ptr<CZandroPolyList> openings) : m_list(std::move(openings))
{
    if (!m_list)
        return;
    for (auto* n = m_list->GetFirst(); n; n = m_list->GetNext(n)) {
        const CZandroPoly* p = n->Obj();
        const TRct<int> box = IpcBoxOf(*p);
        m_openings.push_back({box, p});
        // The greatest width of an opening tells Test how far to the left of a pad an opening may
        // start and still reach it.
        m_widest = std::max(m_widest, box.x2 - box.x1);
    }
    // Test searches by the left edge with a binary search and stops at the first opening that
    // starts beyond the pad, so this order is required.
    std::sort(m_openings.begin(), m_openings.end(),
              [](const Opening& a, const Opening& b) { return a.box.x1 < b.box.x1; });
}

// Defined here because Opening is a complete type only in this source, and destroying its
// container needs the full type.
CIPC356MaskOpenings::~CIPC356MaskOpenings() = default;

// Tells how much of a pad the mask leaves open. With neither covered nor partial set, the pad
// counts as fully open, which is also the answer when there are no openings or the pad yields no
// polygons. Covered means that no opening overlaps it. Partial comes with the shape of the exposed
// part.
tagIPCMASKTEST CIPC356MaskOpenings::Test(const CDbItem& pad, const TPt<int>& at) const
{
    tagIPCMASKTEST t;
    if (m_openings.empty())
        return t;
    const std::unique_ptr<CZandroPolyList> padPolys = MakeItemPolyList(&pad, false);
    if (!padPolys || padPolys->IsEmpty())
        return t;
    const TRct<int> padBox = pad.GetExtents();
    // An opening that starts left of this value ends before the pad begins. With a pad from x 1000
    // to 1200 and a widest opening of 300, one starting below 700 ends below 1000. The subtraction
    // is done in 64 bits so that it can't leave the int range.
    const long long from = static_cast<long long>(padBox.x1) - m_widest;
    auto it = std::lower_bound(m_openings.begin(), m_openings.end(), from,
                               [](const Opening& o, long long x) { return o.box.x1 < x; });
    const CZandroPt loc(at.x, at.y);
    std::unique_ptr<CZandroPolyList> best;
    double bestArea = 0;
    for (; it != m_openings.end() && it->box.x1 <= padBox.x2; ++it) {
        // The search and the loop condition bound the left edge alone; openings that end left of
        // the pad or lie above or below it are sorted out here before the costly polygon work.
        if (it->box.x2 < padBox.x1 || it->box.y2 < padBox.y1 || it->box.y1 > padBox.y2)
            continue;
        // The first opening that holds the pad's location settles the result by itself, and
        // overlaps with other openings no longer count. If nothing of the pad remains outside, it
        // is fully open; otherwise the common area gives the exposed shape.
        if (it->poly->PointInPoly(&loc)) {
            std::unique_ptr<CZandroPolyList> outside(padPolys->Subtract(it->poly, kIpcMaskDepth));
            if (!outside || outside->IsEmpty())
                return t;  // wholly inside its opening
            std::unique_ptr<CZandroPolyList> part(padPolys->Intersection(it->poly, kIpcMaskDepth));
            if (!part || part->IsEmpty()) {
                t.covered = true;
                return t;
            }
            IpcExposedShape(*part, t);
            return t;
        }
        // The location is outside this opening, so its overlap is a candidate only. The largest
        // one wins in the end. Starting from an area of 0 leaves out contacts without area.
        std::unique_ptr<CZandroPolyList> part(padPolys->Intersection(it->poly, kIpcMaskDepth));
        if (part && !part->IsEmpty() && part->Area() > bestArea) {
            bestArea = part->Area();
            best = std::move(part);
        }
    }
    if (!best) {
        t.covered = true;
        return t;
    }
    IpcExposedShape(*best, t);
    return t;
}

// ---- Net names ----------------------------------------------------------------------------------

void CNetNameMap::Clear()
{
    m_entries.clear();
    m_index.clear();
}

// Gives an alias to each net whose name needs one, as judged by IpcNeedsAlias. Aliases count down
// from NNAMEFFFFF to NNAMEFFFFE and so on, and a candidate that is already the name of a net is
// passed over. False means that the counter ran out; the entries made so far remain, and both
// header writers end the export then.
bool CNetNameMap::Build(const CNetList& nets)
{
    Clear();
    int counter = 0xFFFFF;
    for (const auto& net : nets.Nets()) {
        if (!net || !IpcNeedsAlias(IpcNetText(net->net)))
            continue;
        std::string alias;
        do {
            if (counter < 1)
                return false;
            char b[16];
            std::snprintf(b, sizeof b, "NNAME%05X", static_cast<unsigned>(counter));
            alias = b;
            --counter;
        } while (nets.FindByName(std::string_view(alias)));
        // The index is taken before the entry is added, when the size equals the position the
        // entry is about to get.
        m_index[net->net] = m_entries.size();
        m_entries.push_back({net->net, alias});
    }
    return true;
}

// The returned pointer leads into the entry list and is good until the map is cleared or built
// again; null means that the net goes by its own name.
const std::string* CNetNameMap::Find(std::uint64_t net) const
{
    const auto it = m_index.find(net);
    return it == m_index.end() ? nullptr : &m_entries[it->second].alias;
}

std::string CNetNameMap::NameOf(std::uint64_t net) const
{
    const std::string* alias = Find(net);
    return alias ? *alias : IpcNetText(net);
}

// Nets without an alias are ignored here. The mark decides later whether the alias line enters the
// header.
void CNetNameMap::MarkWritten(std::uint64_t net)
{
    if (const auto it = m_index.find(net); it != m_index.end())
        m_entries[it->second].written = true;
}

// ---- Feature groups ------------------------------------------------------------------------------

CIPC356FeatureGroup::CIPC356FeatureGroup(std::vector<tagIPCPADREC>& pads, CDrillData* drills,
                                         const CLayerTable& table, int tolerance)
    : m_pads(pads), m_drills(drills), m_table(table), m_tolerance(std::max(tolerance, 0))
{
    // Positions are stored as indices into the caller's vector, which the group refers to and
    // doesn't copy. The pads must therefore be neither reordered nor resized while the group is in
    // use.
    for (std::size_t i = 0; i < m_pads.size(); ++i)
        m_padsAt[PlaceKey(m_pads[i].pt)].push_back(i);
}

// Tells whether another pad exactly at this point has not been assigned yet. The index given as
// the exception is the asking pad itself, which is still open at that time.
bool CIPC356FeatureGroup::PadWaitsAt(const TPt<int>& at, std::size_t except) const
{
    const auto it = m_padsAt.find(PlaceKey(at));
    if (it == m_padsAt.end())
        return false;
    return std::any_of(it->second.begin(), it->second.end(),
                       [&](std::size_t i) { return i != except && !m_pads[i].done; });
}

// Builds the next group from the first pad not done: a fitting hole is looked up, pads of the same
// net at the same place join, duplicates on a layer are dropped, and the layers reached give the
// kind. After true, members holds at least one index into the pad list, and the members are marked
// done. False means that no pad is left.
bool CIPC356FeatureGroup::Next()
{
    members.clear();
    firstLayer = lastLayer = -1;
    drill = nullptr;
    drillDiameter = 0;
    // The cursor moves forward only. This works because the group sets done flags and doesn't
    // clear them, so the pads behind the cursor stay finished.
    while (m_cursor < m_pads.size() && m_pads[m_cursor].done)
        ++m_cursor;
    if (m_cursor >= m_pads.size())
        return false;
    const std::size_t r = m_cursor;
    tagIPCPADREC& first = m_pads[r];
    members.push_back(static_cast<int>(r));
    firstLayer = lastLayer = first.layer;
    bool kindFixed = false;
    const std::vector<int>* span = nullptr;
    std::vector<int> spanLayers;
    // Ends the search with the first pad alone. No hole has been set when this is called, and
    // members holds just that pad.
    auto single = [&] {
        kind = FeatureGroupKind::Single;
        first.done = true;
        return true;
    };
    // Without drill data, pads stacked at one point are taken as connected. A surface-mount pad is
    // the exception and stays alone whatever lies beneath it.
    if (!m_drills || m_drills->GetCount() == 0) {
        const CAperture* ap = first.item ? first.item->GetAperture(first.dcode) : nullptr;
        if (ap && ap->GetType() == ApTypeSMT)
            return single();
    } else {
        bool found = false;
        CDrillDataIterator it(*m_drills, first.layer);
        for (tagDRILLDATAENTRY* e = it.Current(); e; e = it.Next()) {
            // The nearest hole within the match tolerance that is plated and not written yet.
            const tagDRILLREC* d =
                e->points.empty()
                    ? nullptr
                    : FindNearestDrillAt(first.pt, e->points.data(), static_cast<int>(e->points.size()),
                                         [&](const tagDRILLREC& h) {
                                             // Holes are told apart by their address in the drill
                                             // data, so that data must not be rebuilt while a
                                             // group uses it. A hole already given to a group is
                                             // passed over, which leaves the next nearest one for
                                             // other pads.
                                             return !h.nonPlated && std::find(m_doneDrills.begin(), m_doneDrills.end(),
                                                                              &h) == m_doneDrills.end();
                                         });
            if (!d)
                continue;
            // A hole belongs to the pads on its centre: one off it within the match tolerance (of
            // their net or another) would take it from them, and the hole's records would be lost.
            if (d->pt != first.pt && PadWaitsAt(d->pt, r))
                continue;
            drill = d;
            drillDiameter = d->size;
            const CLayerSet* set = it.CurrentSet();
            // A through entry, or one without a layer set, reaches the whole board and fixes the
            // kind. Otherwise the layers of the entry's sets are gathered, and they limit which
            // pads may join as well as decide the kind below.
            if (e->through || !set) {
                kind = FeatureGroupKind::Through;
                kindFixed = true;
            } else {
                for (const CLayerSet* s : e->sets)
                    if (s)
                        spanLayers.insert(spanLayers.end(), s->Members().begin(), s->Members().end());
                span = &spanLayers;
            }
            found = true;
            break;
        }
        if (!found)
            return single();
    }
    // The pads come sorted by net and place, so the scan ends at the first open pad of another net
    // or outside the tolerance. Finished pads are stepped over before that test. A pad on a layer
    // the hole doesn't touch is passed over too, but it stays open and starts or joins a later
    // group.
    for (std::size_t i = r + 1; i < m_pads.size(); ++i) {
        tagIPCPADREC& p = m_pads[i];
        if (p.done)
            continue;
        if (p.net != first.net || std::abs(static_cast<long long>(p.pt.x) - first.pt.x) > m_tolerance ||
            std::abs(static_cast<long long>(p.pt.y) - first.pt.y) > m_tolerance)
            break;
        if (span && std::find(span->begin(), span->end(), p.layer) == span->end())
            continue;
        members.push_back(static_cast<int>(i));
        lastLayer = std::max(lastLayer, p.layer);
    }
    // This has to come before the kind is decided: two pads on one layer would otherwise count as
    // a stack of two. A place with two top pads and no hole is thus reduced to one member and
    // becomes Single.
    DropLayerDuplicates(drill != nullptr);
    if (!kindFixed) {
        if (!drill && members.size() < 2) {
            kind = FeatureGroupKind::Single;
        } else {
            const int top = m_table.FindLayerNumberByType(LT_TOP);
            const int bottom = m_table.FindLayerNumberByType(LT_BOTTOM);
            bool reachesTop = false, reachesBottom = false;
            // With a drill span the hole's own layers decide, even where it has no pad: a hole
            // from top to the second layer with a pad on the second alone is still BlindTop.
            // Without a hole the layers of the member pads decide.
            if (span) {
                reachesTop = top >= 0 && std::find(span->begin(), span->end(), top) != span->end();
                reachesBottom = bottom >= 0 && std::find(span->begin(), span->end(), bottom) != span->end();
            } else {
                for (int m : members) {
                    const CLayer* l = m_table.GetLayer(m_pads[static_cast<std::size_t>(m)].layer);
                    reachesTop = reachesTop || (l && l->Type == LT_TOP);
                    reachesBottom = reachesBottom || (l && l->Type == LT_BOTTOM);
                }
            }
            kind = reachesTop && reachesBottom ? FeatureGroupKind::Through
                   : reachesTop                ? FeatureGroupKind::BlindTop
                   : reachesBottom             ? FeatureGroupKind::BlindBottom
                                               : FeatureGroupKind::Buried;
        }
    }
    // Marking waits until the group is settled, and the hole is recorded with it so that it serves
    // one group only.
    for (int m : members)
        m_pads[static_cast<std::size_t>(m)].done = true;
    if (drill)
        m_doneDrills.push_back(drill);
    return true;
}

// Leaves one pad per run of neighbouring members on the same layer. With a hole, the pad nearer to
// it wins when the two positions differ. Otherwise the one with the larger extents wins, and at
// equal area a hole prefers a pad that isn't surface-mount. A full tie keeps the earlier member.
void CIPC356FeatureGroup::DropLayerDuplicates(bool hasDrill)
{
    auto area = [](const CDbItem* item) {
        if (!item)
            return 0.0;
        const TRct<int> r = item->GetExtents();
        return static_cast<double>(r.Width()) * static_cast<double>(r.Height());
    };
    auto distance = [&](const tagIPCPADREC& p) {
        const double dx = p.pt.x - drill->pt.x, dy = p.pt.y - drill->pt.y;
        // The distance is cut to whole units, so offsets of (1, 0) and (1, 1), at 1 and 1.41,
        // count as equal and the first pad stays. The hole pointer must be set here, which the
        // caller's condition makes sure of.
        return static_cast<long long>(std::sqrt(dx * dx + dy * dy));
    };
    // Removing a member creates a new pair of neighbours, so the scan restarts after each removal.
    // Three pads on one layer take two removals and a last pass that finds nothing.
    bool again = true;
    while (again) {
        again = false;
        for (std::size_t i = 0; i + 1 < members.size(); ++i) {
            const tagIPCPADREC& a = m_pads[static_cast<std::size_t>(members[i])];
            const tagIPCPADREC& b = m_pads[static_cast<std::size_t>(members[i + 1])];
            if (a.layer != b.layer)
                continue;
            bool keepFirst = true;
            if (hasDrill && drill && a.pt != b.pt) {
                keepFirst = distance(a) <= distance(b);
            } else if (area(a.item) != area(b.item)) {
                keepFirst = area(a.item) > area(b.item);
            } else if (hasDrill) {
                const CAperture* apA = a.item ? a.item->GetAperture(a.dcode) : nullptr;
                const CAperture* apB = b.item ? b.item->GetAperture(b.dcode) : nullptr;
                const bool smtA = apA && apA->GetType() == ApTypeSMT;
                const bool smtB = apB && apB->GetType() == ApTypeSMT;
                keepFirst = !(smtA && !smtB);
            }
            // The dropped pad is done too: it belongs to this place.
            const std::size_t drop = keepFirst ? i + 1 : i;
            m_pads[static_cast<std::size_t>(members[drop])].done = true;
            members.erase(members.begin() + static_cast<std::ptrdiff_t>(drop));
            again = true;
            break;
        }
    }
}

// ---- The exporter ---------------------------------------------------------------------------------

CIPC356Export::CIPC356Export(const CLayerTable& table, const tagNETLIST_SETTINGS& settings)
    : m_table(table), m_ownSettings(std::make_unique<tagNETLIST_SETTINGS>(settings)), m_settings(*m_ownSettings)
{
    // m_settings refers to the exporter's private copy, so this default leaves the caller's
    // settings untouched.
    if (m_settings.Ipc.MaximumAdjacencyDistance < 1)
        m_settings.Ipc.MaximumAdjacencyDistance = kIpcDefaultAdjacency;
    m_metric = m_settings.Ipc.Metric != 0;
    m_radians = m_settings.Ipc.Radians != 0;
    // Copper layers are numbered from 1 in table order and others keep 0. A table of mask, top,
    // inner, silk and bottom gives 0, 1, 2, 0, 3, so the numbers in the file don't follow the
    // table's own layer indices.
    m_layerNumbers.assign(static_cast<std::size_t>(std::max(table.GetCount(), 0)), 0);
    int n = 0;
    for (int i = 0; i < table.GetCount(); ++i) {
        const CLayer* l = table.GetLayer(i);
        if (l && l->IsCopperLayer())
            m_layerNumbers[static_cast<std::size_t>(i)] = ++n;
    }
}

CIPC356Export::~CIPC356Export() = default;

int CIPC356Export::IpcLayer(int layer) const
{
    return layer >= 0 && static_cast<std::size_t>(layer) < m_layerNumbers.size()
               ? m_layerNumbers[static_cast<std::size_t>(layer)]
               : 0;
}

int CIPC356Export::LayerType(int layer) const
{
    const CLayer* l = m_table.GetLayer(layer);
    return l ? l->Type : -1;
}

bool CIPC356Export::DesignHasType(int type) const { return m_table.FindLayerNumberByType(type) >= 0; }

// Negative planes are left out because their items describe where copper is missing, and they
// would read as pads or conductors. Empty layers are left out too.
bool CIPC356Export::IsExportLayer(int layer) const
{
    CLayer* l = m_table.GetLayer(layer);
    return l && l->IsCopperLayer() && l->Type != LT_PLANE_NEG && !l->IsEmpty(true);
}

// Conductors are written for the outer layers, and for the inner ones only on request. A true
// result also means that the layer exists, so callers use the layer pointer without a test.
bool CIPC356Export::IsConductorLayer(int layer) const
{
    return IsExportLayer(layer) &&
           (m_settings.Ipc.IncludeInnerLayers || LayerType(layer) == LT_TOP || LayerType(layer) == LT_BOTTOM);
}

// Formats a position or ends the export: when either coordinate exceeds six digits in file units,
// the exception carries the text that Run logs. Some callers drop the returned string and use this
// for the range check alone.
std::string CIPC356Export::Location(const TPt<int>& p) const
{
    const long long x = IpcFileUnits(p.x, m_metric), y = IpcFileUnits(p.y, m_metric);
    if (std::llabs(x) > kIpcFieldMax || std::llabs(y) > kIpcFieldMax) {
        throw CIpcFieldOverflow{IpcCoordinateOverflowText(p)};
    }
    return IpcLocationField(p, m_metric);
}

std::string CIPC356Export::Size(int v) const { return IpcSizeField(v, m_metric); }

// A layer that is not copper or not in the table comes out as "00".
std::string CIPC356Export::LayerNo(int layer) const { return IpcTwoDigits(IpcLayer(layer)); }

void CIPC356Export::WriteLine(std::string_view line)
{
    // The file gets the text at the end, when the alias lines are in the header.
    m_text.append(line).append("\r\n");
}

// Breaks a record into lines at a blank or a '*', the marks between path points and between path
// chains. Lines after the first start with the continuation code. Leading blanks of the rest are
// dropped, while a '*' is carried over because it separates two chains.
void CIPC356Export::WriteWrapped(std::string record, std::size_t limit)
{
    while (record.size() > limit) {
        std::size_t cut = std::string::npos;
        // The search stops above index 4 so that each turn makes progress. The continuation prefix
        // has four characters; a cut inside it or right behind it would leave the same rest again
        // and the loop would not end.
        for (std::size_t i = std::min(limit, record.size()) - 1; i > 4; --i)
            if (record[i] == ' ' || record[i] == '*') {
                cut = i;
                break;
            }
        if (cut == std::string::npos)
            break;  // one token longer than a line: written as it is
        WriteLine(std::string_view(record).substr(0, cut));
        std::size_t from = cut;
        while (from < record.size() && record[from] == ' ')
            ++from;
        record = "078 " + record.substr(from);
    }
    WriteLine(record);
}

void CIPC356Export::WriteCommonHeader()
{
    char when[64] = "";
    const std::tm tmNow = Clock().LocalTime();
    std::strftime(when, sizeof when, "%a %b %e %H:%M:%S %Y", &tmNow);
    WriteLine(std::string("C  CREATED BY: Pradelix(TM) 16.9 ") + when);
    WriteLine("C  Database: " + GetDesignEnv().DesignName);
    WriteLine("C  ");
    WriteLine("P  JOB   Pradelix(TM) 16.9 NETLIST");
    WriteLine("P  CODE 00");
}

void CIPC356Export::WriteHeader() { WriteCommonHeader(); }

// Lists the nets joined by a legal short, their names separated by ':'. Both headers call this
// before the alias map is built, so the nets appear under their own names. Without legal shorts no
// line is written.
void CIPC356Export::WriteNetShortComments()
{
    const CExternalNets* ext = GetExternalNets();
    if (!ext || ext->LegalShorts().empty())
        return;
    const char* star = "C  *******************************************";
    for (const char* l : {"C  ", star, "C     Nets shorted using NET_SHORT property", star, "C  ",
                          "C  Object Location           Property", "C  ----------------------------------------------",
                          "C  "})
        WriteLine(l);
    for (const auto& s : ext->LegalShorts()) {
        if (!s)
            continue;
        std::string names;
        for (STRID n : s->nets) {
            if (!names.empty())
                names += ":";
            names += IpcNetText(n);
        }
        WriteLine("C  PIN    " + Location(s->location) + "   " + names);
    }
    WriteLine("C  ");
}

void CIPC356Export::WriteAliases(std::size_t nameColumn)
{
    // Only the place is noted here. Which aliases are needed is known after the last record, so
    // InsertAliases puts the lines in at this offset. Text before it must not change length in the
    // meantime.
    m_aliasAt = m_text.size();
    m_aliasColumn = nameColumn;
}

void CIPC356Export::InsertAliases()
{
    // An unset position means that no header asked for aliases. The position is unset again at the
    // end, so a second call adds nothing.
    if (m_aliasAt == std::string::npos || m_aliasAt > m_text.size())
        return;
    std::string lines;
    for (const CNetNameMap::Entry& e : m_names.Entries()) {
        if (!e.written)
            continue;
        // An alias line starts with 3 + 10 characters, as in "P  NNAMEFFFFF". With a name column
        // of 15 it is padded to 14, so that the real name starts in column 15.
        std::string line = "P  " + e.alias;
        IpcPadTo(line, m_aliasColumn - 1);
        lines += line + IpcNetText(e.net) + "\r\n";
    }
    m_text.insert(m_aliasAt, lines);
    m_aliasAt = std::string::npos;
}

// A caller takes the text size before it writes and passes it here. An unchanged size means that
// the group produced no record, and its alias then stays out of the header.
void CIPC356Export::NoteRecords(std::size_t before, std::uint64_t net)
{
    if (m_text.size() != before)
        m_names.MarkWritten(net);
}

// Asks the user before conductors are exported from a design that has clear draws, arcs or
// polygons on the layers concerned, since CollectConductors leaves those out. True means go on. A
// macro is not asked, and the search stops at the first such item.
bool CIPC356Export::ConfirmClearData()
{
    if (IpcMacroRunning() || !m_settings.Ipc.IncludeConductorInfo)
        return true;
    bool clear = false;
    for (int n = 0; n < m_table.GetCount() && !clear; ++n) {
        if (!IsConductorLayer(n))
            continue;
        CLayer* l = m_table.GetLayer(n);
        for (std::int64_t i = 0; i < l->GetSlotCount() && !clear; ++i) {
            const CItemSlot* slot = l->GetSlot(i);
            if (!slot || !slot->HasLiveItem())
                continue;
            const int t = slot->item->GetType();
            clear = (t == ITEM_DRAW || t == ITEM_ARC || t == ITEM_POLY) && slot->item->IsClear();
        }
    }
    if (!clear)
        return true;
    return ShowMessage(MsgOkCancel | MsgIconWarning, "Warning",
                       "Clear data will be ignored, this may cause incorrect interpretation of the conductor data.") ==
           IdOk;
}

// Collects the dark flashes of the exportable layers, sorts them in the order the feature group
// needs, and looks up part and pin names when component data is wanted. Each record points at an
// item of the design.
void CIPC356Export::LoadFeatures()
{
    m_pads.clear();
    for (int n = 0; n < m_table.GetCount(); ++n) {
        if (!IsExportLayer(n))
            continue;
        CLayer* l = m_table.GetLayer(n);
        for (std::int64_t i = 0; i < l->GetSlotCount(); ++i) {
            const CItemSlot* slot = l->GetSlot(i);
            if (!slot || !slot->HasLiveItem() || slot->item->GetType() != ITEM_FLASH || slot->item->IsClear())
                continue;
            CDbItem* item = slot->item;
            const TPt<int> at = item->GetLocation();
            // Two positions are kept: pt for grouping and matching holes, and the probe point,
            // shifted by the aperture's offset, for the location in the pad records. Without an
            // aperture both are the same.
            TPt<int> probe = at;
            if (CAperture* ap = item->GetAperture(item->GetDCodeValue())) {
                const TPt<int> d = ap->GetProbeOffset();
                probe = TPt<int>(at.x + d.x, at.y + d.y);
            }
            m_pads.push_back({at, probe, item->GetNet(), n, item->GetDCodeValue(), item, false});
        }
        CheckAbort();
    }
    // Names compared once each: the sort below would compare them n log n times.
    std::vector<std::uint64_t> nets;
    for (const tagIPCPADREC& p : m_pads)
        nets.push_back(p.net);
    std::sort(nets.begin(), nets.end());
    nets.erase(std::unique(nets.begin(), nets.end()), nets.end());
    std::vector<std::string> names;
    for (std::uint64_t net : nets)
        names.push_back(IpcNetText(net));
    // Each net gets a rank by the natural order of its name, and the pads are sorted by that
    // number. For ids 3, 5 and 8 named "B", "A10" and "A2", the order becomes 8, 5, 3 with ranks
    // 0, 1 and 2. Nets with equal names still get different ranks, so their pads don't mix.
    std::vector<std::size_t> order(nets.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return CompareNatural(names[a], names[b]) < 0; });
    std::unordered_map<std::uint64_t, std::size_t> rank;
    for (std::size_t i = 0; i < order.size(); ++i)
        rank[nets[order[i]]] = i;
    // Net, x, y, then layer: the group scan relies on pads of one place being neighbours, and on
    // the layer order within a place to find duplicates on a layer side by side.
    std::stable_sort(m_pads.begin(), m_pads.end(), [&](const tagIPCPADREC& a, const tagIPCPADREC& b) {
        const std::size_t ra = rank[a.net], rb = rank[b.net];
        if (ra != rb)
            return ra < rb;
        if (a.pt.x != b.pt.x)
            return a.pt.x < b.pt.x;
        if (a.pt.y != b.pt.y)
            return a.pt.y < b.pt.y;
        return a.layer < b.layer;
    });
    // Reference designators and pin names of the pads that belong to parts.
    m_refPins.clear();
    if (!m_settings.Ipc.IncludeComponentInfo)
        return;
    // Pins name their items by unique id, where 0 stands for no item. The map leads from an item's
    // id to its part, so that each pad needs a single look-up instead of a search through the
    // parts.
    std::unordered_map<std::uint32_t, CPartBlock*> partOfId;
    for (CPartBlock* part : m_table.GetPartBlocks())
        if (part)
            for (const tagPARTPIN& pin : part->GetPins())
                for (std::uint32_t uid : pin.uid)
                    if (uid)
                        partOfId[uid] = part;
    if (partOfId.empty())
        return;
    for (tagIPCPADREC& p : m_pads) {
        const auto it = partOfId.find(p.item->GetUniqueId());
        if (it == partOfId.end())
            continue;
        std::string pin;
        PartCatalog().GetPinName(*it->second, *p.item, pin);
        m_refPins[p.item] = {it->second->GetRefDes(), pin};
    }
}

void CIPC356Export::LoadMasks()
{
    m_topMask.reset();
    m_bottomMask.reset();
    if (!m_settings.Ipc.IncludeSoldermaskInfo)
        return;
    // A side is tested only when the design has both its copper and its mask layer. Otherwise the
    // pointer stays null, and TestMask then reports the pads of that side as open.
    auto side = [&](int copperType, int maskType) -> std::unique_ptr<CIPC356MaskOpenings> {
        CLayer* mask = m_table.FindLayerByType(maskType);
        if (!m_table.FindLayerByType(copperType) || !mask)
            return nullptr;
        return std::make_unique<CIPC356MaskOpenings>(MakePolyList(*mask, PolyListMode{}, true, 0));
    };
    m_topMask = side(LT_TOP, LT_MASK_TOP);
    m_bottomMask = side(LT_BOTTOM, LT_MASK_BOT);
}

tagIPCMASKTEST CIPC356Export::TestMask(const tagIPCPADREC& p, bool bottom) const
{
    const CIPC356MaskOpenings* openings = bottom ? m_bottomMask.get() : m_topMask.get();
    if (!openings || !p.item)
        return {};
    return openings->Test(*p.item, p.pt);
}

// The first member names the group, which works because a group holds pads of one net. An empty
// result makes the feature writers skip the group; with isolated pads wanted, such a group goes by
// "N/C" instead.
std::string CIPC356Export::GroupNetName(const CIPC356FeatureGroup& g) const
{
    std::string name = m_names.NameOf(m_pads[static_cast<std::size_t>(g.members.front())].net);
    if (name.empty() && m_settings.Ipc.IncludeIsolatedPads)
        name = "N/C";
    return name;
}

// Applies when probe points are wanted and nothing else is: a group stays only if its top or its
// bottom pad has a test point. Inner pads are not asked.
bool CIPC356Export::SkipForProbePoints(const CIPC356FeatureGroup& g) const
{
    if (!m_settings.Ipc.IncludeProbePoints || !m_settings.Ipc.ProbePointsOnly)
        return false;
    const int top = MemberOfType(g, LT_TOP), bottom = MemberOfType(g, LT_BOTTOM);
    const bool tp = (top >= 0 && HasTestPoint(m_pads[static_cast<std::size_t>(top)].item)) ||
                    (bottom >= 0 && HasTestPoint(m_pads[static_cast<std::size_t>(bottom)].item));
    return !tp;
}

int CIPC356Export::MemberOfType(const CIPC356FeatureGroup& g, int type) const
{
    // The result is an index into m_pads, not a position within the group, and -1 when the group
    // has no pad on such a layer.
    for (int m : g.members)
        if (LayerType(m_pads[static_cast<std::size_t>(m)].layer) == type)
            return m;
    return -1;
}

bool CIPC356Export::IsMidPoint(const tagIPCPADREC& p) const
{
    return m_settings.Ipc.IdentifyMidPoints && p.item && p.item->HasFlag(IF_MID_POINT);
}

// Writes the part reference and pin into fixed columns: up to six characters after column 20, then
// '-' and up to four characters of the pin, ending at 31. Longer names are cut because the next
// fields start at set columns. A pad without a part leaves the line unchanged.
void CIPC356Export::AppendRefPin(std::string& line, const tagIPCPADREC& p) const
{
    const auto it = m_refPins.find(p.item);
    if (it == m_refPins.end())
        return;
    IpcPadTo(line, 20);
    line += it->second.first.substr(0, 6);
    IpcPadTo(line, 26);
    line += "-" + it->second.second.substr(0, 4);
    IpcPadTo(line, 31);
}

void CIPC356Export::WriteAdjacency()
{
    if (!m_nets)
        return;
    if (!FindAdjacentNets(m_nets, m_settings.Ipc.MaximumAdjacencyDistance))
        throw CCommandAbortException("Unable to compute adjacency data.", "Warning", MSGICON_EXCLAMATION, 1);
    // The length test doesn't count the blank that joins a name, so a name that passes leaves the
    // line at 80 characters at most, or 132 for format 2.
    const std::size_t limit = m_settings.Ipc.Format == 2 ? 131 : 79;
    for (const auto& net : m_nets->Nets()) {
        if (!net || net->adjacent.empty())
            continue;
        const std::string own = m_names.NameOf(net->net);
        if (own.empty())
            continue;
        std::string line = "379" + own;
        // Neighbours without a name are skipped. If none is left, the net's record is not written
        // and its alias is not marked as used.
        bool any = false;
        for (STRID adj : net->adjacent) {
            const std::string name = m_names.NameOf(adj);
            if (name.empty())
                continue;
            any = true;
            m_names.MarkWritten(adj);
            if (line.size() + name.size() > limit) {
                WriteLine(line);
                line = "079 " + name;
            } else {
                line += " " + name;
            }
        }
        if (any) {
            WriteLine(line);
            m_names.MarkWritten(net->net);
        }
    }
}

// ---- Conductors -----------------------------------------------------------------------------------

void CIPC356Export::CollectConductors(std::vector<CDbItem*>& out, bool withRaster) const
{
    for (int n = 0; n < m_table.GetCount(); ++n) {
        if (!IsConductorLayer(n))
            continue;
        CLayer* l = m_table.GetLayer(n);
        for (std::int64_t i = 0; i < l->GetSlotCount(); ++i) {
            const CItemSlot* slot = l->GetSlot(i);
            if (!slot || !slot->HasLiveItem() || slot->item->IsClear())
                continue;
            CDbItem* item = slot->item;
            const int t = item->GetType();
            if (t != ITEM_DRAW && t != ITEM_ARC && t != ITEM_POLY)
                continue;
            const auto* poly = t == ITEM_POLY ? static_cast<const CDbPoly*>(item) : nullptr;
            if (poly && poly->IsRaster() && !withRaster)
                continue;
            out.push_back(item);
        }
    }
}

// Breaks an item into edges for BuildPath. Edges without length are left out, so a draw whose ends
// coincide gives nothing.
std::vector<CIPC356Export::PathEdge> CIPC356Export::ItemEdges(CDbItem& item) const
{
    std::vector<PathEdge> edges;
    switch (item.GetType()) {
    case ITEM_DRAW: {
        const TLine<int> s = item.GetSegment();
        if (s.p1 != s.p2)
            edges.push_back({s.p1, s.p2, {}, false, false});
        break;
    }
    case ITEM_ARC: {
        const auto& arc = static_cast<const CDbArc&>(item);
        const TLine<int> s = arc.GetSegment();
        if (s.p1 == s.p2) {
            // Equal ends mean a full circle. It is split at the opposite point into two half
            // turns, so that each edge has different ends and a midpoint that tells on which side
            // it runs. For a circle starting at (10, 0) about the origin, the split is at (-10,
            // 0).
            const TPt<int> half = IpcRotated(s.p1, arc.GetCentre(), std::numbers::pi);
            edges.push_back({s.p1, half, arc.GetCentre(), true, arc.IsClockwise()});
            edges.push_back({half, s.p1, arc.GetCentre(), true, arc.IsClockwise()});
        } else {
            edges.push_back({s.p1, s.p2, arc.GetCentre(), true, arc.IsClockwise()});
        }
        break;
    }
    case ITEM_POLY: {
        const auto& poly = static_cast<const CDbPoly&>(item);
        if (const CPolygon* outline = poly.GetOutline())
            for (const tagPOLYEDGE& e : outline->GetEdges())
                if (e.start != e.end)
                    edges.push_back({e.start, e.end, e.centre, e.arc, e.cw});
        break;
    }
    default:
        break;
    }
    return edges;
}

std::string CIPC356Export::BuildPath(const std::vector<PathEdge>& edges, bool arcsAsMidPoints) const
{
    // Nodes in (x, y) order: the first one with edges left is the left-most.
    std::map<std::pair<int, int>, std::vector<int>> nodes;
    for (std::size_t i = 0; i < edges.size(); ++i) {
        nodes[{edges[i].a.x, edges[i].a.y}].push_back(static_cast<int>(i));
        nodes[{edges[i].b.x, edges[i].b.y}].push_back(static_cast<int>(i));
    }
    std::vector<bool> used(edges.size(), false);
    // Used edges are removed from a node's list only when the node is visited; until then an edge
    // walked from its other end is still listed. Counts and the front element are therefore valid
    // only right after this call.
    auto liveEdges = [&](std::vector<int>& list) {
        list.erase(std::remove_if(list.begin(), list.end(), [&](int e) { return used[static_cast<std::size_t>(e)]; }),
                   list.end());
        return list.size();
    };
    std::string path;
    TPt<int> last;
    bool any = false;
    // Writes only the coordinates that changed since the last point. From (0, 0) through (10, 0)
    // to (10, 5) the first step has an X part alone and the second a Y part alone. Updating last
    // here is what keeps the following points correct.
    auto vertex = [&](const TPt<int>& p, const char* lead) {
        path += lead;
        if (p.x != last.x)
            path += "X" + IpcSignedCoordinate(p.x, m_metric);
        if (p.y != last.y)
            path += "Y" + IpcSignedCoordinate(p.y, m_metric);
        last = p;
    };
    while (!nodes.empty()) {
        auto it = nodes.begin();
        if (liveEdges(it->second) == 0) {
            nodes.erase(it);
            continue;
        }
        TPt<int> at(it->first.first, it->first.second);
        int marked = -1;
        // An even count means that the chain passes through this node, and starting here would
        // split it in two. The walk therefore begins at the far end of one of its edges. For (5,
        // 5)-(0, 0)-(5, -5) the left-most node is the middle one; the path starts at (5, 5) and
        // takes both edges in one go.
        if (it->second.size() % 2 == 0) {
            marked = it->second.front();
            const PathEdge& e = edges[static_cast<std::size_t>(marked)];
            at = e.a == at ? e.b : e.a;
        }
        // A chain starts with a full location, since the short form has nothing to build on. A '*'
        // separates it from the chain before, unless it starts just where that one ended.
        const std::string field = Location(at);
        if (!any) {
            path += field;
        } else if (at != last) {
            path += "*" + field;
        }
        last = at;
        any = true;
        while (true) {
            auto node = nodes.find({at.x, at.y});
            if (node == nodes.end() || liveEdges(node->second) == 0) {
                if (node != nodes.end())
                    nodes.erase(node);
                break;
            }
            int ei = node->second.front();
            // The edge chosen for the start has to be walked first, or the chain would leave its
            // far end another way and miss the intended node. The mark is cleared after this one
            // step.
            if (marked >= 0 && std::find(node->second.begin(), node->second.end(), marked) != node->second.end())
                ei = marked;
            marked = -1;
            used[static_cast<std::size_t>(ei)] = true;
            const PathEdge& e = edges[static_cast<std::size_t>(ei)];
            // Edges may be walked against their own direction. The ends are swapped then, and an
            // arc changes its turning sense with them; otherwise it would be drawn the other way
            // round the circle.
            const bool forward = e.a == at;
            const TPt<int> to = forward ? e.b : e.a;
            Location(to);  // the range check of every vertex
            if (e.arc) {
                const TPt<int> from = forward ? e.a : e.b;
                const bool cw = forward ? e.cw : !e.cw;
                const double sweep = IpcArcSweep(from, to, e.centre, cw);
                if (arcsAsMidPoints) {
                    // In this form a single point halfway along the arc, marked with 'A', stands
                    // before the end point.
                    vertex(IpcRotated(from, e.centre, sweep / 2), " A");
                } else {
                    const double step = 10.0 * std::numbers::pi / 180.0;
                    // Arcs become chords of at most 10 degrees: 90 degrees gives 9 steps, so 8
                    // points between the ends. The small amount subtracted absorbs rounding, as
                    // 9.0000000001 would otherwise become 10 steps and add a point almost on top
                    // of the end.
                    const int n = static_cast<int>(std::ceil(std::abs(sweep) / step - 1e-9));
                    for (int k = 1; k < n; ++k)
                        vertex(IpcRotated(from, e.centre, (sweep < 0 ? -step : step) * k), " ");
                }
            }
            vertex(to, " ");
            if (liveEdges(node->second) == 0)
                nodes.erase(node);
            at = to;
        }
    }
    return path;
}

// ---- Run --------------------------------------------------------------------------------------------

bool CIPC356Export::Run()
{
    // Opens the output first, so that a bad path fails before any work is done, then builds the
    // whole text in memory. The file is written and committed only after the last step went
    // through. True is returned for a successful commit alone.
    m_text.clear();
    m_aliasAt = std::string::npos;
    m_file = std::make_unique<CAtomicFile>();
    if (!m_file->Open(m_settings.OutFile)) {
        AddLogLine("IPC-D-356 export: " + m_file->Error(), LOG_ERROR);
        m_file.reset();
        return false;
    }
    bool ok = false;
    BeginAbortCheck(true);
    try {
        SetPromptText("Loading feature data...");
        // The net list is borrowed from the table. The alias map and the adjacency step both need
        // it, so the export can't go on without it.
        m_nets = m_table.netList.get();
        if (!m_nets)
            throw CCommandAbortException("IPC-D-356 export: the design's nets have not been found.", "Warning",
                                         MSGICON_EXCLAMATION, LOG_ERROR);
        LoadFeatures();
        SetPromptText("Converting mask data...");
        LoadMasks();
        SetPromptText("Exporting surface features...");
        WriteHeader();
        WriteFeatures();
        if (m_settings.Ipc.IncludeConductorInfo) {
            SetPromptText("Exporting conductor data...");
            WriteConductors();
        }
        if (m_settings.Ipc.IncludeAdjacencyInfo) {
            SetPromptText("Exporting adjacency information...");
            WriteAdjacency();
        }
        // This must follow the features, conductors and adjacency, because each of them marks
        // aliases as used. The end record comes after it but isn't affected, as the insertion
        // happens further up in the text.
        InsertAliases();
        WriteLine("999");
        if (!m_file->Write(m_text))
            throw CCommandAbortException(("Unable to write " + m_settings.OutFile + ": " + m_file->Error()).c_str(),
                                         "Warning", MSGICON_EXCLAMATION, LOG_ERROR);
        ok = m_file->Commit();
        if (!ok)
            AddLogLine("IPC-D-356 export: " + m_file->Error(), LOG_ERROR);
    } catch (const CMacroErrorException&) {
        // A macro's abort stops the macro: the old file stays.
        EndAbortCheck();
        m_file->Discard();
        m_file.reset();
        throw;
    } catch (const CIpcFieldOverflow& e) {
        // Control goes on after the handlers with ok still false, so the file is discarded. The
        // field overflow is only logged, while the other failures also show a box, except when the
        // user aborted.
        AddLogLine(e.text, LOG_ERROR);
    } catch (const CCommandAbortException& e) {
        if (!e.IsUserAbort())
            ShowMessage(MsgOk | MsgIconWarning, e.GetTitle(), e.GetReason());
        if (e.GetReason()[0])
            AddLogLine(e.GetReason(), e.GetLogType());
    } catch (const std::bad_alloc&) {
        ShowMessage(MsgOk | MsgIconError, "Error", "Memory allocation failure.");
        AddLogLine("Memory allocation failure.", LOG_ERROR);
    } catch (...) {
        AddLogLine("Unknown exception failure during IPC-D-356 export.", LOG_ERROR);
        ShowMessage(MsgOk | MsgIconError, "Error", "Unknown exception failure during IPC-D-356 export.");
    }
    EndAbortCheck();
    if (!ok)
        m_file->Discard();
    m_file.reset();
    return ok;
}

// ---- 356A ---------------------------------------------------------------------------------------------

void CIPC356AExport::WriteHeader()
{
    WriteCommonHeader();
    // Radians add 2 and metric adds 1 to the units number. Inches with degrees give 0, metric with
    // degrees 1, inches with radians 2, and metric with radians 3, which is written as SI instead
    // of a number.
    const int units = m_metric ? (m_radians ? 3 : 1) : (m_radians ? 2 : 0);
    WriteLine(units == 3 ? "P  UNITS SI" : "P  UNITS CUST " + std::to_string(units));
    const std::string& design = GetDesignEnv().DesignName;
    const std::size_t slash = design.find_last_of("/\\");
    WriteLine("P  TITLE IPC-D-356A Export of " + (slash == std::string::npos ? design : design.substr(slash + 1)));
    WriteLine("P  VER IPC-D-356A");
    WriteLine("P  IMAGE PRIMARY");
    WriteNetShortComments();
    // The map has to be ready before the first feature record, because names in the records come
    // from it. It is built after the short comments, which show the original names.
    if (!m_nets || !m_names.Build(*m_nets))
        throw CCommandAbortException("Unable to build net name map.", "Warning", MSGICON_EXCLAMATION, 1);
    WriteAliases(15);
}

// Fills one character after column 31 with "M" or a blank, so the following field starts at the
// same column either way.
void CIPC356AExport::AppendMidPointFlag(std::string& line, bool midPoint)
{
    IpcPadTo(line, 31);
    if (midPoint)
        line += "M";
    else
        IpcPadTo(line, 32);
}

// Writes at most one record per group. Test points on both sides at the same location share it
// with layer code T00; otherwise the top one is taken when there is one, else the bottom one.
void CIPC356AExport::WriteTestPoint(const CIPC356FeatureGroup& g)
{
    if (!m_settings.Ipc.IncludeProbePoints)
        return;
    const int top = MemberOfType(g, LT_TOP), bottom = MemberOfType(g, LT_BOTTOM);
    const CDbItem* tpTop = top >= 0 ? GetTestPoint(m_pads[static_cast<std::size_t>(top)].item) : nullptr;
    const CDbItem* tpBot = bottom >= 0 ? GetTestPoint(m_pads[static_cast<std::size_t>(bottom)].item) : nullptr;
    if (!tpTop && !tpBot)
        return;
    std::string line = "099";
    IpcPadTo(line, 21);
    line += "P";
    IpcPadTo(line, 38);
    if (tpTop && tpBot && tpTop->GetLocation() == tpBot->GetLocation())
        line += "T00";
    else
        line += "T" + LayerNo(tpTop ? g.firstLayer : g.lastLayer);
    line += Location((tpTop ? tpTop : tpBot)->GetLocation());
    WriteLine(line);
}

void CIPC356AExport::WriteFeatures()
{
    m_drills = DrillsOf(m_table);
    m_drills->keepExtra = true;  // the hits themselves are needed
    m_drills->Build(&m_settings);
    // The group consumes the done flags, so they are cleared here to make each pass start with the
    // full pad list.
    for (tagIPCPADREC& p : m_pads)
        p.done = false;
    const bool inner = m_settings.Ipc.IncludeInnerLayers != 0;
    CIPC356FeatureGroup g(m_pads, m_drills.get(), m_table, m_settings.Ipc.PadstackTolerance);
    // Composes a pad record from the code, the net and the fields at fixed columns. The location
    // is the probe point, not the pad's centre. An empty mask text leaves the mask field out, and
    // a pad without an aperture has no size.
    auto feature = [&](const char* rec, const std::string& net, const tagIPCPADREC& p, bool refPin,
                       const std::string& mask) {
        std::string line = rec + net;
        if (refPin)
            AppendRefPin(line, p);
        AppendMidPointFlag(line, IsMidPoint(p));
        IpcPadTo(line, 38);
        line += "A" + LayerNo(p.layer);
        line += Location(p.probe);
        const CAperture* ap = p.item ? p.item->GetAperture(p.dcode) : nullptr;
        if (ap)
            line += ap->GetIpcSizeCode(m_metric);
        if (!mask.empty()) {
            IpcPadTo(line, 72);
            line += mask;
        }
        WriteLine(line);
    };
    auto pad = [&](int m) -> const tagIPCPADREC& { return m_pads[static_cast<std::size_t>(m)]; };
    const bool masks = m_settings.Ipc.IncludeSoldermaskInfo != 0;
    // The partial solder-mask opening of a pad whose test left a part open.
    auto opening = [&](const tagIPCMASKTEST& t, int layer) {
        if (!t.partial)
            return;
        std::string line = "088";
        IpcPadTo(line, 38);
        line += "A" + LayerNo(layer) + Location(t.centre);
        if (t.circle)
            line += "X" + Size(t.width);
        else
            line += "X" + Size(t.width) + "Y" + Size(t.height) + IpcMaskRotation(t.rotation, m_radians);
        WriteLine(line);
    };
    unsigned checks = 0;
    while (g.Next()) {
        // The abort check runs once in 4096 groups to keep its cost small.
        if ((++checks & 0xFFF) == 0)
            CheckAbort();
        const std::string net = GroupNetName(g);
        // A skipped group is not lost to a later one: its pads were marked done when the group was
        // formed.
        if (net.empty() || SkipForProbePoints(g))
            continue;
        const int top = MemberOfType(g, LT_TOP), bottom = MemberOfType(g, LT_BOTTOM);
        const int primary = g.members.front();
        const tagIPCMASKTEST topMask = masks && top >= 0 ? TestMask(pad(top), false) : tagIPCMASKTEST{};
        const tagIPCMASKTEST bottomMask = masks && bottom >= 0 ? TestMask(pad(bottom), true) : tagIPCMASKTEST{};
        const std::size_t before = m_text.size();
        // The code names the covered sides: S0 none, S1 top, S2 bottom, S3 both. A side without a
        // pad or without mask data counts as not covered.
        const std::string code = !masks ? "S0"
                                 : topMask.covered ? (bottomMask.covered ? "S3" : "S1")
                                                   : (bottomMask.covered ? "S2" : "S0");
        // The members between the top member (or the start) and the first bottom member.
        auto between = [&](int after) {
            std::vector<int> out;
            std::size_t i = 0;
            // The argument is a pad index. The scan moves past that member; with a negative value
            // it starts at the front, after a leading top pad. The first bottom pad ends it,
            // because that one gets its own record.
            if (after >= 0) {
                while (i < g.members.size() && g.members[i] != after)
                    ++i;
                ++i;
            } else if (!g.members.empty() && LayerType(pad(g.members.front()).layer) == LT_TOP) {
                i = 1;
            }
            for (; i < g.members.size(); ++i) {
                if (LayerType(pad(g.members[i]).layer) == LT_BOTTOM)
                    break;
                out.push_back(g.members[i]);
            }
            return out;
        };
        switch (g.kind) {
        case FeatureGroupKind::Single: {
            const int t = LayerType(pad(primary).layer);
            // A lone pad on an inner layer is reported only when inner layers are included.
            if (!inner && t != LT_TOP && t != LT_BOTTOM)
                break;
            feature("327", net, pad(primary), true, code);
            opening(topMask.partial ? topMask : bottomMask, topMask.partial ? pad(top).layer : bottom >= 0 ? pad(bottom).layer : 0);
            break;
        }
        case FeatureGroupKind::Through: {
            if (top < 0 && bottom < 0)
                break;
            if (top >= 0 && bottom < 0 && DesignHasType(LT_BOTTOM)) {
                // A pad on the top only of a drilled hole: the through record from the top pad
                // keeps the hole in the file.
            } else if (bottom >= 0 && top < 0 && DesignHasType(LT_TOP)) {
                break;
            }
            if (top >= 0) {
                feature("317", net, pad(top), false, code);
                opening(topMask, pad(top).layer);
            } else {
                // This is reached only when the design has no top layer, since a missing top pad
                // in a design with one has left the case above. The record then carries the net
                // without a pad.
                WriteLine("317" + net);
            }
            if (inner)
                for (int m : between(top))
                    feature("027", net, pad(m), false, code);
            if (bottom >= 0) {
                feature("027", net, pad(bottom), false, code);
                opening(bottomMask, pad(bottom).layer);
            }
            // The hole record takes the part data from the top pad when there is one. "VIA" stands
            // in for a pad that belongs to no part. The position is the hole's own, or the pad's
            // when the stack was formed without drill data.
            const int refOf = top >= 0 ? top : bottom;
            std::string line = "017" + net;
            const auto rp = m_refPins.find(pad(refOf).item);
            if (rp != m_refPins.end()) {
                AppendRefPin(line, pad(refOf));
            } else {
                IpcPadTo(line, 20);
                line += "VIA";
            }
            AppendMidPointFlag(line, (top >= 0 && IsMidPoint(pad(top))) || (bottom >= 0 && IsMidPoint(pad(bottom))));
            line += IpcDrillField(g.drillDiameter, m_metric);
            line += "A00";
            line += Location(g.drill ? g.drill->pt : pad(refOf).pt);
            WriteLine(line);
            break;
        }
        case FeatureGroupKind::BlindTop:
        case FeatureGroupKind::BlindBottom: {
            const bool fromTop = g.kind == FeatureGroupKind::BlindTop;
            const int m = fromTop ? top : bottom;
            if (m < 0)
                break;
            const bool covered = fromTop ? topMask.covered : bottomMask.covered;
            // The side the hole doesn't reach counts as covered. From the top that gives S2, or S3
            // when the top pad is covered as well; from the bottom S1 or S3.
            const std::string mask = covered ? "S3" : fromTop ? "S2" : "S1";
            std::string line = "307" + net;
            AppendRefPin(line, pad(m));
            AppendMidPointFlag(line, IsMidPoint(pad(m)));
            line += IpcDrillField(g.drillDiameter, m_metric);
            line += "A" + LayerNo(pad(m).layer);
            line += Location(pad(m).pt);
            IpcPadTo(line, 72);
            line += mask;
            line += "L" + LayerNo(g.firstLayer) + "L" + LayerNo(g.lastLayer);
            WriteLine(line);
            if (fromTop) {
                feature("027", net, pad(m), false, mask);
                opening(topMask, pad(m).layer);
                if (inner)
                    for (int k : between(m))
                        feature("027", net, pad(k), false, mask);
            } else {
                // With inner layers included, the members already contain the bottom pad, so it
                // isn't written separately; otherwise it is the only pad record.
                if (inner) {
                    for (int k : g.members)
                        feature("027", net, pad(k), false, mask);
                } else {
                    feature("027", net, pad(m), false, mask);
                }
                opening(bottomMask, pad(m).layer);
            }
            break;
        }
        case FeatureGroupKind::Buried: {
            if (!inner)
                break;
            std::string line = "307" + net;
            AppendMidPointFlag(line, IsMidPoint(pad(primary)));
            line += IpcDrillField(g.drillDiameter, m_metric);
            line += "A" + LayerNo(pad(primary).layer);
            line += Location(pad(primary).pt);
            IpcPadTo(line, 72);
            line += "S0L" + LayerNo(g.firstLayer) + "L" + LayerNo(g.lastLayer);
            WriteLine(line);
            for (int k : g.members)
                feature("027", net, pad(k), false, "S0");
            break;
        }
        }
        // The size is compared before the test point is written, because that record carries no
        // net name and must not cause an alias line by itself.
        NoteRecords(before, pad(primary).net);
        WriteTestPoint(g);
    }
}

namespace {

bool IpcIsRasterPoly(const CDbItem& item)
{
    return item.GetType() == ITEM_POLY && static_cast<const CDbPoly&>(item).IsRaster();
}

void IpcAddContourEdges(const CZandroPEdgeList* contour, std::vector<CIPC356Export::PathEdge>& out)
{
    if (!contour)
        return;
    // Copies the contour into plain edges in its own order and drops those whose ends fall on one
    // point after conversion. The centre is read for arcs alone.
    for (auto* n = contour->GetFirst(); n; n = contour->GetNext(n)) {
        const CZandroPEdge* e = n->Obj();
        if (!e)
            continue;
        const TPt<int> a = PtFromZandroPt(e->GetStart()), b = PtFromZandroPt(e->GetEnd());
        if (a != b)
            out.push_back({a, b, e->IsArc() ? PtFromZandroPt(*e->GetCenter()) : TPt<int>(), e->IsArc(), e->IsCW()});
    }
}

}  // namespace

// Turns a raster polygon into strokes: the outlines and voids of the sized area, then horizontal
// rows inside it. FillDcode supplies the matching round aperture. False means that there is
// nothing to draw, and the caller then writes no record for the polygon.
bool CIPC356AExport::RasterEdges(CDbItem& item, std::vector<PathEdge>& edges)
{
    const int fill = m_settings.Ipc.VectorFillSize;
    std::unique_ptr<CZandroPolyList> area = ItemListToPolyList({&item}, false);
    std::unique_ptr<CZandroPolyList> sized;
    // A fill size below one unit cannot fill anything (and would never end a fill).
    if (fill >= 1 && area && !area->IsEmpty())
        sized.reset(area->Size(fill, 4));
    if (!sized || sized->IsEmpty()) {
        // One warning per exporter is enough; further polygons of this kind are left out without a
        // box.
        if (!m_smallWarned) {
            m_smallWarned = true;
            const TPt<int> at = item.GetLocation();
            ShowMessage(MsgOk | MsgIconWarning, "Warning",
                        "A polygon at " + FormatCoord(at.x) + ", " + FormatCoord(at.y) +
                            " was \ntoo small to be filled with the fill size.\nNote, this message will not repeat "
                            "for other polygons.");
        }
        return false;
    }
    for (auto* n = sized->GetFirst(); n; n = sized->GetNext(n)) {
        const CZandroPoly* poly = n->Obj();
        if (!poly)
            continue;
        IpcAddContourEdges(poly->GetOutline(), edges);
        for (auto* v = poly->GetFirstVoid(); v; v = poly->GetNextVoid(v))
            IpcAddContourEdges(v->Obj(), edges);
    }
    // The vector fill: rows of the fill size's width at a pitch of the fill size.
    std::unique_ptr<TZandroList<CZandroPEdge*>> rows(sized->FillHoriz(fill, fill, false));
    if (rows)
        while (CZandroPEdge* e = rows->PopObj()) {
            const TPt<int> a = PtFromZandroPt(e->GetStart()), b = PtFromZandroPt(e->GetEnd());
            delete e;
            if (a != b)
                edges.push_back({a, b, {}, false, false});
        }
    return true;
}

int CIPC356AExport::FillDcode()
{
    CApertureList* apertures = m_table.GetApertureList();
    const int fill = m_settings.Ipc.VectorFillSize;
    // The aperture is twice the fill size across, so its radius equals the amount by which the
    // area was sized: a fill size of 500 gives a diameter of 1000. An existing round shape of that
    // size is used again. The result is -1 when there is no aperture list.
    return apertures ? apertures->FindOrAddShape(ApShapeRound, 2 * fill, 2 * fill, ApTypeThruHole, -1, true) : -1;
}

// Writes one record per net name, layer and D-code, with the edges of the matching items joined
// into one path. A raster polygon always gets a record of its own. Most failures end the conductor
// part only, and the records written until then stay in the text.
void CIPC356AExport::WriteConductors()
{
    std::vector<CDbItem*> items;
    CollectConductors(items, m_settings.Ipc.IncludeRasterPolygons != 0);
    try {
        std::vector<std::string> names(items.size());
        std::vector<char> raster(items.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            // Names are fetched once before the sort, with leading blanks and tabs removed,
            // because they are compared many times. A name of blanks alone becomes empty, and such
            // items get no record.
            std::string n = m_names.NameOf(items[i]->GetNet());
            const std::size_t lead = n.find_first_not_of(" \t");
            names[i] = lead == std::string::npos ? std::string() : n.substr(lead);
            raster[i] = IpcIsRasterPoly(*items[i]) ? 1 : 0;
        }
        std::vector<std::size_t> order(items.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            const int c = CompareNatural(names[a], names[b]);
            if (c != 0)
                return c < 0;
            const int la = items[a]->GetLayer() ? items[a]->GetLayer()->GetNumber() : 0;
            const int lb = items[b]->GetLayer() ? items[b]->GetLayer()->GetNumber() : 0;
            if (la != lb)
                return la < lb;
            // Raster polygons come after the other items of their net and layer, so they don't
            // interrupt a run of items with the same D-code.
            if (raster[a] != raster[b])
                return raster[a] < raster[b];
            return items[a]->GetDCodeValue() < items[b]->GetDCodeValue();
        });
        std::size_t i = 0;
        while (i < order.size()) {
            CDbItem* head = items[order[i]];
            const std::string& net = names[order[i]];
            const int layer = head->GetLayer() ? head->GetLayer()->GetNumber() : 0;
            int dcode = head->GetDCodeValue();
            const bool plane = raster[order[i]] != 0;
            std::size_t j = i + 1;
            // Extends the run over neighbours with the same name, layer and D-code. The sort has
            // put them side by side. For a raster polygon j stays at i + 1, so the run is that one
            // item.
            if (!plane)
                while (j < order.size() && !raster[order[j]] && names[order[j]] == net &&
                       items[order[j]]->GetDCodeValue() == dcode &&
                       (items[order[j]]->GetLayer() ? items[order[j]]->GetLayer()->GetNumber() : 0) == layer)
                    ++j;
            if (!net.empty()) {
                std::vector<PathEdge> edges;
                bool write = true;
                if (plane) {
                    write = RasterEdges(*head, edges);
                    // The strokes need the fill aperture instead of the polygon's own D-code. It
                    // is asked for only after edges were made, so a polygon that can't be filled
                    // adds no aperture.
                    if (write)
                        dcode = FillDcode();
                } else {
                    for (std::size_t k = i; k < j; ++k) {
                        auto e = ItemEdges(*items[order[k]]);
                        edges.insert(edges.end(), e.begin(), e.end());
                    }
                }
                const std::string path = write ? BuildPath(edges, false) : std::string();
                if (!path.empty()) {
                    m_names.MarkWritten(head->GetNet());
                    std::string line = "378" + net;
                    IpcPadTo(line, 18);
                    line += "L" + LayerNo(layer) + " ";
                    // -1 (no room for the fill aperture) must not read as the current D-code.
                    const CAperture* ap = dcode >= 0 ? head->GetAperture(dcode) : nullptr;
                    line += ap ? ap->GetIpcSizeCode(m_metric) : "X0000";
                    line += " " + path;
                    WriteWrapped(line, 79);
                }
            }
            // The next run starts here even when this one had no name or no path; without this
            // step the loop would not end.
            i = j;
            CheckAbort();
        }
    } catch (const CCommandAbortException& e) {
        // A user abort, a coordinate overflow and a macro error go on to Run and end the whole
        // export. The other exceptions are reported here, and Run then continues with the next
        // step.
        if (e.IsUserAbort())
            throw;
        AddLogLine(e.GetReason(), e.GetLogType());
        ConductorFailure();
    } catch (const CIpcFieldOverflow&) {
        throw;
    } catch (const CMacroErrorException&) {
        throw;
    } catch (const std::bad_alloc&) {
        ShowMessage(MsgOk | MsgIconError, "Error", "Memory allocation failure.");
        AddLogLine("Memory allocation failure.", LOG_ERROR);
        ConductorFailure();
    } catch (const CMallocException&) {
        ShowMessage(MsgOk | MsgIconError, "Error", "Memory allocation failure.");
        AddLogLine("Memory allocation failure.", LOG_ERROR);
        ConductorFailure();
    } catch (const CZandroException& e) {
        ReportZandroException(e);
        ConductorFailure();
    } catch (...) {
        AddLogLine("Unknown exception failure during polygon sizing.", LOG_ERROR);
        ShowMessage(MsgOk | MsgIconError, "Error", "Unknown exception failure during polygon sizing.");
        ConductorFailure();
    }
}

void CIPC356AExport::ConductorFailure()
{
    AddLogLine("Unable to export all conductor data.", LOG_ERROR);
    if (!IpcMacroRunning())
        ShowMessage(MsgOk | MsgIconError, "Error", "Unable to export conductor data.");
}

// ---- 356B ---------------------------------------------------------------------------------------------

void CIPC356BExport::WriteHeader()
{
    WriteCommonHeader();
    // Metric or inch and radian or degree give four fixed unit texts. They must agree with the
    // flags used for formatting the sizes and angles of the records.
    WriteLine(m_metric ? (m_radians ? "P  UNITS MM  3 RAD 2" : "P  UNITS MM  3 DEG 0")
                       : (m_radians ? "P  UNITS MIL 1 RAD 2" : "P  UNITS MIL 1 DEG 0"));
    const std::string& design = GetDesignEnv().DesignName;
    const std::size_t slash = design.find_last_of("/\\");
    WriteLine("P  TITLE IPC-D-356B Export of " + (slash == std::string::npos ? design : design.substr(slash + 1)));
    WriteLine("P  VER IPC-D-356B");
    WriteLine("P  IMAGE PRIMARY");
    WriteNetShortComments();
    if (!m_nets || !m_names.Build(*m_nets))
        throw CCommandAbortException("Unable to build net name map.", "Warning", MSGICON_EXCLAMATION, 1);
    WriteAliases(19);
    // The number is the copper count the records use, not the table index, and the line is left
    // out when the design has no bottom layer.
    const int bottom = m_table.FindLayerNumberByType(LT_BOTTOM);
    if (bottom >= 0)
        WriteLine("P  SECONDARY_SIDE_LAYER " + LayerNo(bottom));
    const std::tm t = Clock().LocalTime();
    char date[16] = "000000";
    std::strftime(date, sizeof date, "%d%m%y", &t);
    WriteLine(std::string("P  SOURCE Pradelix(TM) 16.9 ") + date);
    if (m_settings.Ipc.IncludeAdjacencyInfo) {
        std::string line = "P  ADJACENCY " + Size(m_settings.Ipc.MaximumAdjacencyDistance);
        IpcPadTo(line, 20);
        WriteLine(line + "ABSOLUTE");
    }
}

void CIPC356BExport::AppendMidPointFlag(std::string& line, bool midPoint)
{
    IpcPadTo(line, 31);
    // With mid points identified, each pad states its kind, "M" or "E"; without the option the
    // column stays blank.
    if (m_settings.Ipc.IdentifyMidPoints)
        line += midPoint ? "M" : "E";
    else
        IpcPadTo(line, 32);
}

// Writes one pad with the record code its mask state calls for, then the exposed part and the test
// point. The caller supplies three codes: for a pad covered or partly covered, for an open one,
// and for the line that describes the opening.
void CIPC356BExport::WritePad(const tagIPCPADREC& p, const char* covered, const char* exposed, const char* part,
                               bool refPin)
{
    const bool bottom = LayerType(p.layer) == LT_BOTTOM;
    const tagIPCMASKTEST mask = m_settings.Ipc.IncludeSoldermaskInfo ? TestMask(p, bottom) : tagIPCMASKTEST{};
    std::string net = m_names.NameOf(p.net);
    if (net.empty())
        net = "N/C";
    const bool hidden = mask.covered || mask.partial;
    std::string line = std::string(hidden ? covered : exposed) + net;
    if (refPin)
        AppendRefPin(line, p);
    // A pad that the mask hides wholly or in part gets a blank instead of the mid-point flag. Both
    // ways leave the line at column 32.
    if (hidden)
        IpcPadTo(line, 32);
    else
        AppendMidPointFlag(line, IsMidPoint(p));
    IpcPadTo(line, 38);
    line += "L" + LayerNo(p.layer) + Location(p.probe);
    if (const CAperture* ap = p.item ? p.item->GetAperture(p.dcode) : nullptr)
        line += ap->GetIpcShapeCode(m_metric);
    WriteLine(line);
    // A covered pad ends here: it has no opening to describe, and its test point isn't written
    // either.
    if (mask.covered)
        return;
    if (mask.partial) {
        std::string open = std::string(part) + net;
        IpcPadTo(open, 38);
        open += "L" + LayerNo(p.layer) + Location(mask.centre);
        if (mask.circle)
            open += "C" + Size(mask.width);
        else
            open += "RW" + Size(mask.width) + "H" + Size(mask.height) + IpcApertureRotation(mask.rotation);
        WriteLine(open);
    }
    if (m_settings.Ipc.IncludeProbePoints)
        if (const CDbItem* tp = GetTestPoint(p.item)) {
            std::string t = "099" + net;
            IpcPadTo(t, 21);
            t += "E";
            IpcPadTo(t, 38);
            t += bottom ? "T02" : "T01";
            t += Location(tp->GetLocation());
            WriteLine(t);
        }
}

void CIPC356BExport::WriteFeatures()
{
    m_drills = DrillsOf(m_table);
    m_drills->keepExtra = true;  // the hits themselves are needed
    m_drills->Build(&m_settings);
    for (tagIPCPADREC& p : m_pads)
        p.done = false;
    const bool inner = m_settings.Ipc.IncludeInnerLayers != 0;
    CIPC356FeatureGroup g(m_pads, m_drills.get(), m_table, m_settings.Ipc.PadstackTolerance);
    auto pad = [&](int m) -> const tagIPCPADREC& { return m_pads[static_cast<std::size_t>(m)]; };
    unsigned checks = 0;
    while (g.Next()) {
        if ((++checks & 0xFFF) == 0)
            CheckAbort();
        const std::string net = GroupNetName(g);
        if (net.empty() || SkipForProbePoints(g))
            continue;
        const int top = MemberOfType(g, LT_TOP), bottom = MemberOfType(g, LT_BOTTOM);
        const int primary = g.members.front();
        const std::size_t before = m_text.size();
        // Writes a hole at the given pad position with the first and last layer of the group. The
        // diameter is 0 when the stack was formed without drill data.
        auto hole = [&](const char* rec, const TPt<int>& at) {
            std::string line = rec + net;
            IpcPadTo(line, 32);
            line += "L" + LayerNo(g.firstLayer) + "L" + LayerNo(g.lastLayer);
            IpcPadTo(line, 41);
            line += Location(at) + "CD" + Size(g.drillDiameter);
            WriteLine(line);
        };
        auto middles = [&] {
            // Starts behind a leading top pad and stops at the bottom pad, since those two are
            // written by WritePad with codes of their own.
            std::size_t i = (!g.members.empty() && LayerType(pad(g.members.front()).layer) == LT_TOP) ? 1 : 0;
            for (; i < g.members.size(); ++i) {
                const tagIPCPADREC& p = pad(g.members[i]);
                if (LayerType(p.layer) == LT_BOTTOM)
                    break;
                std::string line = "033" + net;
                IpcPadTo(line, 38);
                line += "L" + LayerNo(p.layer) + Location(p.probe);
                if (const CAperture* ap = p.item ? p.item->GetAperture(p.dcode) : nullptr)
                    line += ap->GetIpcShapeCode(m_metric);
                WriteLine(line);
            }
        };
        // The hole record follows the top pad, or comes first when there is none. A through or top
        // group without a top pad writes nothing, and NoteRecords then leaves its alias unmarked.
        switch (g.kind) {
        case FeatureGroupKind::Single:
            WritePad(pad(primary), "333", "327", "327", true);
            break;
        case FeatureGroupKind::Through:
        case FeatureGroupKind::BlindTop:
            if (top < 0)
                break;
            WritePad(pad(top), "433", "427", "027", true);
            hole("013", pad(top).pt);
            middles();
            if (g.kind == FeatureGroupKind::Through && bottom >= 0)
                WritePad(pad(bottom), "033", "027", "027", false);
            break;
        case FeatureGroupKind::BlindBottom:
            hole("413", pad(primary).pt);
            middles();
            if (bottom >= 0)
                WritePad(pad(bottom), "033", "027", "027", false);
            break;
        case FeatureGroupKind::Buried:
            if (!inner)
                break;
            hole("413", pad(primary).pt);
            middles();
            break;
        }
        NoteRecords(before, pad(primary).net);
    }
}

void CIPC356BExport::WritePlaneOutlines()
{
    std::vector<CDbItem*> all;
    CollectConductors(all, true);
    // The layer's planes merged: overlapping ones make one outline.
    std::size_t i = 0;
    while (i < all.size()) {
        const CLayer* layerOf = all[i]->GetLayer();
        std::vector<CDbItem*> planes;
        // The scan relies on items coming layer by layer. It moves i past the whole layer before
        // any continue below, so a layer without planes can't stall the outer loop.
        for (; i < all.size() && all[i]->GetLayer() == layerOf; ++i)
            if (IpcIsRasterPoly(*all[i]))
                planes.push_back(all[i]);
        if (planes.empty() || !layerOf)
            continue;
        const int layer = layerOf->GetNumber();
        std::unique_ptr<CZandroPolyList> merged = ItemListToPolyList(planes, false);
        if (!merged)
            continue;
        for (auto* n = merged->GetFirst(); n; n = merged->GetNext(n)) {
            const CZandroPoly* poly = n->Obj();
            if (!poly || poly->IsDegenerate())
                continue;
            // Merging loses the link to the source polygons. The net is taken from the first plane
            // that has one and whose location lies inside the merged shape. A shape that no such
            // plane claims is left out.
            std::uint64_t net = 0;
            for (CDbItem* plane : planes) {
                const TPt<int> at = plane->GetLocation();
                const CZandroPt pt(at.x, at.y);
                if (plane->GetNet() != 0 && poly->PointInPoly(&pt)) {
                    net = plane->GetNet();
                    break;
                }
            }
            const std::string name = net ? m_names.NameOf(net) : std::string();
            if (name.empty())
                continue;
            m_names.MarkWritten(net);
            std::string head = "410" + name;
            IpcPadTo(head, 18);
            WritePlaneOutline(poly->GetOutline(), head + "L" + LayerNo(layer));
            // Voids follow their outline under a record code of their own and without a net name,
            // so they belong to the outline by position and their order must be kept.
            for (auto* v = poly->GetFirstVoid(); v; v = poly->GetNextVoid(v))
                WritePlaneOutline(v->Obj(), "020");
        }
        CheckAbort();
    }
}

void CIPC356BExport::WritePlaneOutline(const CZandroPEdgeList* contour, std::string line)
{
    std::vector<PathEdge> edges;
    IpcAddContourEdges(contour, edges);
    bool first = true;
    TPt<int> last;
    // Adds one point with the coordinates that changed. A corner shared by two edges arrives twice
    // and is written once, but an arc's point is always written. When the text no longer fits, the
    // line goes out and a continuation starts with the same token.
    auto token = [&](const TPt<int>& pt, bool arc) {
        if (!first && pt == last && !arc)
            return;
        std::string t = arc ? "A" : "";
        char b[32];
        if (first || pt.x != last.x) {
            std::snprintf(b, sizeof b, "X%+lld", IpcFileUnits(pt.x, m_metric));
            t += b;
        }
        if (first || pt.y != last.y) {
            std::snprintf(b, sizeof b, "Y%+lld", IpcFileUnits(pt.y, m_metric));
            t += b;
        }
        // Called for its range check alone: a point beyond the field ends the export before it
        // gets into the line.
        Location(pt);
        if (line.size() + t.size() > 131) {
            WriteLine(line);
            line = "010 " + t;
        } else {
            line += " " + t;
        }
        first = false;
        last = pt;
    };
    // Reversed: each edge from its end back to its start.
    for (auto e = edges.rbegin(); e != edges.rend(); ++e) {
        token(e->b, false);
        if (e->arc) {
            const double sweep = IpcArcSweep(e->b, e->a, e->centre, !e->cw);
            token(IpcRotated(e->b, e->centre, sweep / 2), true);
        }
        token(e->a, false);
    }
    WriteLine(line);
}

// Merged plane outlines come first, then draws, arcs and plain polygons in runs of the same net
// name, layer and D-code. Arcs are written with a midpoint instead of chords. No exception is
// caught here, so a failure ends the whole export in Run.
void CIPC356BExport::WriteConductors()
{
    if (m_settings.Ipc.IncludeRasterPolygons)
        WritePlaneOutlines();
    std::vector<CDbItem*> items;
    CollectConductors(items, false);
    std::vector<std::string> names(items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        names[i] = m_names.NameOf(items[i]->GetNet());
    std::vector<std::size_t> order(items.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    auto layerOf = [&](std::size_t k) { return items[k]->GetLayer() ? items[k]->GetLayer()->GetNumber() : 0; };
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const int c = CompareNatural(names[a], names[b]);
        if (c != 0)
            return c < 0;
        if (layerOf(a) != layerOf(b))
            return layerOf(a) < layerOf(b);
        return items[a]->GetDCodeValue() < items[b]->GetDCodeValue();
    });
    std::size_t i = 0;
    while (i < order.size()) {
        const std::size_t h = order[i];
        std::size_t j = i + 1;
        // Equal neighbours form one record, and the first item of the run stands for its net,
        // layer and aperture.
        while (j < order.size() && names[order[j]] == names[h] && layerOf(order[j]) == layerOf(h) &&
               items[order[j]]->GetDCodeValue() == items[h]->GetDCodeValue())
            ++j;
        if (!names[h].empty()) {
            std::vector<PathEdge> edges;
            for (std::size_t k = i; k < j; ++k) {
                auto e = ItemEdges(*items[order[k]]);
                edges.insert(edges.end(), e.begin(), e.end());
            }
            std::string path = BuildPath(edges, true);
            const std::size_t lead = path.find_first_not_of(' ');
            path = lead == std::string::npos ? std::string() : path.substr(lead);
            if (!path.empty()) {
                m_names.MarkWritten(items[h]->GetNet());
                std::string line = "378" + names[h];
                IpcPadTo(line, 18);
                line += "L" + LayerNo(layerOf(h));
                IpcPadTo(line, 22);
                const CAperture* ap = items[h]->GetAperture(items[h]->GetDCodeValue());
                // The conductor's width is given as a round size, or as 0 when its D-code has no
                // aperture.
                line += "CD" + Size(ap ? ap->GetWidth() : 0);
                IpcPadTo(line, 29);
                WriteWrapped(line + path, 131);
            }
        }
        i = j;
        CheckAbort();
    }
}

// Brings the design into the state the exporter expects, which needs a table that can be changed.
// The read-only overload of MakeIpc356Exporter skips this, and Run then stops with an error if the
// table has no net list.
void PrepareIpc356Export(CLayerTable& table, tagNETLIST_SETTINGS& settings)
{
    if (settings.Ipc.MaximumAdjacencyDistance < 1)
        settings.Ipc.MaximumAdjacencyDistance = kIpcDefaultAdjacency;
    table.GetExtents(true);
    GetNets(table);
}

std::unique_ptr<CIPC356Export> MakeIpc356Exporter(CLayerTable& table, tagNETLIST_SETTINGS& settings)
{
    PrepareIpc356Export(table, settings);
    // The casts to const select the other overload; without them the function would call itself
    // without end.
    return MakeIpc356Exporter(static_cast<const CLayerTable&>(table), static_cast<const tagNETLIST_SETTINGS&>(settings));
}

std::unique_ptr<CIPC356Export> MakeIpc356Exporter(const CLayerTable& table, const tagNETLIST_SETTINGS& settings)
{
    // Formats 0 and 1 share the revision A exporter, and 2 selects revision B. Any other value
    // gives null, which the caller has to test for.
    switch (settings.Ipc.Format) {
    case 0:
    case 1:
        return std::make_unique<CIPC356AExport>(table, settings);
    case 2:
        return std::make_unique<CIPC356BExport>(table, settings);
    default:
        return nullptr;
    }
}

namespace {

// Connects the exporter to the general format writer interface: it chooses the settings, asks
// about clear data and runs the export.
class CIpc356FormatWriter final : public IFormatWriter {
public:
    std::string_view Name() const override { return "IPC-D-356"; }
    std::vector<std::string> Extensions() const override
    {
        return {FirstListItem(GetEnvironment().ExtensionSettings.Lists[kExtIpc356A]), "356"};
    }
    bool Write(const CLayerTable& design, const WriteRequest& request) override
    {
        const auto* own = FormatOptionsAs<CIpc356ExportOptions>(request.options);
        // The options passed with the request win over the current export settings. Both are
        // copied, so putting in the revision and the path below changes neither source.
        tagNETLIST_SETTINGS settings = own ? own->settings : GetCurrentExportSettings();
        if (own)
            settings.Ipc.Format = own->revision;
        settings.OutFile = request.path;
        const std::unique_ptr<CIPC356Export> exporter = MakeIpc356Exporter(design, settings);
        if (!exporter)
            return false;
        // The question comes before Run opens the output file. A refusal is noted in the request's
        // own options, so that the caller can tell a cancelled export from a failed one; both
        // return false.
        if (!exporter->ConfirmClearData()) {
            if (own)
                own->cancelled = true;
            return false;
        }
        return exporter->Run();
    }
};

}  // namespace

std::unique_ptr<IFormatWriter> MakeIpc356FormatWriter() { return std::make_unique<CIpc356FormatWriter>(); }
