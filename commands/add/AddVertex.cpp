/*
 * Finds the straight segment of an item nearest a picked point and puts a new vertex into it. The
 * finders only read the item and hand back the segment's ends, and for an outline also the corner
 * index that the insertion takes. The inserters build the new geometry on copies first and open
 * the undo frame afterwards. A draw or a mill path is then replaced by deleting it and adding the
 * copies, while a polygon is updated in its place.
 */
#include "commands/add/AddVertex.h"

#include <limits>
#include <memory>

#include "commands/edit/Undo.h"
#include "core/Log.h"
#include "geom/PointOps.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "model/PolyItem.h"
#include "nc/millpath/MillPath.h"
#include "nc/millpath/MillRouts.h"

void GetDrawSegment(const CDbDraw& draw, TPt<int>& start, TPt<int>& end)
{
    start = draw.GetStart();
    end = draw.GetEnd();
}

bool FindNearestPolyEdge(const CDbPoly& poly, const TPt<int>& point, int& cornerIndex, TPt<int>& start, TPt<int>& end)
{
    const CPolygon* outline = poly.GetOutline();
    if (!outline)
        return false;
    double best = std::numeric_limits<double>::max();
    bool found = false;
    for (const tagPOLYEDGE& e : outline->GetEdges()) {
        if (e.arc)
            continue;
        TPt<int> nearest;
        const double d = PointToSegmentDistance(point, e.start, e.end, nearest);
        if (d < best) {
            best = d;
            found = true;
            // The new corner goes in before this index: an edge that starts at corner 2 gives 3,
            // which puts the corner between the edge's two ends.
            cornerIndex = e.startIndex + 1;
            start = e.start;
            end = e.end;
        }
    }
    return found;
}

bool SplitDraw(CLayer& layer, CDbDraw& draw, const TPt<int>& point)
{
    std::unique_ptr<CDbItem> first(draw.Clone());
    std::unique_ptr<CDbItem> second(draw.Clone());
    auto* a = dynamic_cast<CDbDraw*>(first.get());
    auto* b = dynamic_cast<CDbDraw*>(second.get());
    if (!a || !b)
        return false;
    a->SetEnd(point);
    b->SetStart(point);
    // Both halves exist before the frame opens, so a failed clone leaves the layer and the undo
    // record as they were.
    CUndoFrameScope frame("Add Vertex");
    if (!layer.DeleteItem(&draw, true, false, false))
        return false;
    return layer.AddItem(a, SLOT_INDEXED, true, false) && layer.AddItem(b, SLOT_INDEXED, true, false);
}

bool InsertPolyCorner(CLayer& layer, CDbPoly& poly, int cornerIndex, const TPt<int>& point)
{
    const CPolygon* old = poly.GetOutline();
    if (!old || cornerIndex < 0 || cornerIndex >= old->GetCount()) {
        LogAssume("AddItem.cpp", cornerIndex);
        return false;
    }
    auto outline = std::make_unique<CPolygon>(*old);
    outline->InsertCrn(cornerIndex, CPolyCrn(point, false, false));
    // The closed state and the positive bit are set again from the old outline, so neither depends
    // on what the copy and the insertion leave.
    outline->Close(old->IsClosed());
    outline->SetFlagBits(POLY_POSITIVE, old->IsPositive());
    CDbPoly copy(poly);
    copy.SetOutline(std::move(outline));
    CUndoFrameScope frame("Add Vertex");
    return layer.UpdateItem(&poly, &copy, true, false, false);
}

bool FindNearestMillPathSegment(const CDbMillPath& path, const TPt<int>& point, TPt<int>& start, TPt<int>& end)
{
    const CMillPath* rout = MillPathOf(&path);
    if (!rout)
        return false;
    CMPVtx* from = nullptr;
    CMPVtx* to = nullptr;
    rout->NearestSegment(point, from, to);
    if (!from || !to)
        return false;
    start = from->pt;
    end = to->pt;
    return true;
}

bool InsertMillPathVertex(CLayer& layer, CDbMillPath& path, const TPt<int>& pick, const TPt<int>& point)
{
    std::unique_ptr<CDbItem> clone(path.Clone());
    auto* copy = dynamic_cast<CDbMillPath*>(clone.get());
    CMillPath* rout = copy ? MillPathOf(copy) : nullptr;
    if (!rout)
        return false;
    CMPVtx* from = nullptr;
    CMPVtx* to = nullptr;
    // The segment is looked up in the clone's own rout, because the vertex handed to
    // InsertVertexAfter must belong to the rout that is changed. The pick chooses the segment; the
    // point is where the vertex goes.
    rout->NearestSegment(pick, from, to);
    // The rout takes no vertex on a segment's end or within a tenth of a mil of one.
    if (!from || !rout->InsertVertexAfter(*from, point, path.GetWidth()))
        return false;
    copy->DiscardOffsetPath(true);
    path.DiscardOffsetPath();
    CUndoFrameScope frame("Add Vertex");
    if (!layer.DeleteItem(&path, true, false, false))
        return false;
    return layer.AddItem(copy, SLOT_INDEXED, true, false);
}
