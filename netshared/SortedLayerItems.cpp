/*
 * Turns the items of a layer, a selection or a plain list into flat arrays: point records for
 * flashes and holes, and start and end records for strokes. Build settles the step, walks the
 * items once to count, allocates, walks them again to fill, then drops redundant records, sorts by
 * x and y, and builds x grids over the result. Both walks go through Walk with the same options,
 * step and display settings, since the counts size the arrays. Each start record names its end
 * record by endIndex and is named back by drawIndex, so code that moves either array must repair
 * these links.
 */
#include "netshared/SortedLayerItems.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/Units.h"
#include "core/Exceptions.h"
#include "core/Log.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "core/TPoly.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "layers/LayerTypes.h"
#include "model/ArcItem.h"
#include "model/DrillItems.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "model/NcItem.h"
#include "model/PolyItem.h"
#include "netshared/NetShared.h"

namespace {

constexpr int kArcChainStep = 10000;  // thousandths of a degree between arc chain points

// Yields 0 for a null item, a non-Gerber item or a missing aperture, which leaves a running
// maximum kept by KeepMax unchanged.
int ApertureWidthOf(const CDbItem* item)
{
    if (!item || !item->IsGerber())
        return 0;
    const CAperture* ap = static_cast<const CDbGerber*>(item)->GetItemAperture();
    return ap ? ap->GetWidth() : 0;
}

int ToolSizeOf(const CDbItem* item)
{
    return (item && item->IsNC()) ? static_cast<const CDbNC*>(item)->GetToolSize() : 0;
}

// Unlike its neighbours it reads the item without a null check, so callers must pass a real one.
// An item that is not NC answers 0, which the plating filters treat as plated.
int PlatingOf(const CDbItem* item) { return item->IsNC() ? static_cast<const CDbNC*>(item)->GetPlating() : 0; }

// Only a plating value of 2 counts as non-plated; other values pass as plated. With both options
// set nothing passes: a plated item fails the first test and a non-plated one the second.
bool PassesPlating(uint32_t options, const CDbItem* item)
{
    const bool nonPlated = PlatingOf(item) == 2;
    if ((options & SLI_NONPLATED_ONLY) && !nonPlated)
        return false;
    if ((options & SLI_PLATED_ONLY) && nonPlated)
        return false;
    return true;
}

// The vertex rings of a polygon item: the outline, then each void.
void PolygonRings(const CDbPoly& poly, std::vector<std::vector<TPt<int>>>& rings)
{
    rings.clear();
    // The chord angle is scaled to thousandths of a degree, so 5 becomes 5000; zero or a negative
    // setting falls back to the arc chain step.
    int chord = GetDesignEnv().SegmentArcs.ChordAngle > 0
        ? static_cast<int>(GetDesignEnv().SegmentArcs.ChordAngle * 1000)
        : kArcChainStep;
    // Anything finer than one degree is raised to it, which bounds the number of vertices: a
    // setting of 0.25 gives 250 and ends up as 1000.
    chord = std::max(chord, 1000);
    auto add = [&](const CPolygon* p) {
        // A missing or empty polygon adds no ring at all, so ring numbers do not have to match the
        // void list.
        if (!p || p->IsEmpty())
            return;
        TPoly<int> tp;
        MakeCorePoly(p, tp, chord);
        std::vector<TPt<int>> ring;
        for (int i = 0; i < tp.GetCount(); ++i)
            ring.push_back(tp.GetAt(i));
        // A filled outline closes on its first point.
        if (p->IsClosed() && ring.size() > 1 && ring.front() != ring.back())
            ring.push_back(ring.front());
        rings.push_back(std::move(ring));
    };
    add(poly.GetOutline());
    if (const CBasePoly::VoidList* voids = poly.GetVoids())
        for (const auto& v : *voids)
            add(v.get());
}

bool IsFilledPolygon(const CDbPoly& poly) { return !poly.IsStroked(); }

// The environment's NC display settings as the rout hits need them, restored when the fill ends.
class CRoutDisplayGuard {
public:
    // When built with false the guard neither changes nor restores anything. Counting and filling
    // both create one from the same option, so the mill items give their rout hits under the same
    // settings in both walks.
    explicit CRoutDisplayGuard(bool on) : m_on(on)
    {
        if (!m_on)
            return;
        DisplayNCTag& nc = GetDesignEnv().DisplayNC;
        // The settings are saved before the first one is overwritten; the destructor puts back the
        // whole structure.
        m_saved = nc;
        nc.OrderNumbers = 0;
        nc.UpPathView = 0;
        nc.Compensation = 1;
        nc.Tabs = 1;
        nc.Arrows = 0;
        // The mill view's plunge/retract marks and their size are display settings kept beside it.
        COptionTable& display = Options().display;
        m_plungeRetract = display.Int(kPlungeRetractKey);
        m_plungeRetract1X = display.Int(kPlungeRetract1XKey);
        display.SetInt(kPlungeRetractKey, 0);
        display.SetInt(kPlungeRetract1XKey, 1);
    }
    // Being a destructor, this also restores the settings when the walk is left by an exception.
    ~CRoutDisplayGuard()
    {
        if (!m_on)
            return;
        GetDesignEnv().DisplayNC = m_saved;
        Options().display.SetInt(kPlungeRetractKey, m_plungeRetract);
        Options().display.SetInt(kPlungeRetract1XKey, m_plungeRetract1X);
    }
    // A copy would restore the saved settings a second time, possibly over later changes, so
    // copying is forbidden.
    CRoutDisplayGuard(const CRoutDisplayGuard&) = delete;
    CRoutDisplayGuard& operator=(const CRoutDisplayGuard&) = delete;

private:
    static constexpr const char* kPlungeRetractKey = "Mill View Plunge Retract";
    static constexpr const char* kPlungeRetract1XKey = "Mill Plunge Retract Size 1X";
    bool m_on;
    DisplayNCTag m_saved;
    int m_plungeRetract = 1;
    int m_plungeRetract1X = 1;
};

// The position order behind the pad, start and end arrays: x first, then y. Comparing instead of
// subtracting keeps coordinates of opposite sign and large size from overflowing.
int CompareXY(int ax, int ay, int bx, int by)
{
    if (ax != bx)
        return ax < bx ? -1 : 1;
    if (ay != by)
        return ay < by ? -1 : 1;
    return 0;
}

int ComparePadPos(const void* key, const void* element)
{
    const auto* a = static_cast<const CPadRec*>(key);
    const auto* b = static_cast<const CPadRec*>(element);
    return CompareXY(a->x, a->y, b->x, b->y);
}

// A pad compares equal to a probe when it sits at the probe's location, has no item or its item
// covers the location; else by position.
int ProbeCovers(const void* key, const void* element)
{
    const auto* probe = static_cast<const CPadRec*>(key);
    const auto* pad = static_cast<const CPadRec*>(element);
    if (pad->x == probe->x && pad->y == probe->y)
        return 0;
    if (!pad->item || pad->item->HitTest(TPt<int>(probe->x, probe->y)))
        return 0;
    // Because a large pad equals the probe at many positions, this is not a strict order. A binary
    // search with it finds some covering pad or a place near one, which is why FindItemAt also
    // looks at the neighbours.
    return CompareXY(probe->x, probe->y, pad->x, pad->y);
}

// Net 0 and a net without a string both give an empty string, so the name comparison gets no null
// pointer.
const char* NetName(uint64_t net)
{
    const char* s = net ? StringPtr(static_cast<STRID>(net)) : nullptr;
    return s ? s : "";
}

int CompareNetNames(uint64_t a, uint64_t b)
{
    if (a == b)
        return 0;
    return CompareNatural(NetName(a), NetName(b));
}

int ItemLayerNumber(const CDbItem* item) { return item ? item->GetLayerNumber() : 0; }

// Direction of a vector in thousandths of a degree, 0 to 359,999.
int DirectionOf(int64_t dx, int64_t dy)
{
    // The angle is taken from the absolute differences, so c lies between 0 and 90000, and the
    // signs then place it in its quadrant. A vector of (-1, 1) has c = 45000 and returns 135000.
    // The zero vector returns 0.
    const double a = std::atan2(std::fabs(double(dy)), std::fabs(double(dx))) * 180.0 / 3.14159265358979323846 * 1000.0;
    const int c = static_cast<int>(a);
    if (dx < 0 && dy >= 0)
        return 180000 - c;
    if (dx < 0 && dy < 0)
        return 180000 + c;
    // A slope just below the positive x axis can truncate to c = 0; answering 0 instead of 360000
    // keeps the range and makes it equal to a level vector.
    if (dx >= 0 && dy < 0)
        return c == 0 ? 0 : 360000 - c;
    return c;
}

// The size of an item as the redundant-draw pass compares it.
int StrokeSizeOf(const CDbItem* item)
{
    if (!item)
        return 0;
    switch (item->GetType()) {
    case ITEM_DRAW:
    case ITEM_ARC:
    case ITEM_POLY: {
        // The edges of a filled polygon have no stroke width, so they compare as equal in size.
        if (item->GetType() == ITEM_POLY && IsFilledPolygon(static_cast<const CDbPoly&>(*item)))
            return 0;
        const CAperture* ap = static_cast<const CDbGerber*>(item)->GetItemAperture();
        return ap ? std::max(ap->GetWidth(), ap->GetHeight()) : 0;
    }
    case ITEM_SLOT:
        return ToolSizeOf(item);
    default:
        return 0;
    }
}

// The box of a pad's copper: a flash's aperture box, an NC item's location grown by half its tool.
TRct<int> PadExtents(const CDbItem* item)
{
    if (item->GetType() == ITEM_FLASH)
        return static_cast<const CDbFlash*>(item)->GetApertureBox();
    if (item->IsNC()) {
        const TPt<int> p = item->GetLocation();
        const int h = ToolSizeOf(item) / 2;
        return TRct<int>(p.x - h, p.y - h, p.x + h, p.y + h);
    }
    return item->GetExtents();
}

// The length is cut to whole units: a distance of (1, 1) gives 1, not 1.41. It is 0 only when both
// points coincide.
int64_t SegmentLength(int x1, int y1, int x2, int y2)
{
    return static_cast<int64_t>(std::sqrt(double(x2 - x1) * (x2 - x1) + double(y2 - y1) * (y2 - y1)));
}

}  // namespace

// Replaces the arc by a chain that begins exactly at its start and finishes exactly at its end,
// with computed points every ten degrees between them. The radius comes from the start point
// alone. The old content of out is discarded.
void ArcChain(const CDbArc& arc, std::vector<TPt<int>>& out)
{
    out.clear();
    const TPt<int> s = arc.GetStart(), e = arc.GetEnd(), c = arc.GetCentre();
    out.push_back(s);
    const double r = std::hypot(double(s.x) - c.x, double(s.y) - c.y);
    double a0 = std::atan2(double(s.y) - c.y, double(s.x) - c.x);
    double a1 = std::atan2(double(e.y) - c.y, double(e.x) - c.x);
    double sweep = a1 - a0;
    constexpr double kTwoPi = 6.283185307179586;
    // The raw angle difference may have the wrong sign for the arc's direction, so full turns are
    // added until it fits: counter-clockwise from 90 to 0 degrees, -90 becomes 270. Testing for
    // equality with zero as well makes an arc whose start and end coincide a full circle instead
    // of nothing.
    if (arc.IsClockwise()) {
        while (sweep >= 0)
            sweep -= kTwoPi;
    } else {
        while (sweep <= 0)
            sweep += kTwoPi;
    }
    const double stepRad = kArcChainStep / 1000.0 * kTwoPi / 360.0;
    const int n = static_cast<int>(std::fabs(sweep) / stepRad);
    for (int i = 1; i <= n; ++i) {
        const double a = a0 + (arc.IsClockwise() ? -stepRad : stepRad) * i;
        // A step that reaches the end angle is left out, because the stored end point is appended
        // below; computing it as well could give two points differing by rounding.
        if (std::fabs(a - a0) >= std::fabs(sweep))
            break;
        out.push_back(TPt<int>(static_cast<int>(std::lround(c.x + r * std::cos(a))),
                               static_cast<int>(std::lround(c.y + r * std::sin(a)))));
    }
    // On a small arc the last rounded point may already equal the end, and adding it again would
    // make a zero-length piece. The size test assures at least two points, hence at least one
    // segment.
    if (out.back() != e || out.size() == 1)
        out.push_back(e);
}

// --- pad record helpers

int CPadRec::GetSize() const
{
    // Records with this bit carry their size in user, so the answer does not depend on the item.
    // Other records use the larger side of the item's aperture, and 0 when there is none.
    if (kind & PADREC_NC)
        return static_cast<int>(user);
    if (!item || !item->IsGerber())
        return 0;
    const CAperture* ap = static_cast<const CDbGerber*>(item)->GetItemAperture();
    return ap ? std::max(ap->GetWidth(), ap->GetHeight()) : 0;
}

bool CPadRec::IsHole() const
{
    // The kind alone settles it here, so such a record counts as a hole even without an item.
    if (kind & PADREC_NC)
        return true;
    if (!item)
        return false;
    const int t = item->GetType();
    return t == ITEM_DRILL || t == ITEM_SLOT || t == ITEM_DRILLED_CIRCLE || t == ITEM_DRILLED_TEXT;
}

bool CPadRec::IsNC() const { return (kind & PADREC_NC) != 0 || (item && item->IsNC()); }

// True when p lies on one of the two 45 degree lines through the record, that is when both
// distances are equal: from (10, 10) to (13, 7) both are 3. The record's own position counts too.
// The differences are 64-bit so that distant coordinates cannot overflow.
bool CPadRec::IsOnDiagonal(const TPt<int>& p) const
{
    return std::llabs(int64_t(p.x) - x) == std::llabs(int64_t(p.y) - y);
}

// For a segment made by ToSegment, layer holds the x of the far end, so that is its right edge; a
// point uses its own x. With a right edge of 100, reach 5, other.x 120 and margin 10, the test is
// 105 < 110 and holds.
bool CPadRec::EndsLeftOf(int reach, const CPadRec& other, int margin) const
{
    const int64_t right = (kind & PADREC_POINT) ? x : layer;
    return right + reach < int64_t(other.x) - margin;
}

// Packs both ends of a stroke into one pad record by reusing fields: layer and tool hold the end's
// x and y, not a layer or tool number. Code reading those two fields must check for PADREC_SEGMENT
// first.
void CDrawRec::ToSegment(const CDrawEndRec& end, int32_t endRecordIndex, CPadRec& out) const
{
    out.x = x;
    out.y = y;
    out.kind = PADREC_SEGMENT;
    out.code = code;
    out.net = net;
    out.layer = end.x;
    out.tool = end.y;
    // Only the low 32 bits of user take the end index; the high half keeps what out already held.
    // The unsigned cast stops a negative index from spreading its sign into that half.
    out.user = static_cast<int64_t>((static_cast<uint64_t>(out.user) & 0xFFFFFFFF00000000ull) |
                                    static_cast<uint32_t>(endRecordIndex));
    out.item = item;
}

// A null target means the caller does not want the maximum, and the value is dropped.
void KeepMax(int* target, int value)
{
    if (target && value > *target)
        *target = value;
}

// --- searching and grids

int BinarySearch(const void* key, const void* base, int first, int count, int elementSize,
                 int (*compare)(const void*, const void*), bool nearest)
{
    // The range is inclusive and starts at first, so first 10 with count 5 searches 10 to 14. The
    // result is an index into the whole array, not an offset from first. With several equal
    // elements any one of them may be returned.
    int lo = first, hi = first + count - 1, mid = -1;
    const auto* bytes = static_cast<const unsigned char*>(base);
    while (lo <= hi) {
        mid = lo + (hi - lo) / 2;
        // The offset is multiplied as size_t, since the byte position can exceed an int before the
        // element index does.
        const int c = compare(key, bytes + static_cast<size_t>(mid) * elementSize);
        if (c < 0)
            hi = mid - 1;
        else if (c > 0)
            lo = mid + 1;
        else
            return mid;
    }
    // With nearest set, a miss returns the last element probed, which lies next to the place the
    // key would take. It is still -1 when the range is empty.
    return nearest ? mid : -1;
}

// Rounds a coordinate to the nearest cell, with zero in the centre cell. Division truncates toward
// zero, so the remainder has the sign of v and each side needs its own half-cell test; an exact
// half moves away from the centre on both sides.
int CoordToGridCell(int v)
{
    const int q = v / kGridCellSize;
    const int r = v - kGridCellSize * q;
    int cell = kGridCentreCell + q;
    if (v > 0 && r >= kGridCellSize / 2)
        ++cell;
    else if (v < 0 && r <= -kGridCellSize / 2)
        --cell;
    // A coordinate off the grid ends the command by an exception instead of indexing outside the
    // table. As the grids are built from Build, this can leave a constructor without an object.
    if (cell < 0 || cell >= kGridCellCount) {
        const std::string text = "Data exceeds maximum bounds of +-" + FormatCoord(162560000) + " " + GetUnitsName() +
            ". Run Query|Extents command.";
        throw CCommandAbortException(text.c_str(), "Warning", MSGICON_EXCLAMATION, LOG_WARNING);
    }
    return cell;
}

// Makes a table from grid cell to the index of a record at which a scan for that cell can start.
// The records must be in x order, because the first record met in a cell becomes its entry.
std::vector<int32_t> BuildXGrid(int count, int (*xOf)(const void*, int), const void* records)
{
    std::vector<int32_t> grid(kGridCellCount, 0);
    // Without records the cells stay 0, not -1, so an entry is never negative.
    if (count <= 0)
        return grid;
    std::fill(grid.begin(), grid.end(), -1);
    grid[CoordToGridCell(xOf(records, 0))] = 0;
    for (int i = 1; i < count; ++i) {
        const int x = xOf(records, i);
        // A record with the same x falls into the same cell as the one before it, so the
        // conversion is skipped.
        if (x == xOf(records, i - 1))
            continue;
        int32_t& cell = grid[CoordToGridCell(x)];
        if (cell == -1)
            cell = i;
    }
    // Empty cells right of the centre take the start of the last filled cell before them, or 0 if
    // there is none yet. Entries of -1, 4, -1 after the centre become 0, 4, 4.
    int32_t running = 0;
    for (int c = kGridCentreCell + 1; c < kGridCellCount; ++c) {
        if (grid[c] == -1)
            grid[c] = running;
        else
            running = grid[c];
    }
    // Cells still empty here are the centre or left of it; they start at the first record, which
    // is early but misses nothing.
    for (int32_t& cell : grid)
        if (cell == -1)
            cell = 0;
    return grid;
}

// --- sort orders by net

int ComparePadsByNetPosLayer(const CPadRec& a, const CPadRec& b)
{
    // Net names decide first, so pads of one net lie together; position then groups the pads at
    // one spot, and the layer number orders them within it.
    if (int c = CompareNetNames(a.net, b.net))
        return c;
    if (int c = CompareXY(a.x, a.y, b.x, b.y))
        return c;
    return ItemLayerNumber(a.item) - ItemLayerNumber(b.item);
}

// Position is left out, so pads of one net on one layer compare equal and their order after a sort
// is unspecified.
int ComparePadsByNetLayer(const CPadRec& a, const CPadRec& b)
{
    if (int c = CompareNetNames(a.net, b.net))
        return c;
    return ItemLayerNumber(a.item) - ItemLayerNumber(b.item);
}

int ComparePadsByNetPos(const CPadRec& a, const CPadRec& b)
{
    // Position matters only between pads with the same net id; otherwise the names alone decide.
    if (a.net != b.net)
        return CompareNetNames(a.net, b.net);
    return CompareXY(a.x, a.y, b.x, b.y);
}

// --- construction

CSortedLayerItems::CSortedLayerItems(CLayer* layer, uint32_t opts, int stepValue, int extraPads, int extraDraws)
    : options(opts), step(stepValue), m_layer(layer)
{
    if (options & SLI_ITEM_LIST) {
        // The first argument stands for an item list only through the list constructor.
        TRELIS_LOG_ASSUME();
        // Walk looks at this option first and would then read m_items, which this constructor
        // leaves unset, so the flag is removed and the layer is used.
        options &= ~SLI_ITEM_LIST;
    }
    Build(extraPads, extraDraws);
}

// The option is forced on because Walk chooses its source by it; the flag and m_selection have to
// go together.
CSortedLayerItems::CSortedLayerItems(const CDbSelectedList* selection, uint32_t opts, int stepValue, int extraPads,
                                     int extraDraws)
    : options(opts | SLI_SELECTION), step(stepValue), m_selection(selection)
{
    Build(extraPads, extraDraws);
}

CSortedLayerItems::CSortedLayerItems(const std::vector<CDbItem*>* items, uint32_t opts, int stepValue, int extraPads,
                                     int extraDraws)
    : options(opts | SLI_ITEM_LIST), step(stepValue), m_items(items)
{
    Build(extraPads, extraDraws);
}

// Bypasses Build: nothing is filtered, sorted or gridded and there are no draws. Record i stands
// for items[i], and a null item leaves a blank record so that the numbering holds. FindPadAt needs
// SortPads first, which gives up that match.
CSortedLayerItems::CSortedLayerItems(ItemLocations, CLayer* layer, const std::vector<CDbItem*>& items) : m_layer(layer)
{
    padCount = static_cast<int>(items.size());
    pads.assign(static_cast<size_t>(padCount) + 1, CPadRec{});
    bool first = true;
    for (int i = 0; i < padCount; ++i) {
        CDbItem* item = items[i];
        CPadRec& r = pads[i];
        if (!item)
            continue;
        const TPt<int> p = item->GetLocation();
        r.x = p.x;
        r.y = p.y;
        // Here kind holds the item type, not one of the PADREC values that the filling walk
        // stores.
        r.kind = item->GetType();
        r.code = -1;
        r.net = item->GetNet();
        r.layer = layer ? layer->GetNumber() : 0;
        r.tool = item->IsNC() ? item->GetTool() : -1;
        r.item = item;
        // The first real item sets the box. Starting from a default box instead could pull a point
        // into the extents that no item has.
        if (first) {
            extents = TRct<int>(p.x, p.y, p.x, p.y);
            first = false;
        } else {
            extents.Union(p);
        }
    }
}

// Runs the stages in a fixed order, each relying on the one before: step, count, allocation, fill,
// removal, sort, grid.
void CSortedLayerItems::Build(int extraPads, int extraDraws)
{
    extraPads = std::max(extraPads, 0);
    extraDraws = std::max(extraDraws, 0);
    // The step must be final before counting, since horizontal strokes are cut at it and the
    // number of records depends on it.
    if (step <= 0 && !(options & SLI_NO_DRAWS))
        ComputeStep(options, &step);
    if (step <= 0)
        step = kDefaultIndexStep;
    const bool wantPads = !(options & SLI_NO_PADS), wantDraws = !(options & SLI_NO_DRAWS);
    CountRecords(options, wantPads ? &padCount : nullptr, wantDraws ? &drawCount : nullptr, step,
                 wantPads ? &largestPad : nullptr, wantDraws ? &largestDraw : nullptr, &extents);
    // The counts, largest sizes and extents are already set at this point, while the record arrays
    // and grids stay empty.
    if (options & SLI_COUNT_ONLY)
        return;
    try {
        // Room for the extra records lies beyond padCount, followed by one blank record; neither
        // belongs to the counted range that is sorted and searched.
        if (wantPads)
            pads.assign(static_cast<size_t>(padCount) + extraPads + 1, CPadRec{});
        if (wantDraws) {
            draws.assign(static_cast<size_t>(drawCount) + extraDraws + 1, CDrawRec{});
            ends.assign(static_cast<size_t>(drawCount) + extraDraws + 1, CDrawEndRec{});
        }
    } catch (const std::bad_alloc&) {
        // Releases the arrays that did fit before reporting that memory ran out.
        pads = {};
        draws = {};
        ends = {};
        throw CMallocException();
    }
    int padsWritten = 0, drawsWritten = 0;
    if (!FillRecords(options, padCount, wantPads ? pads.data() : nullptr, drawCount, wantDraws ? draws.data() : nullptr,
                     wantDraws ? ends.data() : nullptr, step, &padsWritten, &drawsWritten)) {
        // The walk gave more records than it counted: the records that fit are kept whole.
        AddLogLine("Internal error: the layer index found more items than it counted.", LOG_ERROR);
    }
    // From here on the counts say what was really written, so later stages do not touch unfilled
    // records.
    padCount = padsWritten;
    drawCount = drawsWritten;
    if (wantPads) {
        // The removal sorts the pads itself, so this branch leaves them in position order even
        // when SLI_NO_PAD_SORT is set.
        if (options & SLI_DROP_REDUNDANT_PADS) {
            const int dropped = DropRedundantPads();
            if (dropped > 0)
                AddLogLine(std::to_string(dropped) + " redundant pads ignored.", LOG_INFORMATION);
        } else if (!(options & SLI_NO_PAD_SORT)) {
            SortPads();
        }
    }
    if (wantDraws) {
        // Puts the smaller point first, so that a stroke drawn either way gives the same record:
        // (9, 2) to (3, 5) becomes (3, 5) to (9, 2). Pairing by the same index is valid only here,
        // before either array has been reordered.
        for (int i = 0; i < drawCount; ++i) {
            CDrawRec& d = draws[i];
            CDrawEndRec& e = ends[i];
            if (CompareXY(e.x, e.y, d.x, d.y) < 0) {
                std::swap(d.x, e.x);
                std::swap(d.y, e.y);
            }
        }
        if (options & SLI_DROP_REDUNDANT_DRAWS) {
            const int dropped = RemoveRedundantDraws();
            if (dropped > 0)
                AddLogLine(std::to_string(dropped) + " redundant draws ignored.", LOG_INFORMATION);
        }
        // Starts and ends are sorted separately, each by its own position, and the links are
        // repaired between the two sorts. Say A runs from x 5 to 6 and B from 2 to 9: the starts
        // become B, A while the ends become A, B, so B gets endIndex 1 and A gets 0.
        if (!(options & SLI_NO_DRAW_SORT)) {
            std::vector<int32_t> order(drawCount);
            for (int i = 0; i < drawCount; ++i)
                order[i] = i;
            std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
                return CompareXY(draws[a].x, draws[a].y, draws[b].x, draws[b].y) < 0;
            });
            std::vector<CDrawRec> sorted(draws.size());
            for (int i = 0; i < drawCount; ++i) {
                sorted[i] = draws[order[i]];
                // The ends have not moved yet, so the old endIndex still finds the right one, and
                // drawIndex can take the new place of its start.
                ends[sorted[i].endIndex].drawIndex = i;
            }
            std::copy(sorted.begin(), sorted.begin() + drawCount, draws.begin());
            std::sort(ends.begin(), ends.begin() + drawCount,
                      [](const CDrawEndRec& a, const CDrawEndRec& b) { return CompareXY(a.x, a.y, b.x, b.y) < 0; });
            // Each end carried its drawIndex through the sort, so walking the ends in their new
            // order gives every start its new endIndex.
            for (int i = 0; i < drawCount; ++i)
                draws[ends[i].drawIndex].endIndex = i;
        }
    }
    if (!(options & SLI_NO_PAD_GRID) && wantPads)
        BuildPadGrid();
    if (!(options & SLI_NO_DRAW_GRID) && wantDraws)
        BuildDrawGrid();
}

// The cells hold indices into pads, so the grid has to be built again after the pads are sorted,
// compacted or appended to.
void CSortedLayerItems::BuildPadGrid()
{
    padGrid = BuildXGrid(
        padCount, [](const void* r, int i) { return static_cast<const CPadRec*>(r)[i].x; }, pads.data());
}

void CSortedLayerItems::BuildDrawGrid()
{
    drawGrid = BuildXGrid(
        drawCount, [](const void* r, int i) { return static_cast<const CDrawRec*>(r)[i].x; }, draws.data());
}

// --- the walk shared by counting, filling and the step computation

// visit.pad(item, x, y, kind, code, tool) and visit.draw(item, x1, y1, x2, y2, code) receive the
// records; visit.item(item) each item that passed the common filters.
template <class Visit>
void CSortedLayerItems::Walk(uint32_t opts, bool stepWalk, int stepValue, Visit&& visit)
{
    // The callers' visitors receive the records as they arise, so counting and filling cannot
    // disagree on what an item yields. These two buffers are shared by all items of the walk to
    // save allocations.
    std::vector<TPt<int>> chain;
    std::vector<std::vector<TPt<int>>> rings;
    const bool layerIsNC = m_layer && m_layer->IsNCLayer();
    auto segment = [&](CDbItem* item, int x1, int y1, int x2, int y2, int code) {
        // Horizontal strokes are cut so that no piece is longer than the step: 0 to 2500 at step
        // 1000 gives 0-1000, 1000-2000 and 2000-2500. The pieces run left to right whatever the
        // stroke's direction. stepValue must be positive or the loop would not advance; the
        // callers see to that.
        if (y1 == y2 && !stepWalk) {
            const int64_t lo = std::min(x1, x2), hi = std::max(x1, x2);
            int64_t start = lo;
            // Testing at the bottom gives a zero-length stroke one record as well.
            do {
                const int64_t end = std::min<int64_t>(start + stepValue, hi);
                visit.draw(item, static_cast<int>(start), y1, static_cast<int>(end), y2, code);
                start = end;
            } while (start < hi);
        } else {
            visit.draw(item, x1, y1, x2, y2, code);
        }
    };
    auto take = [&](CDbItem* item) {
        if (!item)
            return;
        if ((opts & SLI_SKIP_GROUP) && item->IsSelected())
            return;
        if ((opts & SLI_SKIP_CLEAR) && (item->GetFlags() & IF_CLEAR))
            return;
        // The step walk ignores this filter, so strokes without a net can still enlarge the step.
        if (!stepWalk && (opts & SLI_NET_ONLY) && item->GetNet() == 0)
            return;
        if ((opts & SLI_SKIP_FLAG_800) && (item->GetFlags() & IF_NC_MERGE))
            return;
        // Comes before the check of the layer kind, so the extents also cover items that then give
        // no record.
        visit.item(item);
        if (!stepWalk) {
            // Without a layer of its own, as for a selection or list, the walk asks each item's
            // layer instead. On an NC layer items that are not NC are passed over.
            const bool onNC = m_layer ? layerIsNC : (item->GetLayer() && item->GetLayer()->IsNCLayer());
            if (onNC && !item->IsNC())
                return;
        }
        const int type = item->GetType();
        if (stepWalk && type != ITEM_DRAW && type != ITEM_ARC && type != ITEM_POLY)
            return;
        switch (type) {
        case ITEM_FLASH: {
            const TPt<int> p = item->GetLocation();
            visit.pad(item, p.x, p.y, PADREC_FLASH, static_cast<CDbGerber*>(item)->GetDCode(), 0, ApertureWidthOf(item),
                      true);
            break;
        }
        case ITEM_DRAW: {
            const TLine<int> s = item->GetSegment();
            segment(item, s.p1.x, s.p1.y, s.p2.x, s.p2.y, static_cast<CDbGerber*>(item)->GetDCode());
            // Reported once per item, however many pieces the stroke was cut into.
            visit.stroke(ApertureWidthOf(item));
            break;
        }
        case ITEM_ARC: {
            ArcChain(static_cast<const CDbArc&>(*item), chain);
            const int code = static_cast<CDbGerber*>(item)->GetDCode();
            for (size_t i = 1; i < chain.size(); ++i)
                segment(item, chain[i - 1].x, chain[i - 1].y, chain[i].x, chain[i].y, code);
            visit.stroke(ApertureWidthOf(item));
            break;
        }
        case ITEM_POLY: {
            const auto& poly = static_cast<const CDbPoly&>(*item);
            const bool filled = IsFilledPolygon(poly);
            // Edges of a filled polygon carry code 0 in place of a D-code; a stroked polygon
            // passes on its own.
            const int code = filled ? 0 : poly.GetDCode();
            PolygonRings(poly, rings);
            for (const auto& ring : rings)
                for (size_t i = 1; i < ring.size(); ++i)
                    segment(item, ring[i - 1].x, ring[i - 1].y, ring[i].x, ring[i].y, code);
            if (filled)
                visit.filledPolygon(item);
            break;
        }
        case ITEM_DRILL: {
            if ((opts & SLI_NO_DRILL_HITS) || !PassesPlating(opts, item))
                break;
            const TPt<int> p = item->GetLocation();
            // For holes the code field tells plating, 1 for non-plated and 0 otherwise, unlike
            // flashes, where it is the D-code.
            visit.pad(item, p.x, p.y, PADREC_NC_HIT, PlatingOf(item) == 2 ? 1 : 0, item->GetTool(), ToolSizeOf(item),
                      true);
            break;
        }
        case ITEM_SLOT: {
            // A slot is either a row of hits in the pad array or one stroke in the draw array,
            // never both. The hits are sent with false, so they do not affect the largest pad; the
            // stroke has the tool number as its code.
            if (opts & SLI_SLOT_HITS) {
                if (!PassesPlating(opts, item))
                    break;
                for (const TPt<int>& p : static_cast<const CDbSlot&>(*item).GetHits())
                    visit.pad(item, p.x, p.y, PADREC_NC_HIT, PlatingOf(item) == 2 ? 1 : 0, item->GetTool(), 0, false);
            } else {
                const TLine<int> s = item->GetSegment();
                segment(item, s.p1.x, s.p1.y, s.p2.x, s.p2.y, item->GetTool());
                visit.stroke(ToolSizeOf(item));
            }
            break;
        }
        case ITEM_DRILLED_CIRCLE:
        case ITEM_DRILLED_TEXT: {
            if (opts & SLI_NO_DRILL_HITS)
                break;
            const int np = PlatingOf(item) == 2 ? 1 : 0;
            // One record at the item's location stands for the whole pattern here, and its size is
            // not counted; otherwise every hit becomes a record with the tool size.
            if (opts & SLI_NC_LOCATIONS) {
                const TPt<int> p = item->GetLocation();
                visit.pad(item, p.x, p.y, PADREC_NC_HIT, np, item->GetTool(), 0, false);
            } else {
                const std::vector<TPt<int>> hits = type == ITEM_DRILLED_CIRCLE
                    ? static_cast<const CDbDrilledCircle&>(*item).GetHits()
                    : static_cast<const CDbDrilledText&>(*item).GetHits();
                for (const TPt<int>& p : hits)
                    visit.pad(item, p.x, p.y, PADREC_NC_HIT, np, item->GetTool(), ToolSizeOf(item), true);
            }
            break;
        }
        case ITEM_MILL_PATH:
        case ITEM_MILL_CIRCLE: {
            if (!(opts & SLI_ROUT_HITS) || (opts & SLI_NC_LOCATIONS) || !PassesPlating(opts, item))
                break;
            const int size = ToolSizeOf(item);
            // The bitmap netlist takes hits a quarter of the tool size apart, rounded, so size 10
            // gives 3; otherwise they are a full tool size apart. The minimum of 1 covers a size
            // of 0.
            const int spacing = ProcessingBitmapNetlist() ? std::max(1, (size + 2) / 4) : std::max(1, size);
            std::vector<TPt<int>> hits;
            if (type == ITEM_MILL_PATH)
                static_cast<const CDbMillPath&>(*item).GetRoutHits(hits, spacing);
            else
                static_cast<const CDbMillCirc&>(*item).GetRoutHits(hits, spacing);
            for (const TPt<int>& p : hits)
                visit.pad(item, p.x, p.y, PADREC_NC_HIT, PlatingOf(item) == 2 ? 1 : 0, item->GetTool(), size, true);
            break;
        }
        default:
            break;
        }
    };

    // The source follows the member options, not the opts argument, so a caller may mask opts
    // without changing which items are visited. The list comes before the selection and the
    // selection before the layer.
    if (options & SLI_ITEM_LIST) {
        if (!m_items || m_items->empty()) {
            ::LogAssume("Tools.cpp", __LINE__);
            return;
        }
        for (CDbItem* item : *m_items)
            take(item);
    } else if (options & SLI_SELECTION) {
        if (!m_selection || m_selection->empty()) {
            ::LogAssume("Tools.cpp", __LINE__);
            return;
        }
        for (const CDbSelectedItem& s : *m_selection)
            if (s.slot && s.slot->HasLiveItem())
                take(s.slot->item);
    } else if (m_layer) {
        for (int64_t i = 0; i < m_layer->GetSlotCount(); ++i) {
            const CItemSlot* slot = m_layer->GetSlot(i);
            if (!slot || !slot->HasLiveItem())
                continue;
            // Applies to the layer source only: the slot must be marked and its item of a listed
            // kind. Mill paths and mill circles are not listed, so this option drops them.
            if (opts & SLI_BROWSE_FILTERED) {
                if (!(slot->state & SLOT_MARK))
                    continue;
                const int t = slot->item->GetType();
                const bool kindOk = stepWalk
                    ? (t == ITEM_POLY || t == ITEM_DRAW || t == ITEM_ARC)
                    : (t == ITEM_FLASH || t == ITEM_POLY || t == ITEM_DRAW || t == ITEM_ARC || t == ITEM_DRILL ||
                       t == ITEM_SLOT || t == ITEM_DRILLED_CIRCLE || t == ITEM_DRILLED_TEXT);
                if (!kindOk)
                    continue;
            }
            take(slot->item);
        }
    }
}

namespace {

// Empty hooks for visitors to replace by declaring the same name; the template calls them
// directly, without virtual functions. pad and draw have no default, so each visitor must supply
// them.
struct SliVisitBase {
    void item(CDbItem*) {}
    void stroke(int) {}
    void filledPolygon(CDbItem*) {}
};

}  // namespace

void CSortedLayerItems::CountRecords(uint32_t opts, int* padCountOut, int* drawCountOut, int stepValue,
                                     int* largestPadOut, int* largestDrawOut, TRct<int>* extentsOut)
{
    // Wanted results start at zero, as the visitor only adds to them or raises them. A null
    // pointer means that result is not wanted.
    for (int* p : {padCountOut, drawCountOut, largestPadOut, largestDrawOut})
        if (p)
            *p = 0;
    const bool wantExtents = (opts & SLI_EXTENTS) && extentsOut;
    // Starting from the empty box makes the result the union of the items alone. Without
    // SLI_EXTENTS the caller's box is left as it was.
    if (wantExtents)
        *extentsOut = TRct<int>::Empty();
    CRoutDisplayGuard guard((opts & SLI_ROUT_HITS) != 0);
    struct Visit : SliVisitBase {
        int* pads;
        int* draws;
        int* largestPad;
        int* largestDraw;
        TRct<int>* ext;
        void item(CDbItem* it)
        {
            if (!ext)
                return;
            // The extents come from whole items, not from the record points, so they can reach
            // beyond the coordinates in the arrays.
            const TRct<int> r = it->GetExtents();
            if (r.IsEmpty())
                return;
            ext->Cover(r);
        }
        void pad(CDbItem*, int, int, int, int, int, int size, bool counts)
        {
            if (!pads)
                return;
            ++*pads;
            if (counts)
                KeepMax(largestPad, size);
        }
        void draw(CDbItem*, int, int, int, int, int)
        {
            if (draws)
                ++*draws;
        }
        void stroke(int width)
        {
            if (draws)
                KeepMax(largestDraw, width);
        }
    } visit;
    visit.pads = padCountOut;
    visit.draws = drawCountOut;
    visit.largestPad = largestPadOut;
    visit.largestDraw = largestDrawOut;
    visit.ext = wantExtents ? extentsOut : nullptr;
    Walk(opts, false, stepValue > 0 ? stepValue : kDefaultIndexStep, visit);
}

// Fills the caller's arrays up to their capacities and reports the number written. It returns
// false if anything did not fit, yet walks on to the end, so one full array does not keep the
// other from being filled.
bool CSortedLayerItems::FillRecords(uint32_t opts, int padCapacity, CPadRec* padArray, int drawCapacity,
                                    CDrawRec* drawArray, CDrawEndRec* endArray, int stepValue, int* padsWritten,
                                    int* drawsWritten)
{
    CRoutDisplayGuard guard((opts & SLI_ROUT_HITS) != 0);
    struct Visit : SliVisitBase {
        uint32_t opts;
        int layerNumber;
        CPadRec* pads;
        int padCap;
        int padN = 0;
        CDrawRec* draws;
        CDrawEndRec* ends;
        int drawCap;
        int drawN = 0;
        bool surplus = false;
        void pad(CDbItem* it, int x, int y, int kind, int code, int tool, int, bool)
        {
            if (!pads)
                return;
            if (padN >= padCap) {
                surplus = true;
                return;
            }
            CPadRec& r = pads[padN++];
            r = CPadRec{};
            r.x = x;
            r.y = y;
            r.kind = kind;
            r.code = code;
            r.net = it->GetNet();
            r.tool = tool;
            r.item = it;
            if (opts & SLI_LAYER_NUMBERS)
                r.layer = layerNumber >= 0 ? layerNumber : it->GetLayerNumber();
            if (kind == PADREC_FLASH) {
                if (opts & SLI_USERDATA_VALUE) {
                    // The user data is text read as a number, and text that does not start with
                    // one gives 0. This option takes precedence over SLI_SLOT_VALUE.
                    const STRID ud = it->GetUserData();
                    const char* text = ud ? StringPtr(ud) : nullptr;
                    r.user = text ? std::atoi(text) : 0;
                } else if (opts & SLI_SLOT_VALUE) {
                    r.user = it->GetStoreIndex();
                }
            }
        }
        void draw(CDbItem* it, int x1, int y1, int x2, int y2, int code)
        {
            if (!draws)
                return;
            if (drawN >= drawCap) {
                surplus = true;
                return;
            }
            const int i = drawN++;
            CDrawRec& d = draws[i];
            d = CDrawRec{};
            d.x = x1;
            d.y = y1;
            // Start and end are written at the same index and name each other; Build relies on
            // this until the first sort.
            d.endIndex = i;
            d.code = code;
            d.net = it->GetNet();
            d.item = it;
            ends[i] = CDrawEndRec{x2, y2, i};
        }
        void filledPolygon(CDbItem* it)
        {
            // Closed polygon edges carry D-code 0, which must then exist.
            if (CApertureList* list = it->GetApertureList(); list && !list->IsDefined(0, true))
                list->InitDCodeZero();
        }
    } visit;
    visit.opts = opts;
    // With a selection or list the items may come from several layers, so -1 makes each record ask
    // its own item.
    visit.layerNumber = (m_layer && !(opts & (SLI_SELECTION | SLI_ITEM_LIST))) ? m_layer->GetNumber() : -1;
    visit.pads = padArray;
    visit.padCap = std::max(padCapacity, 0);
    // Starts without ends would leave endIndex pointing nowhere, so both arrays must be given or
    // no draws are written.
    visit.draws = (drawArray && endArray) ? drawArray : nullptr;
    visit.ends = endArray;
    visit.drawCap = std::max(drawCapacity, 0);
    Walk(opts, false, stepValue > 0 ? stepValue : kDefaultIndexStep, visit);
    if (padsWritten)
        *padsWritten = visit.padN;
    if (drawsWritten)
        *drawsWritten = visit.drawN;
    return !visit.surplus;
}

// Finds the width in x of the widest slanted stroke, but at least kDefaultIndexStep. Together with
// the cutting of horizontal strokes, a step found here means no record from a draw, arc or polygon
// is wider than the step.
void CSortedLayerItems::ComputeStep(uint32_t opts, int* stepOut)
{
    struct Visit : SliVisitBase {
        int64_t step = kDefaultIndexStep;
        void pad(CDbItem*, int, int, int, int, int, int, bool) {}
        void draw(CDbItem*, int x1, int y1, int x2, int y2, int)
        {
            const int64_t dx = std::llabs(int64_t(x2) - x1), dy = std::llabs(int64_t(y2) - y1);
            // Vertical strokes have no width and horizontal ones get cut to the step, so only
            // slanted ones count: with dx 50 and dy 3 a step of 40 rises to 50.
            if (dx != 0 && dy != 0 && dx > step)
                step = dx;
        }
    } visit;
    const uint32_t walkOptions = opts & (SLI_SKIP_GROUP | SLI_SKIP_CLEAR | SLI_SKIP_FLAG_800 | SLI_BROWSE_FILTERED);
    Walk(walkOptions, true, kDefaultIndexStep, visit);
    if (stepOut)
        *stepOut = static_cast<int>(std::min<int64_t>(visit.step, INT32_MAX));
}

// --- maintenance of the pad array

int CSortedLayerItems::CompactPads(int extra)
{
    // Removes the records whose layer is 0, so layer must be non-zero on those to keep, then adds
    // extra blank ones. Of 10 pads with 3 at layer 0 and extra 4, it returns 7 and padCount
    // becomes 11: the result is the index where AppendPads can begin. Pointers into pads become
    // invalid.
    extra = std::max(extra, 0);
    int dropped = 0;
    for (int i = 0; i < padCount; ++i)
        if (pads[i].layer == 0)
            ++dropped;
    if (dropped == 0 && extra == 0)
        return padCount;
    std::vector<CPadRec> kept;
    kept.reserve(static_cast<size_t>(padCount - dropped) + extra + 1);
    for (int i = 0; i < padCount; ++i)
        if (pads[i].layer != 0)
            kept.push_back(pads[i]);
    const int keptCount = static_cast<int>(kept.size());
    // Only the new extra records and one blank follow the kept ones; spare room beyond the old
    // padCount is not carried over.
    kept.resize(static_cast<size_t>(keptCount) + extra + 1);
    pads = std::move(kept);
    padCount = keptCount + extra;
    return keptCount;
}

bool CSortedLayerItems::AppendPads(std::vector<CDbItem*> items, int start)
{
    // Records are written over existing places from start up to padCount; the array does not grow,
    // so room has to be made by CompactPads first. The position order and the grid no longer hold
    // afterwards.
    if (start < 0 || start >= padCount)
        return false;
    bool ok = true;
    int at = start;
    for (CDbItem* item : items) {
        if (!item)
            continue;
        const int type = item->GetType();
        // Items other than flashes and drills are passed over and turn the result false, while the
        // rest are still stored. Null items are skipped without affecting the result.
        if (type != ITEM_FLASH && type != ITEM_DRILL) {
            ok = false;
            continue;
        }
        if (at >= padCount) {
            // No room left: nothing is overwritten.
            ok = false;
            continue;
        }
        CPadRec& r = pads[at++];
        r = CPadRec{};
        const TPt<int> p = item->GetLocation();
        r.x = p.x;
        r.y = p.y;
        r.net = item->GetNet();
        r.item = item;
        if (type == ITEM_FLASH) {
            r.kind = PADREC_FLASH;
            r.code = static_cast<CDbGerber*>(item)->GetDCode();
        } else {
            r.kind = PADREC_NC_HIT;
            r.code = PlatingOf(item) == 2 ? 1 : 0;
            r.tool = item->GetTool();
        }
    }
    return ok;
}

// Sorts the counted records only, leaving the spare ones at the end. Pads at one position come out
// in no particular order.
void CSortedLayerItems::SortPads()
{
    std::sort(pads.begin(), pads.begin() + padCount,
              [](const CPadRec& a, const CPadRec& b) { return CompareXY(a.x, a.y, b.x, b.y) < 0; });
}

// This gives up the position order that FindPadAt, FindItemAt and the grid depend on, so SortPads
// is needed before using them again.
void CSortedLayerItems::SortPadsByNet()
{
    std::sort(pads.begin(), pads.begin() + padCount,
              [](const CPadRec& a, const CPadRec& b) { return ComparePadsByNetPosLayer(a, b) < 0; });
}

// Finds a pad at exactly this position, whatever its size, and needs the order of SortPads. If
// several lie there, any of them may be returned. The pointer lasts until pads is sorted or
// reallocated.
const CPadRec* CSortedLayerItems::FindPadAt(const TPt<int>& p) const
{
    if (padCount <= 0)
        return nullptr;
    CPadRec key;
    key.x = p.x;
    key.y = p.y;
    const int i = BinarySearch(&key, pads.data(), 0, padCount, sizeof(CPadRec), ComparePadPos, false);
    return i >= 0 ? &pads[i] : nullptr;
}

CDbItem* CSortedLayerItems::FindItemAt(const CPadRec& probe, bool includeVias) const
{
    if (padCount <= 0)
        return nullptr;
    auto covers = [](const CPadRec& probeRec, const CPadRec& pad) { return ProbeCovers(&probeRec, &pad); };
    // Asks for the nearest index, since even a miss is a useful place to start the search to both
    // sides.
    const int mid = BinarySearch(&probe, pads.data(), 0, padCount, sizeof(CPadRec), ProbeCovers, true);
    auto acceptable = [&](const CPadRec& pad) {
        // ProbeCovers accepts a pad without an item, so the item is checked here. Items flagged
        // IF_HIGH count only when includeVias is set.
        return pad.item && (includeVias || !(pad.item->GetFlags() & IF_HIGH));
    };
    if (mid < 0)
        return nullptr;
    if (covers(probe, pads[mid]) == 0 && acceptable(pads[mid]))
        return pads[mid].item;
    // Ends the scan in one direction at the first pad whose extents do not reach the probe's x. A
    // pad without an item or with the same x does not end it.
    auto outside = [&](const CPadRec& pad) {
        if (!pad.item || pad.x == probe.x)
            return false;
        const TRct<int> r = pad.item->GetExtents();
        return probe.x < r.x1 || probe.x > r.x2;
    };
    for (int i = mid - 1; i >= 0; --i) {
        if (outside(pads[i]))
            break;
        if (covers(probe, pads[i]) == 0 && acceptable(pads[i]))
            return pads[i].item;
    }
    for (int i = mid + 1; i < padCount; ++i) {
        if (outside(pads[i]))
            break;
        if (covers(probe, pads[i]) == 0 && acceptable(pads[i]))
            return pads[i].item;
    }
    return nullptr;
}

// --- redundant records

int CSortedLayerItems::DropRedundantPads()
{
    // The removal compares neighbours, so the pads have to be in position order first.
    SortPads();
    const int dropped = RemoveRedundantPads();
    // The removal uses layer as its keep mark, so it is cleared afterwards; layer numbers stored
    // by the filling walk are lost on this path.
    for (int i = 0; i < padCount; ++i)
        pads[i].layer = 0;
    return dropped;
}

// Compares each pad with the next one still kept and returns how many were dropped. If B lies
// inside A, B goes and A meets C; if A lies inside B, A goes and B takes over. A pad is not
// compared with ones further on once an unrelated neighbour has followed it.
int CSortedLayerItems::RemoveRedundantPads()
{
    for (int i = 0; i < padCount; ++i)
        pads[i].layer = 1;
    const int last = padCount - 1;
    int dropped = 0, current = 0;
    while (current < last) {
        int next = current + 1;
        while (next < padCount && pads[next].layer != 1)
            ++next;
        if (next >= padCount)
            break;
        switch (ClassifyPadPair(pads[current], pads[next])) {
        case PAIR_FIRST_INSIDE:
            pads[current].layer = 0;
            ++dropped;
            current = next;
            break;
        case PAIR_SECOND_INSIDE:
            pads[next].layer = 0;
            ++dropped;
            break;
        default:
            current = next;
            break;
        }
    }
    if (dropped > 0)
        CompactPads(0);
    return dropped;
}

// The first pass finds strokes sharing their start, the second those sharing their end. For
// (0,0)-(10,0) and (4,0)-(10,0) the starts differ, but once the ends are exchanged both begin at
// (10,0) and the shorter one can go.
int CSortedLayerItems::RemoveRedundantDraws()
{
    // The lengths are kept beside the records: the records keep their net references.
    std::vector<int64_t> lengths(drawCount);
    int removed = 0;
    for (int i = 0; i < drawCount; ++i)
        lengths[i] = SegmentLength(draws[i].x, draws[i].y, ends[draws[i].endIndex].x, ends[draws[i].endIndex].y);
    removed += RemoveRedundantDrawsPass(lengths);
    auto exchange = [&] {
        for (int i = 0; i < drawCount; ++i) {
            CDrawRec& d = draws[i];
            CDrawEndRec& e = ends[d.endIndex];
            std::swap(d.x, e.x);
            std::swap(d.y, e.y);
        }
    };
    // Exchanging the ends changes no length, and the first pass reordered lengths along with the
    // draws, so they still match.
    exchange();
    secondPass = true;
    removed += RemoveRedundantDrawsPass(lengths);
    secondPass = false;
    // Restores the smaller point as the start, the form Build set up for its sort.
    exchange();
    return removed;
}

int CSortedLayerItems::RemoveRedundantDrawsPass(std::vector<int64_t>& lengths)
{
    const int n = drawCount;
    if (n <= 1)
        return 0;
    // Sort by start, then longer first, carrying the lengths along.
    std::vector<int32_t> order(n);
    for (int i = 0; i < n; ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
        if (int c = CompareXY(draws[a].x, draws[a].y, draws[b].x, draws[b].y))
            return c < 0;
        return lengths[a] > lengths[b];
    });
    {
        std::vector<CDrawRec> d(n);
        std::vector<int64_t> l(n);
        for (int i = 0; i < n; ++i) {
            d[i] = draws[order[i]];
            l[i] = lengths[order[i]];
            // Only the starts have moved, so endIndex stays correct and just the link back has to
            // be renewed.
            ends[d[i].endIndex].drawIndex = i;
        }
        std::copy(d.begin(), d.end(), draws.begin());
        lengths = std::move(l);
    }
    std::vector<int> directions(n), sizes(n);
    for (int i = 0; i < n; ++i) {
        const CDrawEndRec& e = ends[draws[i].endIndex];
        directions[i] = DirectionOf(int64_t(e.x) - draws[i].x, int64_t(e.y) - draws[i].y);
        sizes[i] = StrokeSizeOf(draws[i].item);
    }
    int marked = 0;
    for (int i = 0; i < n; ++i) {
        if (draws[i].mark)
            continue;
        const int ti = draws[i].item ? draws[i].item->GetType() : 0;
        for (int j = i + 1; j < n; ++j) {
            if (draws[j].mark)
                continue;
            // The draws are sorted by start, so the first different one ends the group that can
            // match.
            if (draws[j].x != draws[i].x || draws[j].y != draws[i].y)
                break;
            const int tj = draws[j].item ? draws[j].item->GetType() : 0;
            if (tj != ti || directions[j] != directions[i])
                continue;
            // Draw j is never longer than i here, so if it is no wider either, i covers it.
            // Against a stroke 100 long and 10 wide, one of 60 by 8 is dropped, one of 60 by 20
            // leaves both, and one of 100 by 20 drops the first instead.
            if (sizes[j] <= sizes[i]) {
                draws[j].mark = 1;
                ++marked;
            } else if (lengths[j] == lengths[i]) {
                draws[i].mark = 1;
                ++marked;
                break;
            }
        }
    }
    if (marked == 0)
        return 0;
    // The ends of dropped draws are tagged now, since the draws that name them are overwritten by
    // the compaction below.
    for (int i = 0; i < n; ++i)
        if (draws[i].mark)
            ends[draws[i].endIndex].drawIndex = -1;
    // Draws close up first and give their ends the new index; closing up the ends afterwards uses
    // that index to correct endIndex. Turned round, the second loop would write through outdated
    // indices.
    int k = 0;
    for (int i = 0; i < n; ++i) {
        if (draws[i].mark)
            continue;
        draws[k] = draws[i];
        lengths[k] = lengths[i];
        ends[draws[k].endIndex].drawIndex = k;
        ++k;
    }
    int m = 0;
    for (int i = 0; i < n; ++i) {
        if (ends[i].drawIndex < 0)
            continue;
        ends[m] = ends[i];
        draws[ends[m].drawIndex].endIndex = m;
        ++m;
    }
    for (int i = 0; i < k; ++i)
        draws[i].mark = 0;
    // Keeps the lengths in step with the draws for the second pass.
    lengths.resize(k);
    drawCount = k;
    return marked;
}

// Tells whether one pad lies within the other; the answer is tied to the order of the arguments.
// Missing items and pairs of other types count as unrelated, so the removal keeps both.
int ClassifyPadPair(const CPadRec& first, const CPadRec& second)
{
    if (!first.item || !second.item)
        return PAIR_UNRELATED;
    const TRct<int> a = PadExtents(first.item), b = PadExtents(second.item);
    // A cheap test on the boxes spares the polygon work for pads that are apart. Boxes that merely
    // touch go on to the full comparison.
    if (!(a.x2 >= b.x1 && a.y2 >= b.y1 && b.x2 >= a.x1 && b.y2 >= a.y1))
        return PAIR_UNRELATED;
    const int t1 = first.item->GetType(), t2 = second.item->GetType();
    // Two flashes of one D-code at one place are the same copper: what the polygons would answer.
    if (t1 == ITEM_FLASH && t2 == ITEM_FLASH && first.item->GetLocation() == second.item->GetLocation() &&
        static_cast<const CDbGerber*>(first.item)->GetDCode() == static_cast<const CDbGerber*>(second.item)->GetDCode())
        return PAIR_FIRST_INSIDE;
    if ((t1 == ITEM_FLASH && t2 == ITEM_FLASH) || (t1 == ITEM_DRILL && t2 == ITEM_FLASH))
        return ClassifyByPolygons(first.item, second.item);
    if (t1 == ITEM_FLASH && t2 == ITEM_DRILL) {
        // The hole is passed first, as in the branch above, so an answer naming one side has to be
        // turned round. An overlap or unrelated result is the same both ways.
        const int c = ClassifyByPolygons(second.item, first.item);
        return c == PAIR_FIRST_INSIDE ? PAIR_SECOND_INSIDE : c == PAIR_SECOND_INSIDE ? PAIR_FIRST_INSIDE : c;
    }
    if (t1 == ITEM_DRILL && t2 == ITEM_DRILL)
        return ClassifyHolePair(first.item, second.item);
    return PAIR_UNRELATED;
}

int ClassifyHolePair(const CDbItem* first, const CDbItem* second)
{
    // Sizes are diameters: one hole lies inside the other when the centre distance is at most
    // half the difference of the diameters.
    const int64_t a = ToolSizeOf(first), b = ToolSizeOf(second);
    const TPt<int> p = first->GetLocation(), q = second->GetLocation();
    const int64_t d = SegmentLength(p.x, p.y, q.x, q.y);
    // Comparing twice the distance with the sum of the diameters avoids halving odd sizes.
    // Touching circles are not yet unrelated.
    if (2 * d > a + b)
        return PAIR_UNRELATED;
    // With diameters 100 and 40, a distance of 30 gives 60 <= 60 and the second is inside, while
    // 31 gives 62 and only an overlap.
    if (b < a)
        return 2 * d <= a - b ? PAIR_SECOND_INSIDE : PAIR_OVERLAP;
    if (a < b)
        return 2 * d <= b - a ? PAIR_FIRST_INSIDE : PAIR_OVERLAP;
    // Holes of equal size contain each other only at the same centre; naming the second makes the
    // removal drop one and keep the other.
    return d == 0 ? PAIR_SECOND_INSIDE : PAIR_OVERLAP;
}
