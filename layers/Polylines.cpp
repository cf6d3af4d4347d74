// Joining the draws, arcs and stroked polygons of a layer into polylines, and the board outline.
#include <cmath>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/AbortCheck.h"
#include "core/AsciiText.h"
#include "core/Log.h"
#include "layers/JoinIndex.h"
#include "layers/PolylineBuild.h"
#include "layers/LayerTable.h"
#include "model/ArcItem.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemPolygons.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "geom/Intersect.h"
#include "geom/PointOps.h"

namespace {

using Corners = std::deque<CPolyCrn>;

// Flashes and raster polygons never join; they still count when BuildLayerPolylines splits the
// layer into polarity runs.
bool IsCandidate(const CDbItem* item)
{
    const int t = item->GetType();
    return t == ITEM_DRAW || t == ITEM_ARC || (t == ITEM_POLY && !item->IsRasterPoly());
}

TPt<int> FirstEnd(const CDbItem* item)
{
    if (item->GetType() == ITEM_POLY)
        return GetBasePoly(item)->GetFirstPoint();
    return GetBaseLine(item)->GetStart();
}

TPt<int> LastEnd(const CDbItem* item)
{
    if (item->GetType() == ITEM_POLY)
        return GetBasePoly(item)->GetLastPoint();
    return GetBaseLine(item)->GetEnd();
}

// The items waiting to be joined, in the order they were put in, found by their ends.
class CJoinIndex {
public:
    // m_ends and m_items run in step: the number m_ends hands back is used as a position in
    // m_items. Add must therefore fill both, and an item that is taken out stays in m_items so
    // that later numbers still fit.
    explicit CJoinIndex(int tolerance) : m_ends(tolerance) {}
    void Add(CDbItem* item)
    {
        m_ends.Add(FirstEnd(item), LastEnd(item));
        m_items.push_back(item);
    }
    bool Empty() const { return m_ends.Empty(); }
    CDbItem* TakeAny() { return Item(m_ends.TakeAny()); }
    // The item with an end within the tolerance of the point (exact first, else nearest), taken out.
    CDbItem* TakeNear(const TPt<int>& p) { return Item(m_ends.TakeNear(p)); }

private:
    // A negative number means that nothing was found and becomes null, which ends the search loops
    // in JoinPolylineGroup.
    CDbItem* Item(int i) const { return i < 0 ? nullptr : m_items[static_cast<size_t>(i)]; }
    CJoinEndIndex m_ends;
    std::vector<CDbItem*> m_items;
};

// The corners an item contributes, from its first end to its last end.
Corners ItemCorners(const CDbItem* item)
{
    Corners c;
    if (item->GetType() == ITEM_POLY) {
        const CPolygon* outline = GetBasePoly(item)->GetOutline();
        if (outline)
            for (const CPolyCrn& k : outline->GetCrns())
                c.push_back(CPolyCrn(k.Loc(), k.IsArc(), k.IsCW()));
    } else if (item->GetType() == ITEM_ARC) {
        // An arc takes three corners: start, centre marked as arc with its direction, end.
        // JoinItem relies on this layout when it looks for an arc at add[1].
        const auto* arc = static_cast<const CDbArc*>(item);
        c.push_back(CPolyCrn(arc->GetStart(), false, false));
        c.push_back(CPolyCrn(arc->GetCentre(), true, arc->IsClockwise()));
        c.push_back(CPolyCrn(arc->GetEnd(), false, false));
    } else {
        const CBaseLine* line = GetBaseLine(item);
        c.push_back(CPolyCrn(line->GetStart(), false, false));
        c.push_back(CPolyCrn(line->GetEnd(), false, false));
    }
    return c;
}

// An arc's centre corner stays between its two ends when the order is turned round, but the
// direction must flip to describe the same curve: A, centre clockwise, B becomes B, centre
// counter-clockwise, A.
Corners Reversed(const Corners& in)
{
    Corners out;
    for (auto it = in.rbegin(); it != in.rend(); ++it) {
        CPolyCrn k = *it;
        if (k.IsArc())
            k.ToggleCW();
        out.push_back(k);
    }
    return out;
}

// Joins the item's corners (oriented from the near end) onto one end of the polyline.
void JoinItem(Corners& poly, const CDbItem* item)
{
    const TPt<int> pf = poly.front().Loc(), pl = poly.back().Loc();
    const TPt<int> f = FirstEnd(item), l = LastEnd(item);
    // The four distances are front to first end, front to last end, back to first end and back to
    // last end. The front wins only when strictly nearer, so a tie between front and back goes to
    // the back. For a polyline (0,0)-(100,0) and a draw (200,0)-(103,0) they are 200, 103, 100 and
    // 3: the draw is turned round and added at the back, giving (0,0), (100,0), (200,0).
    const int d[4] = {TruncDistance(pf, f), TruncDistance(pf, l), TruncDistance(pl, f), TruncDistance(pl, l)};
    int pair;
    if (d[0] < d[1] && d[0] < d[2] && d[0] < d[3])
        pair = 0;
    else if (d[1] < d[2] && d[1] < d[3])
        pair = 1;
    else
        pair = d[3] < d[2] ? 3 : 2;
    const bool atBack = pair >= 2;
    const bool nearIsFirst = pair == 0 || pair == 2;
    Corners add = ItemCorners(item);
    if (!nearIsFirst)
        add = Reversed(add);
    const TPt<int> end = atBack ? pl : pf;
    // add runs from the near end to the far end; its first corner moves onto the polyline's end.
    if (add.size() >= 3 && add[1].IsArc() && add[0].Loc() != end) {
        // Moving the near end alone would leave a centre that is no longer equally far from both
        // ends. The arc is therefore laid anew through the polyline's end, its old mid point and
        // its far end. Ends that already meet exactly skip this and keep their centre unchanged.
        const TPt<int> mid = ArcMidPoint(add[0].Loc(), add[1].Loc(), add[2].Loc(), add[1].IsCW());
        TPt<int> centre;
        int radius = 0;
        bool cw = false;
        if (ArcFromThreePoints(end, mid, add[2].Loc(), centre, radius, cw)) {
            add[1].SetLoc(centre);
            add[1].SetCW(cw);
        } else {
            // Without an arc through the three points the centre becomes a plain corner on the
            // polyline's end, so a straight segment leads to the far end.
            add[1] = CPolyCrn(end, false, false);
        }
    }
    // The polyline's own end corner stands in for the near one, which closes a gap within the
    // tolerance without an extra short segment.
    add.pop_front();
    if (atBack) {
        for (const CPolyCrn& k : add)
            poly.push_back(k);
    } else {
        // At the front the walk runs the other way: far end first, arcs turned.
        Corners rev = Reversed(add);
        for (auto it = rev.rbegin(); it != rev.rend(); ++it)
            poly.push_front(*it);
    }
}

}  // namespace

int ProgressPosition(int base, int range, int total, int done)
{
    // Guards the division. Otherwise the share is rounded: base 0, range 100 and 3 of 8 done give
    // 37.5, so 38.
    if (total <= 0)
        return base;
    return base + static_cast<int>(std::lround(static_cast<double>(done) / total * range));
}

namespace {

// One polyline to be made: its items, the drawing place of the first of them, its outline.
struct tagPOLYLINEJOIN {
    // Lowest store index among the members. The rebuild of a layer with clear items puts the
    // polyline in this place.
    int64_t firstSlot = 0;
    // Pointers to items still stored on the layer; they are used until the polyline is made and
    // its members are deleted.
    std::vector<CDbItem*> members;
    std::unique_ptr<CPolygon> outline;
    int dcode = 0;
    uint32_t polarity = 0;
};

// Joins the items of one group (one polarity run, one D-code unless across D-codes) into polylines;
// nothing on the layer changes here.
void JoinPolylineGroup(const std::vector<CDbItem*>& group, int tolerance, int total, int& done, const LayerProgress& progress,
               int range, std::vector<tagPOLYLINEJOIN>& joins)
{
    CJoinIndex index(tolerance);
    for (CDbItem* item : group)
        index.Add(item);
    while (!index.Empty()) {
        CDbItem* taken = index.TakeAny();
        // done counts each item once, as it leaves the index, and runs on through all groups, so
        // it never passes total.
        ++done;
        CheckAbort();
        if (progress)
            progress(ProgressPosition(0, range, total, done));
        // The taken item is already out of the index and cannot find itself. Its first end is
        // tried before its last.
        CDbItem* found = index.TakeNear(FirstEnd(taken));
        if (!found)
            found = index.TakeNear(LastEnd(taken));
        // An item without a neighbour enters no join and so is not replaced by a polyline.
        if (!found)
            continue;
        ++done;
        tagPOLYLINEJOIN join;
        join.members = {taken, found};
        // The polyline starts as the polygon of the pair (or the taken item) and takes the other.
        const CDbItem* base = found->GetType() == ITEM_POLY && taken->GetType() != ITEM_POLY ? found : taken;
        const CDbItem* other = base == taken ? found : taken;
        Corners poly = ItemCorners(base);
        // ItemCorners carries over the corners but not the closed state, so that is read from the
        // base here and put back once the new outline is filled.
        const bool closedFlag = base->GetType() == ITEM_POLY && GetBasePoly(base)->GetOutline() &&
            GetBasePoly(base)->GetOutline()->IsClosed();
        join.dcode = base->GetDCodeValue();
        join.polarity = base->GetFlags() & IF_CLEAR;
        JoinItem(poly, other);
        // Grows the front until nothing lies near it, then the back. The end is read afresh on
        // each turn because every join moves it, and the loop ends because every join takes an
        // item out of the index.
        for (bool front : {true, false}) {
            for (;;) {
                CDbItem* next = index.TakeNear(front ? poly.front().Loc() : poly.back().Loc());
                if (!next)
                    break;
                ++done;
                JoinItem(poly, next);
                join.members.push_back(next);
            }
        }
        auto outline = std::make_unique<CPolygon>();
        for (const CPolyCrn& k : poly)
            outline->AddCrn(k);
        outline->RemoveDegenerateCrns();
        if (closedFlag)
            outline->Close(true);
        // An open outline whose ends lie closer than the tolerance is closed by repeating its
        // first corner. The test is strict: with a tolerance of 10 a gap of 9 closes and one of 10
        // stays open.
        if (!outline->IsClosed() && outline->GetCount() > 1 &&
            TruncDistance(outline->GetFirstCrn()->Loc(), outline->GetLastCrn()->Loc()) < tolerance) {
            outline->AddCrn(outline->GetFirstCrn()->Loc());
            outline->SetFlagBits(POLY_CLOSED, true);
        }
        join.outline = std::move(outline);
        join.firstSlot = join.members.front()->GetStoreIndex();
        for (const CDbItem* m : join.members)
            join.firstSlot = std::min<int64_t>(join.firstSlot, m->GetStoreIndex());
        joins.push_back(std::move(join));
    }
}

}  // namespace

double CLayer::BuildPolylines(int tolerance, bool acrossDCodes, const LayerProgress& progress, int range)
{
    return BuildLayerPolylines(*this, tolerance, acrossDCodes, false, progress, range);
}

double BuildLayerPolylines(CLayer& layer, int tolerance, bool acrossDCodes, bool selectedOnly,
                           const LayerProgress& progress, int range)
{
    const int before = layer.CountItems(false, ITEM_LIST_END);
    // Candidates by polarity run: what a clear run takes away depends on what was drawn before it,
    // so items join only within the stretch of one polarity they were drawn in.
    std::vector<std::vector<CDbItem*>> runs;
    bool anyClear = false;
    int total = 0;
    {
        // -1 matches neither polarity, so the first live item opens the first run. Any live item
        // of the other polarity starts a new one, even if it cannot join itself: two dark draws
        // with a clear flash stored between them fall into separate runs and stay apart.
        int runPolarity = -1;
        for (int64_t i = 0, c = layer.GetSlotCount(); i < c; ++i) {
            CItemSlot* s = layer.GetSlot(i);
            if (!s || !s->HasLiveItem())
                continue;
            const int polarity = s->item->IsClear() ? 1 : 0;
            anyClear |= polarity == 1;
            if (polarity != runPolarity) {
                runs.emplace_back();
                runPolarity = polarity;
            }
            const bool chosen = !selectedOnly || (s->state & SLOT_SELECTED);
            // Items in dimension slots are left out of the joining, whatever their type.
            if (!(s->state & SLOT_DIMENSION) && IsCandidate(s->item) && chosen) {
                runs.back().push_back(s->item);
                ++total;
            }
        }
    }
    // Also keeps before from being 0 in the percentage at the end.
    if (total == 0 || before == 0)
        return 0.0;
    std::vector<tagPOLYLINEJOIN> joins;
    int done = 0;
    for (const std::vector<CDbItem*>& run : runs) {
        if (acrossDCodes) {
            JoinPolylineGroup(run, tolerance, total, done, progress, range, joins);
            continue;
        }
        // One group per D-code, in the order of each D-code's first item.
        std::vector<std::vector<CDbItem*>> groups;
        std::unordered_map<int, size_t> groupOf;
        for (CDbItem* item : run) {
            // groups.size() is the place a new D-code will get, so a group is appended only when
            // the code was added. D-codes 11, 10, 11 give the group of both 11 items first, then
            // that of 10. The order comes from the vector and not from the hash map, so it is
            // repeatable.
            const auto [at, added] = groupOf.try_emplace(item->GetDCodeValue(), groups.size());
            if (added)
                groups.emplace_back();
            groups[at->second].push_back(item);
        }
        for (const std::vector<CDbItem*>& g : groups)
            JoinPolylineGroup(g, tolerance, total, done, progress, range, joins);
    }
    if (joins.empty())
        return 0.0;
    // Past the joining nothing breaks off halfway: a layer is changed whole or not at all.
    const auto addPolyline = [&layer](tagPOLYLINEJOIN& join) {
        for (CDbItem* m : join.members)
            layer.DeleteItem(m, true, false, true);
        CDbPoly polyline(std::move(join.outline));
        polyline.SetDCode(join.dcode);
        polyline.SetRaster(false);
        polyline.SetPolarityFrom(join.polarity);
        // The polyline is stored with SLOT_INDEXED alone, so the selection of its members does not
        // pass to it.
        layer.AddItem(&polyline, SLOT_INDEXED, true, false);
    };
    if (!anyClear) {
        // One polarity: drawing order does not change the picture.
        for (tagPOLYLINEJOIN& join : joins)
            addPolyline(join);
    } else {
        // Each polyline takes its first item's place: from the first such place on, every item is
        // stored again in its order.
        std::unordered_map<int64_t, size_t> joinAt;
        int64_t start = INT64_MAX;
        for (size_t k = 0; k < joins.size(); ++k) {
            // An item belongs to one join at most, so no two joins share a first slot and emplace
            // drops none.
            joinAt.emplace(joins[k].firstSlot, k);
            start = std::min(start, joins[k].firstSlot);
        }
        // The slot count is read once, before the walk, so items stored past it meanwhile are not
        // visited again. With a clear flash in slot 0, draw A in 1, flash F in 2 and draw B in 3,
        // joining A and B starts at 1: the polyline is stored and A and B go, F is stored again
        // after it, and slot 3 is skipped as empty. The order ends as clear flash, polyline, F.
        for (int64_t i = start, c = layer.GetSlotCount(); i < c; ++i) {
            CItemSlot* s = layer.GetSlot(i);
            if (!s || !s->HasLiveItem())
                continue;  // members of a polyline already made are gone
            if (const auto at = joinAt.find(i); at != joinAt.end()) {
                addPolyline(joins[at->second]);
                continue;
            }
            CDbItem* item = s->item;
            std::unique_ptr<CDbItem> copy(item->Clone());
            // Selection, index and dimension state go along with the copy. It is stored before the
            // old item is deleted.
            layer.AddItem(copy.get(), s->state & (SLOT_INDEXED | SLOT_SELECTED | SLOT_DIMENSION), true, true);
            layer.DeleteItem(item, true, true, true);
        }
    }
    const int after = layer.CountItems(false, ITEM_LIST_END);
    // A layer that goes from 40 items to 25 gives 37.5. The new polylines count in after, so three
    // draws joined into one lower the count by two.
    return static_cast<double>(before - after) / before * 100.0;
}

namespace {
// Takes raster polygons as well, unlike IsCandidate.
std::vector<CDbPoly*> PolygonItems(const CLayer& layer)
{
    std::vector<CDbPoly*> out;
    for (int64_t i = 0, c = layer.GetSlotCount(); i < c; ++i) {
        CItemSlot* s = layer.GetSlot(i);
        if (s && s->HasLiveItem() && s->item->GetType() == ITEM_POLY)
            out.push_back(static_cast<CDbPoly*>(s->item));
    }
    return out;
}
}  // namespace

int CLayer::UnsegmentPolygonArcs(double a, double b, const LayerProgress& progress, int range)
{
    const std::vector<CDbPoly*> polys = PolygonItems(*this);
    int changed = 0, done = 0;
    for (CDbPoly* p : polys) {
        // Each polygon is changed in place and only those for which Unsegment reports a change are
        // counted; progress counts them all.
        if (p->Unsegment(a, b))
            ++changed;
        CheckAbort();
        ++done;
        if (progress)
            progress(ProgressPosition(0, range, static_cast<int>(polys.size()), done));
    }
    return changed;
}

int CLayer::FilletPolygonJoints(double a, double b, double c, const LayerProgress& progress, int range,
                                std::vector<PolyFilletFailure>* errors)
{
    const std::vector<CDbPoly*> polys = PolygonItems(*this);
    // Smooth takes the three values as one array, in the order of the parameters.
    const double values[3] = {a, b, c};
    std::vector<PolyFilletFailure> failures;
    int changed = 0, done = 0;
    for (CDbPoly* p : polys) {
        if (p->Smooth(values, failures))
            ++changed;
        CheckAbort();
        ++done;
        if (progress)
            progress(ProgressPosition(0, range, static_cast<int>(polys.size()), done));
    }
    // Failures are added behind whatever the caller's list already holds; with a null list they
    // are dropped.
    if (errors)
        errors->insert(errors->end(), failures.begin(), failures.end());
    return changed;
}

// ---------------------------------------------------------------------------------------
// board outline

CLayer* FindOutlineLayer(const CLayerTable* table)
{
    // A border layer named "PanelProfile", in any letter case, wins even when another border layer
    // comes before it. Without one the first border layer is taken, and null means that there is
    // none.
    if (!table)
        return nullptr;
    CLayer* first = nullptr;
    for (int i = 0; i < table->GetCount(); ++i) {
        CLayer* l = table->GetLayer(i);
        if (l->Type != LT_BORDER)
            continue;
        if (SameNoCase(l->LyrName, "PanelProfile"))
            return l;
        if (!first)
            first = l;
    }
    return first;
}

CPolygon* GetBoardOutline(const CLayerTable* table, bool flag)
{
    // The caller owns the polygon returned by any path below and must delete it; null means that
    // no outline could be made.
    CLayer* layer = FindOutlineLayer(table);
    if (!layer)
        return nullptr;
    std::vector<CDbItem*> items;
    for (int64_t i = 0, c = layer->GetSlotCount(); i < c; ++i) {
        CItemSlot* s = layer->GetSlot(i);
        if (!s || !s->HasLiveItem() || (s->item->GetFlags() & 0x40000))
            continue;
        const int t = s->item->GetType();
        if (t == ITEM_DRAW || t == ITEM_ARC || t == ITEM_POLY)
            items.push_back(s->item);
    }
    if (items.empty())
        return nullptr;
    if (items.size() == 1) {
        CDbItem* item = items.front();
        // A single straight draw encloses no area.
        if (item->GetType() == ITEM_DRAW)
            return nullptr;
        if (item->GetType() == ITEM_ARC) {
            const auto* arc = static_cast<const CDbArc*>(item);
            // A lone arc is a board outline only as a full circle, which is stored with its start
            // equal to its end.
            if (arc->GetStart() != arc->GetEnd())
                return nullptr;
            int radius = TruncDistance(arc->GetCentre(), arc->GetStart());
            // Without flag the circle reaches to the outer edge of the stroke: radius 1000 with an
            // aperture 100 wide gives 1050.
            if (!flag) {
                const CAperture* ap = static_cast<const CDbGerber*>(item)->GetItemAperture();
                if (ap)
                    radius += std::max(ap->GetWidth(), ap->GetHeight()) / 2;
            }
            const TPt<int> c = arc->GetCentre();
            auto* poly = new CPolygon();
            // The circle is written as two half arcs, from the right-hand point to the left-hand
            // one and back, so that each arc has two distinct ends. Radius 1050 around (0,0) gives
            // (1050,0), centre, (-1050,0), centre, (1050,0).
            poly->AddCrn(TPt<int>(c.x + radius, c.y));
            poly->AddCrn(c, true, false);
            poly->AddCrn(TPt<int>(c.x - radius, c.y));
            poly->AddCrn(c, true, false);
            poly->AddCrn(TPt<int>(c.x + radius, c.y));
            poly->SetFlagBits(POLY_CLOSED, true);
            return poly;
        }
    }
    // The polygon item with the largest box.
    CDbItem* best = nullptr;
    // Starting below zero lets a polygon with an empty box, area 0, still be chosen when there is
    // no larger one. On equal areas the earlier item stays.
    double bestArea = -1;
    for (CDbItem* item : items) {
        if (item->GetType() != ITEM_POLY)
            continue;
        const TRct<int> r = GetBasePoly(item)->GetPolyExtents();
        // The cast makes the product a double, as the area of a large board can exceed the range
        // of int.
        const double area = r.IsEmpty() ? 0 : static_cast<double>(r.x2 - r.x1) * (r.y2 - r.y1);
        if (area > bestArea) {
            bestArea = area;
            best = item;
        }
    }
    if (best) {
        const CAperture* ap = best->IsRasterPoly() ? nullptr : static_cast<const CDbGerber*>(best)->GetItemAperture();
        // A round or other non-rectangular aperture of width 0 adds nothing to the outline, so the
        // polygon's own corners can be copied as they are. Raster polygons have ap null here and
        // are covered by their own test below.
        const bool thin =
            ap && ap->GetShapeType() != ApShapeSquare && ap->GetShapeType() != ApShapeRectangle && ap->GetWidth() == 0;
        if ((best->IsRasterPoly() || flag || thin) && GetBasePoly(best)->GetOutline())
            return new CPolygon(*GetBasePoly(best)->GetOutline());
        // A stroked polygon with real width goes through OutlineFromItems by itself. If that gives
        // nothing, the code falls through to the attempt with all items.
        if (std::unique_ptr<CPolygon> p = ItemPolygons().OutlineFromItems({best}, false, 0))
            return p.release();
    }
    // Half the first item's width, and only with flag: a width of 100 gives 50, without flag it is
    // 0. items is not empty here, as that case returned above.
    const int grow = flag ? items.front()->GetWidth() / 2 : 0;
    return ItemPolygons().OutlineFromItems(items, flag, grow).release();
}
