/*
 * Numbers the copper polygons of a layer and passes those numbers on as nets to the layer's items
 * and to the drill hits. NumberLayerNets drives it: IsLayerHatched decides how the polygons are
 * made, the polygons are numbered, then AssignItemNets and AssignDrillNets look up which polygon
 * lies under each item or hole. Both look-ups go through a CPolyLocator built over the numbered
 * list, which must stay alive meanwhile. Net 0 means no net throughout. Drill records keep their
 * net in mark between calls, which is how a hole reveals that it connects polygons of different
 * layers.
 */
#include "netlist/LayerNets.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "apertures/Aperture.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "core/Exceptions.h"
#include "fab/ItemPolys.h"
#include "fab/LayerPolys.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/ArcItem.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "nc/DrillData.h"

namespace {

constexpr int kHatchMinimumDraws = 5000;

uint32_t NetOptions() { return GetDesignEnv().Netlists[0].Flags; }
// Selected items then stay out of both the polygons and the net assignment, since NumberLayerNets
// and AssignItemNets ask the same flag.
bool SkipsSelected() { return (NetOptions() & 0x4) != 0; }

// The direction of a vector in thousandths of a degree, 0 to 359,999.
int Direction(int64_t vx, int64_t vy)
{
    // The absolute values give an angle within the first quadrant, which the signs then mirror
    // into the right one: a vector with negative x and positive y, 30 degrees off the axis, comes
    // out near 150000.
    const int c =
        static_cast<int>(std::atan2(std::fabs(double(vy)), std::fabs(double(vx))) * 180000.0 / 3.14159265358979323846);
    if (vx < 0 && vy >= 0)
        return 180000 - c;
    if (vx < 0 && vy < 0)
        return 180000 + c;
    if (vx >= 0 && vy < 0)
        return 360000 - c;
    return c;
}

// A line drawn either way has one direction: 225 becomes 45. One subtraction is enough for angles
// below 360.
int FoldDegrees(int d) { return d >= 180 ? d - 180 : d; }

int NetAt(const CZandroPolyList& polys, const TPt<int>& p)
{
    CZandroPoly* found = nullptr;
    if (polys.PointInPoly(CZandroPt(p.x, p.y), &found) && found)
        return found->GetNetNumber();
    return 0;
}

// The polygon under a point without walking the whole list: the polygons' boxes in a grid of
// about one cell per polygon. Answers as the list's own search does: the first polygon in list
// order that holds the point.
class CPolyLocator {
public:
    // Keeps pointers to the list's polygons together with their boxes, in list order, so an
    // entry's index is also its rank in the search.
    explicit CPolyLocator(const CZandroPolyList& polys)
    {
        int64_t x1 = INT64_MAX, y1 = INT64_MAX, x2 = INT64_MIN, y2 = INT64_MIN;
        for (auto* n = polys.GetFirst(); n; n = polys.GetNext(n)) {
            const CZandroPoly* poly = n->Obj();
            if (!poly)
                continue;
            const CZandroRect box = poly->GetBBox();
            m_entries.push_back({box, poly});
            x1 = std::min<int64_t>(x1, box.minX);
            y1 = std::min<int64_t>(y1, box.minY);
            x2 = std::max<int64_t>(x2, box.maxX);
            y2 = std::max<int64_t>(y2, box.maxY);
        }
        if (m_entries.empty())
            return;
        const int side = std::clamp(static_cast<int>(std::sqrt(double(m_entries.size()))), 1, 2048);
        m_x0 = x1;
        m_y0 = y1;
        // Cells are square and sized by the longer side. 100 polygons over 1000 by 200 units give
        // side 10, cells of 101 and a grid of 10 by 2.
        m_cell = std::max<int64_t>(1, std::max(x2 - x1, y2 - y1) / side + 1);
        m_nx = static_cast<int>((x2 - x1) / m_cell) + 1;
        m_ny = static_cast<int>((y2 - y1) / m_cell) + 1;
        m_cells.resize(static_cast<size_t>(m_nx) * static_cast<size_t>(m_ny));
        for (uint32_t i = 0; i < m_entries.size(); ++i) {
            const CZandroRect& b = m_entries[i].box;
            const int cx1 = CellX(b.minX), cx2 = CellX(b.maxX), cy1 = CellY(b.minY), cy2 = CellY(b.maxY);
            // Caps the cells one polygon may fill: a box over 8 by 8 cells is still entered in
            // each, one over 9 by 8 goes to m_wide.
            if (int64_t(cx2 - cx1 + 1) * (cy2 - cy1 + 1) > 64) {
                m_wide.push_back(i);  // a large polygon is tried for every point
                continue;
            }
            for (int y = cy1; y <= cy2; ++y)
                for (int x = cx1; x <= cx2; ++x)
                    m_cells[static_cast<size_t>(y) * static_cast<size_t>(m_nx) + static_cast<size_t>(x)].push_back(i);
        }
    }
    int NetAt(const TPt<int>& p) const
    {
        if (m_entries.empty() || p.x < m_x0 || p.y < m_y0)
            return 0;
        const int cx = CellX(p.x), cy = CellY(p.y);
        if (cx >= m_nx || cy >= m_ny)
            return 0;
        const CZandroPt zp(p.x, p.y);
        uint32_t best = UINT32_MAX;
        // Keeping the lowest index makes the result independent of the order in which the cell and
        // m_wide are searched. The comparisons come first because they spare the costlier
        // PointInPoly.
        auto test = [&](uint32_t i) {
            const CZandroRect& b = m_entries[i].box;
            if (i < best && p.x >= b.minX && p.x <= b.maxX && p.y >= b.minY && p.y <= b.maxY &&
                m_entries[i].poly->PointInPoly(&zp))
                best = i;
        };
        for (const uint32_t i : m_cells[static_cast<size_t>(cy) * static_cast<size_t>(m_nx) + static_cast<size_t>(cx)])
            test(i);
        for (const uint32_t i : m_wide)
            test(i);
        return best == UINT32_MAX ? 0 : m_entries[best].poly->GetNetNumber();
    }

private:
    struct Entry {
        CZandroRect box;
        const CZandroPoly* poly;
    };
    // Needs m_x0, m_cell and m_nx set first, so the constructor fills the cells last. Coordinates
    // outside the grid fall into an edge cell, where the box test rejects them.
    int CellX(int64_t x) const { return static_cast<int>(std::clamp<int64_t>((x - m_x0) / m_cell, 0, m_nx - 1)); }
    int CellY(int64_t y) const { return static_cast<int>(std::clamp<int64_t>((y - m_y0) / m_cell, 0, m_ny - 1)); }
    std::vector<Entry> m_entries;
    std::vector<std::vector<uint32_t>> m_cells;
    std::vector<uint32_t> m_wide;
    int64_t m_x0 = 0, m_y0 = 0, m_cell = 1;
    int m_nx = 1, m_ny = 1;
};

}  // namespace

// Groups the draws by D-code and whole-degree direction, then asks whether the longest group, with
// its perpendicular partner if there is one, makes up enough of the total drawn length.
bool IsLayerHatched(const CLayer& layer, bool orthogonalOnly, int* angle)
{
    if (layer.Type == LT_PLANE_NEG)
        return false;
    struct Family {
        int count = 0;
        double total = 0.0;
    };
    std::map<int, Family> histogram;
    double totalLength = 0.0;
    for (int64_t i = 0; i < layer.GetSlotCount(); ++i) {
        const CItemSlot* slot = layer.GetSlot(i);
        if (!slot || !slot->HasLiveItem() || slot->item->GetType() != ITEM_DRAW)
            continue;
        const auto* draw = static_cast<const CDbDraw*>(slot->item);
        const int64_t vx = int64_t(draw->GetStart().x) - draw->GetEnd().x;
        const int64_t vy = int64_t(draw->GetStart().y) - draw->GetEnd().y;
        const double length = std::floor(std::sqrt(double(vx) * vx + double(vy) * vy)) / 2540000.0;
        // Counted before the orthogonal filter, so slanted draws still lower the share of the
        // groups that are kept.
        totalLength += length;
        const int d = FoldDegrees(Direction(vx, vy) / 1000);
        if (orthogonalOnly && d != 0 && d != 90)
            continue;
        // D-code and angle share one key: D-code 12 at 45 degrees is 12045, taken apart again
        // below by / 1000 and % 1000.
        Family& f = histogram[draw->GetDCode() * 1000 + d];
        ++f.count;
        f.total += length;
    }
    if (histogram.empty())
        return false;
    std::vector<std::pair<int, Family>> sorted(histogram.begin(), histogram.end());
    // Ordered by total length, not by count, so the draw minimum below applies to the longest
    // group only.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.second.total < b.second.total; });
    const auto& largest = sorted.back();
    if (largest.second.count < kHatchMinimumDraws)
        return false;
    const int d = largest.first % 1000;
    // Written before the share is tested, so the caller can find an angle here even when the
    // result is false.
    if (angle)
        *angle = d;
    double share = largest.second.total;
    if (sorted.size() >= 2) {
        const auto& second = sorted[sorted.size() - 2];
        // The other half of a cross hatch has the same D-code: for 12135 the angle is 135 + 90 =
        // 225, folded to 45, so 12045 is expected. It counts only as the second longest group and
        // with enough draws of its own.
        const int perpendicular = (largest.first / 1000) * 1000 + FoldDegrees((d + 90) % 360);
        if (second.second.count >= kHatchMinimumDraws && second.first == perpendicular)
            share += second.second.total;
    }
    if (totalLength <= 0.0)
        return false;
    const double percent = share * 100.0 / totalLength;
    // Diagonal hatching passes with a smaller share. With 40 percent in one direction and 30 in
    // the perpendicular one, the sum of 70 is enough at 45 degrees but not at 0.
    return (d == 45 || d == 135) ? percent >= 65.0 : percent >= 80.0;
}

// A cheap second try with points that belong to the item itself: the end of a draw or arc, or the
// corners of a polygon until one hits a net. Other types give 0.
int ProbeItemNet(const CDbItem& item, const CZandroPolyList& polys)
{
    switch (item.GetType()) {
    case ITEM_DRAW:
    case ITEM_ARC:
        return NetAt(polys, item.GetSegment().p2);
    case ITEM_POLY: {
        const CPolygon* outline = static_cast<const CDbPoly&>(item).GetOutline();
        if (!outline)
            return 0;
        for (const CPolyCrn& c : outline->GetCrns()) {
            if (c.IsArc())
                continue;  // an arc's centre is no point of the outline
            if (const int net = NetAt(polys, c.Loc()))
                return net;
        }
        return 0;
    }
    default:
        return 0;
    }
}

// The last resort, since it intersects the item's own shape with the numbered polygons one after
// another. The first overlap in list order wins, even if the item touches several nets.
int FindItemNet(const CDbItem& item, const CZandroPolyList& polys)
{
    const std::unique_ptr<CZandroPolyList> own = MakeItemPolyList(&item, false);
    if (!own || own->IsEmpty())
        return 0;
    for (auto* n = polys.GetFirst(); n; n = polys.GetNext(n)) {
        const CZandroPoly* poly = n->Obj();
        if (!poly || poly->GetNetNumber() <= 0)
            continue;
        std::unique_ptr<CZandroPolyList> meet(own->Intersection(poly, 3));
        if (meet && !meet->IsEmpty())
            return poly->GetNetNumber();
    }
    return 0;
}

// Tries the cheapest look-up first: the interior point through the locator, then ProbeItemNet,
// then FindItemNet. Each step runs only when the one before found nothing.
void AssignItemNets(CLayer& layer, const CZandroPolyList& polys, const int* clearIndexes, NetItemSkip skip)
{
    const bool negativePlane = layer.Type == LT_PLANE_NEG;
    const CPolyLocator locator(polys);
    for (int64_t i = 0; i < layer.GetSlotCount(); ++i) {
        const CItemSlot* slot = layer.GetSlot(i);
        if (!slot || !slot->HasLiveItem())
            continue;
        CDbItem* item = slot->item;
        const int type = item->GetType();
        // On a negative plane only flashes are handled; items of types passed over here keep the
        // net they had.
        if (negativePlane ? type != ITEM_FLASH
                          : (type != ITEM_FLASH && type != ITEM_DRAW && type != ITEM_ARC && type != ITEM_POLY &&
                             type != ITEM_TEXT))
            continue;
        CheckAbort();
        // Cleared before the skip tests, so a skipped, clear or unconnected item does not keep a
        // net from an earlier run.
        item->SetNet(0);
        if ((SkipsSelected() && item->IsSelected()) || (skip && skip(*item)))
            continue;
        if (negativePlane) {
            const auto* flash = static_cast<const CDbGerber*>(item);
            CAperture* ap = flash->IsDCodeDefined() ? flash->GetItemAperture() : nullptr;
            // On a negative plane only thermals and apertures with negative draw mode 2 can take a
            // net; other flashes stay at 0.
            if (!ap || (ap->GetShapeType() != ApShapeThermal && ap->GetNegDrawMode() != 2))
                continue;
        } else if (item->IsClear()) {
            continue;
        }
        if (const int net = locator.NetAt(item->GetInteriorPoint(clearIndexes))) {
            item->SetNet(static_cast<uint64_t>(net));
            continue;
        }
        if (type != ITEM_FLASH)
            if (const int net = ProbeItemNet(*item, polys)) {
                item->SetNet(static_cast<uint64_t>(net));
                continue;
            }
        item->SetNet(static_cast<uint64_t>(std::max(FindItemNet(*item, polys), 0)));
    }
}

// Gives plated hits the net of the polygon they pass through on this layer. Called for one layer
// after another with the same drills, it also collects the pairs of nets that a hole joins.
void AssignDrillNets(CLayer& layer, CDrillData& drills, const CZandroPolyList& polys, NetJoins* joins)
{
    if (drills.GetCount() == 0 || !layer.GetOwner())
        return;
    const CPolyLocator locator(polys);
    CDrillDataIterator it(drills, layer.GetNumber());
    for (tagDRILLDATAENTRY* entry = it.Current(); entry; entry = it.Next()) {
        // The entry synthesized from pads has no layer of its own.
        CLayer* ncLayer =
            layer.GetOwner()->IsValidLayer(entry->layer, false) ? layer.GetOwner()->GetLayer(entry->layer) : nullptr;
        for (tagDRILLREC& hit : entry->points) {
            // A non-plated hole cuts the copper; it joins nothing.
            if (hit.nonPlated)
                continue;
            int net = locator.NetAt(hit.pt);
            if (net == 0 && hit.size > 0) {
                // No polygon holds the centre: the ring a quarter of the hole around it.
                const int r = std::max(1, hit.size / 4);
                for (const TPt<int>& d : {TPt<int>(r, 0), TPt<int>(-r, 0), TPt<int>(0, r), TPt<int>(0, -r)})
                    if ((net = locator.NetAt(hit.pt + d)) != 0)
                        break;
            }
            if (net <= 0)
                continue;
            // The mark still holds the net of an earlier layer. A hole marked 7 that meets net 12
            // here records (7, 12) and goes on with 12, so a later net 30 adds (12, 30) and the
            // pairs form a chain.
            if (hit.mark != 0 && hit.mark != net && joins)
                joins->emplace_back(hit.mark, net);
            hit.mark = net;
            if (ncLayer && hit.itemIndex >= 0)
                if (CDbItem* item = ncLayer->GetItem(hit.itemIndex))
                    item->SetNet(static_cast<uint64_t>(net));
        }
    }
}

// Numbering starts at firstNet + 1. Without polygons firstNet comes back unchanged; -1 reports a
// failure, after which some items may already have new nets.
int NumberLayerNets(int firstNet, CLayer& layer, CDrillData* drills, NetJoins* joins, NetItemSkip skip)
{
    try {
        int angle = 0;
        const bool hatched = IsLayerHatched(layer, false, &angle);
        PolyListMode mode;
        // The selection and skip rules given here match those in AssignItemNets, so items left out
        // of the polygons get no net either.
        mode.selectGroup = SkipsSelected() ? 2 : 0;
        mode.exclusion = 2048;
        mode.skipItem = skip;
        std::unique_ptr<CZandroPolyList> polys = MakePolyList(layer, mode, hatched, angle);
        if (!polys)
            return firstNet;
        // Must come before the assignments, which read the net numbers from the polygons.
        const int last = polys->NumberThePolys(firstNet + 1);
        std::unique_ptr<int[]> clears(layer.ListClearItems());
        AssignItemNets(layer, *polys, clears.get(), skip);
        if (drills)
            AssignDrillNets(layer, *drills, *polys, joins);
        return last;
    } catch (const CMallocException&) {
        throw;
    } catch (const CCommandAbortException&) {
        throw;
    } catch (const CZandroException&) {
        throw;
    } catch (...) {
        return -1;
    }
}
