/*
 * Finds the vertex of a draw or polygon outline nearest a point, describes it in a tagVERTEXPICK,
 * and later moves it to a new place. Picking only reads the items, while MoveVertexTo changes
 * clones and hands them to the layer's UpdateItem. The pick holds plain item pointers and a corner
 * index, so it must be used while those items live and the outline keeps its corners.
 */
#include "commands/add/MoveVertex.h"

#include <cmath>
#include <memory>

#include "appsvc/Env.h"
#include "commands/edit/EditRun.h"
#include "commands/edit/Undo.h"
#include "geom/PointOps.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/PolyItem.h"

bool PickDrawVertex(CDbItem& item, const TPt<int>& pick, tagVERTEXPICK& out)
{
    if (item.GetType() != ITEM_DRAW)
        return false;
    auto& draw = static_cast<CDbDraw&>(item);
    out = tagVERTEXPICK();
    out.item = &item;
    out.atEnd = PointDistanceTruncWide(draw.GetEnd(), pick) < PointDistanceTruncWide(draw.GetStart(), pick);
    out.vertex = out.atEnd ? draw.GetEnd() : draw.GetStart();
    out.anchors.push_back(out.atEnd ? draw.GetStart() : draw.GetEnd());
    // Ends must match exactly, with no tolerance, and the search stops at the first draw found. If
    // both ends of that draw lie on the vertex, its end is the one taken. An item without a layer
    // is still picked, alone.
    if (CLayer* layer = item.GetLayer())
        for (CDbItem* other : LiveItemsOf(*layer)) {
            if (other == &item || other->GetType() != ITEM_DRAW)
                continue;
            const auto& d = static_cast<const CDbDraw&>(*other);
            if (d.GetStart() == out.vertex || d.GetEnd() == out.vertex) {
                out.second = other;
                out.secondAtEnd = d.GetEnd() == out.vertex;
                out.anchors.push_back(out.secondAtEnd ? d.GetStart() : d.GetEnd());
                break;
            }
        }
    return true;
}

bool PickPolygonVertex(CDbItem& item, const TPt<int>& pick, tagVERTEXPICK& out)
{
    if (item.GetType() != ITEM_POLY)
        return false;
    const CPolygon* outline = static_cast<CDbPoly&>(item).GetOutline();
    if (!outline || outline->IsEmpty())
        return false;
    const int n = outline->GetCount();
    int k = -1;
    long long best = 0;
    for (int i = 0; i < n; ++i) {
        const CPolyCrn& c = outline->GetCrn(i);
        if (c.IsArc())
            continue;
        const long long d = PointDistanceTruncWide(c.Loc(), pick);
        if (k < 0 || d < best) {
            k = i;
            best = d;
        }
    }
    if (k < 0)
        return false;
    std::vector<int> neighbours;
    // A closed outline repeats its first corner as its last, so the corner before 0 is n - 2: with
    // five corners, corner 0 lies between 1 and 3.
    if (k > 0 && k < n - 1)
        neighbours = {k - 1, k + 1};
    else if (k == n - 1 && k > 0)
        neighbours = {k - 1};
    else if (k == 0) {
        if (n > 1)
            neighbours.push_back(1);
        if (outline->IsClosed() && n > 2)
            neighbours.push_back(n - 2);
    }
    // Cleared before the arc test, so a refusal leaves item null and MoveVertexTo rejects the
    // pick.
    out = tagVERTEXPICK();
    for (int i : neighbours) {
        if (outline->GetCrn(i).IsArc()) {
            out.arcEnd = true;
            return false;
        }
        out.anchors.push_back(outline->GetCrn(i).Loc());
    }
    out.item = &item;
    out.corner = k;
    out.vertex = outline->GetCrn(k).Loc();
    return true;
}

bool MoveVertexTo(const tagVERTEXPICK& pick, const TPt<int>& to)
{
    if (!pick.item)
        return false;
    CLayer* layer = pick.item->GetLayer();
    if (!layer)
        return false;
    CUndoFrameScope frame("Move Vertex");
    if (pick.item->GetType() == ITEM_DRAW) {
        const auto moveEnd = [&](CDbItem* item, bool atEnd) {
            std::unique_ptr<CDbItem> copy(item->Clone());
            auto& d = static_cast<CDbDraw&>(*copy);
            atEnd ? d.SetEnd(to) : d.SetStart(to);
            return layer->UpdateItem(item, copy.get(), true, false, false);
        };
        bool ok = moveEnd(pick.item, pick.atEnd);
        // The second move stands before && so that it runs even when the first one failed.
        if (pick.second)
            ok = moveEnd(pick.second, pick.secondAtEnd) && ok;
        GetDesignEnv().Modified = 1;
        return ok;
    }
    if (pick.item->GetType() != ITEM_POLY)
        return false;
    std::unique_ptr<CDbItem> copy(pick.item->Clone());
    CPolygon* outline = static_cast<CDbPoly&>(*copy).GetOutline();
    if (!outline || pick.corner < 0 || pick.corner >= outline->GetCount())
        return false;
    const int n = outline->GetCount();
    // Moving corner 0 alone would pull a closed outline apart where its last corner repeats the
    // first.
    const bool closingToo = pick.corner == 0 && outline->IsClosed() && n > 1;
    outline->GetCrn(pick.corner).SetLoc(to);
    if (closingToo)
        outline->GetCrn(n - 1).SetLoc(to);
    outline->ResetExtents();
    const bool ok = layer->UpdateItem(pick.item, copy.get(), true, false, false);
    GetDesignEnv().Modified = 1;
    return ok;
}
