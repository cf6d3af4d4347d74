#include "commands/edit/DeleteVertex.h"

#include <cmath>
#include <memory>

#include "commands/edit/EditRun.h"
#include "commands/edit/Undo.h"
#include "core/Log.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "model/DbItem.h"
#include "model/Dimensions.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "nc/millpath/MillPath.h"
#include "nc/millpath/MillRouts.h"

namespace {

void DropItemDimensions(CDbItem& item)
{
    if (item.GetFlags() & IF_DIMENSION_ANCHOR)
        Dimensions().DeleteItemDimensions(&item);
}

CBaseLine& LineOf(CDbItem& item) { return *GetBaseLine(&item); }

}  // namespace

CDbItem* FindJoiningDraw(CLayer& layer, CDbItem& draw, const TPt<int>& point, TPt<int>& vertex)
{
    if (draw.GetType() != ITEM_DRAW || !GetBaseLine(&draw))
        return nullptr;
    const CBaseLine& line = LineOf(draw);
    vertex =
        TruncDistance(point, line.GetStart()) < TruncDistance(point, line.GetEnd()) ? line.GetStart() : line.GetEnd();
    for (CDbItem* other : LiveItemsOf(layer)) {
        if (other == &draw || other->GetType() != ITEM_DRAW)
            continue;
        const CBaseLine& o = LineOf(*other);
        if (o.GetStart() == vertex || o.GetEnd() == vertex)
            return other;
    }
    return nullptr;
}

bool JoinDrawsAtVertex(CLayer& layer, CDbItem& draw, CDbItem& other, const TPt<int>& vertex)
{
    CUndoFrameScope frame("Delete Vertex");
    DropItemDimensions(draw);
    DropItemDimensions(other);
    const CBaseLine& picked = LineOf(draw);
    const TPt<int> kept = picked.GetStart() == vertex ? picked.GetEnd() : picked.GetStart();
    const CBaseLine& o = LineOf(other);
    const TPt<int> far = o.GetStart() == vertex ? o.GetEnd() : o.GetStart();
    if (!layer.DeleteItem(&other, true, false, false))
        return false;
    std::unique_ptr<CDbItem> joined(draw.Clone());
    // Kept end first, as the draw ran from its start.
    if (picked.GetStart() == vertex) {
        LineOf(*joined).SetStart(far);
        LineOf(*joined).SetEnd(kept);
    } else {
        LineOf(*joined).SetStart(kept);
        LineOf(*joined).SetEnd(far);
    }
    return layer.UpdateItem(&draw, joined.get(), true, false, false);
}

int NearestOutlineCorner(const CPolygon& outline, const TPt<int>& point)
{
    int best = -1;
    double bestD = 0.0;
    for (int i = 0; i < outline.GetCount(); ++i) {
        const CPolyCrn& c = outline.GetCrn(i);
        if (c.IsArc())
            continue;
        const double d = std::hypot(static_cast<double>(c.Loc().x) - point.x, static_cast<double>(c.Loc().y) - point.y);
        if (best < 0 || d < bestD) {
            best = i;
            bestD = d;
        }
    }
    return best;
}

std::unique_ptr<CPolygon> OutlineWithoutCorner(const CPolygon& outline, int corner)
{
    const int n = outline.GetCount();
    const bool closed = outline.IsClosed() && n > 1 && outline.GetCrn(0) == outline.GetCrn(n - 1);
    auto out = std::make_unique<CPolygon>(outline);
    while (out->GetCount())
        out->RemoveCrn(out->GetCount() - 1);
    // The closing corner repeats the first: deleting either deletes the first corner.
    const bool first = corner == 0 || (closed && corner == n - 1);
    for (int i = 0; i < n; ++i) {
        if (i == corner || (first && closed && (i == 0 || i == n - 1)))
            continue;
        // An arc centre right after the picked corner goes with it.
        if (outline.GetCrn(i).IsArc() && i > 0 && (i - 1 == corner || (first && i - 1 == 0)))
            continue;
        out->AddCrn(outline.GetCrn(i));
    }
    if (first && closed) {
        // Drop leading arc centres, then close at the new first corner.
        while (out->GetCount() && out->GetCrn(0).IsArc())
            out->RemoveCrn(0);
        while (out->GetCount() && out->GetCrn(out->GetCount() - 1).IsArc())
            out->RemoveCrn(out->GetCount() - 1);
        if (out->GetCount())
            out->AddCrn(CPolyCrn(out->GetCrn(0).Loc(), false, false));
    }
    if (corner == n - 1 && !closed && out->GetCount() && out->GetCrn(out->GetCount() - 1).IsArc())
        out->RemoveCrn(out->GetCount() - 1);
    out->SetFlagBits(POLY_CLOSED, false);
    out->ResetExtents();
    out->Close(false);
    return out;
}

bool DeleteOutlineCorner(CLayer& layer, CDbItem& item, int corner)
{
    auto* poly = dynamic_cast<CDbPoly*>(&item);
    if (!poly || !poly->GetOutline() || corner < 0) {
        LogAssume("Erase", __LINE__);
        return false;
    }
    std::unique_ptr<CDbItem> clone(item.Clone());
    static_cast<CDbPoly&>(*clone).SetOutline(OutlineWithoutCorner(*poly->GetOutline(), corner));
    CUndoFrameScope frame("Delete Vertex");
    DropItemDimensions(item);
    return layer.UpdateItem(&item, clone.get(), true, false, false);
}

int NearestOutlineEdge(const CPolygon& outline, const TPt<int>& point)
{
    TPt<int> nearest;
    return outline.FindNearestEdge(point, nearest);
}

std::vector<std::unique_ptr<CPolygon>> OutlinePiecesWithoutEdge(const CPolygon& outline, int edgeStart)
{
    std::vector<std::unique_ptr<CPolygon>> pieces;
    const int n = outline.GetCount();
    if (edgeStart < 0 || edgeStart >= n)
        return pieces;
    int edgeEnd = edgeStart + 1;
    if (edgeEnd < n && outline.GetCrn(edgeEnd).IsArc())
        ++edgeEnd;
    auto piece = [&](int from, int to) {
        auto p = std::make_unique<CPolygon>(outline);
        while (p->GetCount())
            p->RemoveCrn(p->GetCount() - 1);
        for (int i = from; i <= to && i < n; ++i)
            p->AddCrn(outline.GetCrn(i));
        return p;
    };
    std::unique_ptr<CPolygon> a = piece(0, edgeStart), b = piece(edgeEnd, n - 1);
    if (a->GetCount() < 2)
        a.reset();
    if (b->GetCount() < 2)
        b.reset();
    if (a && b && outline.IsClosed()) {
        for (int i = 1; i < a->GetCount(); ++i)
            b->AddCrn(a->GetCrn(i));
        a.reset();
    }
    for (std::unique_ptr<CPolygon>* p : {&a, &b}) {
        if (!*p)
            continue;
        (*p)->SetFlagBits(static_cast<uint8_t>(static_cast<int>(POLY_CLOSED) | static_cast<int>(POLY_RASTER)), false);
        (*p)->ResetExtents();
        (*p)->Close(false);
        pieces.push_back(std::move(*p));
    }
    return pieces;
}

bool DeleteOutlineEdge(CLayer& layer, CDbItem& item, int edgeStart)
{
    auto* poly = dynamic_cast<CDbPoly*>(&item);
    if (!poly || !poly->GetOutline() || edgeStart < 0) {
        LogAssume("Erase", __LINE__);
        return false;
    }
    std::vector<std::unique_ptr<CPolygon>> pieces = OutlinePiecesWithoutEdge(*poly->GetOutline(), edgeStart);
    CUndoFrameScope frame("Delete Segment");
    DropItemDimensions(item);
    if (pieces.empty())
        return layer.DeleteItem(&item, true, false, false);
    std::unique_ptr<CDbItem> second;
    if (pieces.size() > 1) {
        second.reset(item.Clone());
        static_cast<CDbPoly&>(*second).SetOutline(std::move(pieces[1]));
        static_cast<CDbPoly&>(*second).DeleteVoids();
    }
    std::unique_ptr<CDbItem> first(item.Clone());
    static_cast<CDbPoly&>(*first).SetOutline(std::move(pieces[0]));
    static_cast<CDbPoly&>(*first).DeleteVoids();
    if (!layer.UpdateItem(&item, first.get(), true, false, false))
        return false;
    return !second || layer.AddItem(second.get(), SLOT_INDEXED, true, false);
}

namespace {

template <class F>
bool ReplaceMillPath(CLayer& layer, CDbItem& item, const char* caption, F change)
{
    std::unique_ptr<CDbItem> clone(item.Clone());
    CMillPath* path = MillPathOf(clone.get());
    if (!path)
        return false;
    change(*path);
    CUndoFrameScope frame(caption);
    DropItemDimensions(item);
    if (!layer.DeleteItem(&item, true, false, false))
        return false;
    return path->GetVertexCount() == 0 || layer.AddItem(clone.get(), SLOT_INDEXED, true, false);
}

}  // namespace

bool DeleteMillPathVertex(CLayer& layer, CDbItem& item, const TPt<int>& point)
{
    const int toolSize = layer.GetNCToolSize(item.GetTool());
    return ReplaceMillPath(layer, item, "Delete Vertex", [&](CMillPath& p) { p.DeleteVertexAt(point, toolSize); });
}

bool DeleteMillPathSegment(CLayer& layer, CDbItem& item, const TPt<int>& point)
{
    return ReplaceMillPath(layer, item, "Delete Segment", [&](CMillPath& p) { p.DeleteSegmentAt(point); });
}
