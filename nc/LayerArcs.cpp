/*
 * Shortens the arcs of a layer's items, either by cutting long ones at their midpoint or by
 * replacing polygon arcs with straight chords. The two layer functions first collect the live
 * items, then change clones and hand these to the layer with UpdateItem inside one undo frame; the
 * counts they return cover just the changes that the layer accepted. Sweeps and limits are in
 * thousandths of a degree.
 */
#include "nc/LayerArcs.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "geom/PointOps.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "model/ArcItem.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "model/PolyItem.h"
#include "model/UndoRecorder.h"
#include "nc/millpath/MillPath.h"
#include "nc/millpath/MillRouts.h"

namespace {

// The live items present before the edit starts: the halves it adds are not walked again.
std::vector<CDbItem*> LayerArcsLiveItems(CLayer& layer)
{
    std::vector<CDbItem*> items;
    for (std::int64_t i = 0, n = layer.GetSlotCount(); i < n; ++i) {
        CItemSlot* slot = layer.GetSlot(i);
        if (slot && slot->HasLiveItem())
            items.push_back(slot->item);
    }
    return items;
}

int LayerArcsSplitPoly(CDbPoly& poly, int maxSweep)
{
    int split = 0;
    auto one = [&](CPolygon* p) {
        if (!p)
            return;
        const int before = p->GetCount();
        if (p->SplitArcs(maxSweep))
            split += (p->GetCount() - before) / 2;  // each split adds a middle point and a centre
    };
    one(poly.GetOutline());
    if (CBasePoly::VoidList* voids = poly.GetVoids())
        for (auto& v : *voids)
            one(v.get());
    return split;
}

int LayerArcsSplitMillPath(CMillPath& path, int maxSweep)
{
    int split = 0;
    for (int i = 0; i < path.GetVertexCount(); ++i) {
        CMPVtx* v = path.GetVertex(i);
        if (!v || !v->IsArc())
            continue;
        const CMPVtx* w = path.GetNextSegmentEnd(v);
        // A vertex with no following segment end has no arc to measure.
        if (!w)
            continue;
        const TPt<int> s = v->pt, c = v->GetCentre(), e = w->pt;
        const bool cw = v->IsClockwise();
        if (ArcSweepAngle(s, c, e, cw) <= maxSweep)
            continue;
        // The growth is measured because the loop must skip what the insertion added. If an arc at
        // index 4 gains one vertex, i moves to 5 and the loop goes on at 6, the vertex that stood
        // at 5 before.
        const int count = path.GetVertexCount();
        if (path.InsertVertex(i, ArcMidPoint(s, c, e, cw), 0)) {
            ++split;
            i += path.GetVertexCount() - count;  // past the new half: it is not split again
        }
    }
    return split;
}

}  // namespace

int SplitLayerArcs(CLayer& layer, int maxSweep)
{
    // Leaving here also avoids opening an undo frame for an empty layer.
    if (layer.IsEmpty(true))
        return 0;
    int split = 0;
    UndoRecorder().BeginUndoFrame();
    for (CDbItem* item : LayerArcsLiveItems(layer)) {
        switch (item->GetType()) {
        case ITEM_ARC: {
            auto* arc = static_cast<CDbArc*>(item);
            const TPt<int> s = arc->GetStart(), c = arc->GetCentre(), e = arc->GetEnd();
            const bool cw = arc->IsClockwise();
            // A sweep equal to the limit stays whole. A longer arc is halved once per call: 90000
            // with a limit of 30000 becomes two arcs of 45000, and a further call would halve
            // those again.
            if (ArcSweepAngle(s, c, e, cw) <= maxSweep)
                break;
            const TPt<int> mid = ArcMidPoint(s, c, e, cw);
            std::unique_ptr<CDbItem> first(arc->Clone());
            std::unique_ptr<CDbItem> second(arc->Clone());
            // The halves share the midpoint. The first one replaces the original item, while the
            // second is stored as a new item.
            static_cast<CDbArc*>(first.get())->SetEnd(mid);
            static_cast<CDbArc*>(second.get())->SetStart(mid);
            // The second half first: when it cannot be stored the arc stays whole.
            if (layer.AddItem(second.get(), SLOT_INDEXED, true, true) && layer.UpdateItem(item, first.get(), true, false, true))
                ++split;
            break;
        }
        case ITEM_POLY: {
            std::unique_ptr<CDbItem> copy(item->Clone());
            const int n = LayerArcsSplitPoly(*static_cast<CDbPoly*>(copy.get()), maxSweep);
            if (n > 0 && layer.UpdateItem(item, copy.get(), true, false, true))
                split += n;
            break;
        }
        case ITEM_MILL_PATH: {
            std::unique_ptr<CDbItem> copy(item->Clone());
            // The path belongs to the clone, so splitting it leaves the layer's item alone until
            // UpdateItem.
            CMillPath* path = MillPathOf(copy.get());
            const int n = path ? LayerArcsSplitMillPath(*path, maxSweep) : 0;
            if (n > 0 && layer.UpdateItem(item, copy.get(), true, false, true))
                split += n;
            break;
        }
        default:
            break;
        }
    }
    UndoRecorder().EndUndoFrame("Split Arcs");
    return split;
}

int ChordPolygonArcs(CPolygon& polygon, int maxSweep)
{
    // The limit is a divisor below, so zero or a negative value must not get through.
    if (maxSweep < 1)
        maxSweep = 1;
    const CPolygon::Corners& in = polygon.GetCrns();
    CPolygon::Corners out;
    out.reserve(in.size());
    int replaced = 0;
    for (std::size_t i = 0; i < in.size(); ++i) {
        const CPolyCrn& k = in[i];
        // An arc corner at either end of the list lacks a neighbour to start from or end at, so it
        // is kept as a plain point. Ordinary corners take the same path.
        if (!k.IsArc() || i == 0 || i + 1 >= in.size()) {
            out.push_back(CPolyCrn(k.Loc(), false, false));
            continue;
        }
        // An arc corner holds the centre between its start (the corner before) and its end.
        const TPt<int> s = in[i - 1].Loc(), c = k.Loc(), e = in[i + 1].Loc();
        const int sweep = ArcSweepAngle(s, c, e, k.IsCW());
        // Rounding up keeps each chord within the limit: a sweep of 90000 with a limit of 40000
        // gives 3 steps of 30000. The sum is widened so that a huge limit cannot overflow it.
        const int steps = std::max(1, static_cast<int>((static_cast<std::int64_t>(sweep) + maxSweep - 1) / maxSweep));
        const double r = std::hypot(double(s.x) - c.x, double(s.y) - c.y);
        const double a0 = std::atan2(double(s.y) - c.y, double(s.x) - c.x);
        // The signed angle of one step in radians: clockwise arcs run towards smaller angles.
        const double step = (k.IsCW() ? -1.0 : 1.0) * (sweep / 1000.0) / steps * (M_PI / 180.0);
        // Just the inner points are added, 2 for 3 steps, as the start and end are corners of
        // their own. The arc's centre corner is not copied, which turns the arc into chords.
        for (int j = 1; j < steps; ++j) {
            const double a = a0 + step * j;
            out.push_back(CPolyCrn(TPt<int>(static_cast<int>(std::lround(c.x + r * std::cos(a))),
                                            static_cast<int>(std::lround(c.y + r * std::sin(a)))),
                                   false, false));
        }
        ++replaced;
    }
    if (replaced == 0)
        return 0;
    // The corners go into a new polygon, so the owner, layer number and flags have to be carried
    // over by hand; the extents are reset because chords can reach less far than the arc did.
    const uint8_t flags = polygon.GetFlags();
    CPolygon rebuilt(polygon.GetOwner());
    for (const CPolyCrn& c : out)
        rebuilt.AddCrn(c);
    rebuilt.SetLayerNumber(polygon.GetLayerNumber());
    rebuilt.SetFlags(flags);
    polygon = rebuilt;
    polygon.ResetExtents();
    return replaced;
}

int RemoveLayerPolygonArcs(CLayer& layer, int maxSweep)
{
    int replaced = 0;
    UndoRecorder().BeginUndoFrame();
    for (CDbItem* item : LayerArcsLiveItems(layer)) {
        if (item->GetType() != ITEM_POLY)
            continue;
        std::unique_ptr<CDbItem> copy(item->Clone());
        auto* poly = static_cast<CDbPoly*>(copy.get());
        // The outline may be absent, and the voids are then still treated.
        int n = poly->GetOutline() ? ChordPolygonArcs(*poly->GetOutline(), maxSweep) : 0;
        if (CBasePoly::VoidList* voids = poly->GetVoids())
            for (auto& v : *voids)
                n += ChordPolygonArcs(*v, maxSweep);
        // Polygons without arcs give 0 and are not updated, so they stay untouched in the layer.
        if (n > 0 && layer.UpdateItem(item, copy.get(), true, false, true))
            replaced += n;
    }
    UndoRecorder().EndUndoFrame("Remove Arcs");
    return replaced;
}
