/*
 * Removes a vertex or a segment from draws, polygon outlines and mill paths, and builds the edges
 * that preview such a removal. The finders pick the corner, edge or joining draw nearest a point;
 * the deleting functions then work out the new shape, open an undo frame, drop the dimensions
 * anchored to the item and hand the change to the layer. CEdgePreview works apart from this: it
 * collects temporary draws and arcs that it owns, and for mill paths a hidden D-code that it
 * deletes at the end.
 */
#include "commands/edit/DeleteVertex.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "commands/edit/EditRun.h"
#include "commands/edit/Undo.h"
#include "core/Log.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "model/ArcItem.h"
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
    // The nearer end wins and a tie goes to the end point; the caller gets this vertex even when
    // no other draw is found.
    vertex =
        TruncDistance(point, line.GetStart()) < TruncDistance(point, line.GetEnd()) ? line.GetStart() : line.GetEnd();
    for (CDbItem* other : LiveItemsOf(layer)) {
        if (other == &draw || other->GetType() != ITEM_DRAW)
            continue;
        const CBaseLine& o = LineOf(*other);
        // The match is exact, so a draw ending one unit away does not join. Where several draws
        // meet, the first live one is taken.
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
    // Both outer ends are copied before the other draw is deleted. Draws (0,0)-(10,0) and
    // (10,0)-(10,5) meeting at (10,0) give kept (0,0) and far (10,5), joined as (0,0)-(10,5).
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
        // Strictly nearer, so a closed outline gives corner 0 rather than the closing corner at
        // the same place.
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
        // For a closed A B C D A, deleting corner 0 or 4 leaves B C D, closed again below as B C D
        // B; deleting corner 2 leaves A B D A.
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
        // When the last edge was an arc, its centre has lost its end corner and would be left
        // dangling.
        while (out->GetCount() && out->GetCrn(out->GetCount() - 1).IsArc())
            out->RemoveCrn(out->GetCount() - 1);
        if (out->GetCount())
            out->AddCrn(CPolyCrn(out->GetCrn(0).Loc(), false, false));
    }
    // An open outline that loses its last corner also loses the centre of the arc that led there.
    if (corner == n - 1 && !closed && out->GetCount() && out->GetCrn(out->GetCount() - 1).IsArc())
        out->RemoveCrn(out->GetCount() - 1);
    // The copy still carries the flag and extents of the old corners, so both are reset before
    // Close runs on the new ones.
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
    // The edge ends at the next corner, or one further when an arc centre lies between: from 0
    // with a centre at 1 it ends at 2.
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
    // A single corner makes no edge; this is what remains on one side when the first or last edge
    // is deleted.
    if (a->GetCount() < 2)
        a.reset();
    if (b->GetCount() < 2)
        b.reset();
    // A closed outline opens into one piece. Without edge B-C, A B C D A gives A B and C D A; the
    // first is appended from its second corner, as A already ends the other: C D A B.
    if (a && b && outline.IsClosed()) {
        for (int i = 1; i < a->GetCount(); ++i)
            b->AddCrn(a->GetCrn(i));
        a.reset();
    }
    for (std::unique_ptr<CPolygon>* p : {&a, &b}) {
        // The pieces are open lines, so the closed and the raster flag both go. Two pieces remain
        // only when an inner edge of an open outline is deleted.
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
        // The second piece is cloned while the item still has its old state, and added after the
        // first has taken the item's place. Voids are dropped from both, as an open line encloses
        // no area.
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
    // The change is made on a clone, and the path pointer is valid only as long as that clone
    // lives. An item without a mill path is refused before an undo frame is opened.
    std::unique_ptr<CDbItem> clone(item.Clone());
    CMillPath* path = MillPathOf(clone.get());
    if (!path)
        return false;
    change(*path);
    CUndoFrameScope frame(caption);
    DropItemDimensions(item);
    if (!layer.DeleteItem(&item, true, false, false))
        return false;
    // A path emptied by the change is only deleted, which counts as success.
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

// ---- the question's preview ------------------------------------------------------------------

CEdgePreview::~CEdgePreview()
{
    // The plain pointers go before the edges they point to, and the edges before the hidden D-code
    // they may be drawn with.
    m_items.clear();
    m_edges.clear();
    if (m_list && m_hidden >= 0)
        m_list->DeleteHidden(m_hidden);
}

void CEdgePreview::AddEdge(const CDbItem& owner, int dcode, const TPt<int>& s, const TPt<int>* centre, bool cw,
                           const TPt<int>& e)
{
    std::unique_ptr<CDbItem> edge;
    if (centre) {
        auto arc = std::make_unique<CDbArc>(s, *centre, e, cw, dcode);
        arc->FixRadius();
        edge = std::move(arc);
    } else {
        edge = std::make_unique<CDbDraw>(s, e, dcode);
    }
    edge->SetOwner(owner.GetOwner());
    edge->SetLayerNumber(owner.GetLayerNumber());
    // m_items lists the same objects that m_edges owns, so both must grow and empty together.
    m_items.push_back(edge.get());
    m_edges.push_back(std::move(edge));
}

void CEdgePreview::AddOutlineEdgeFrom(const CDbItem& poly, const CPolygon& outline, int from, int dcode)
{
    const int n = outline.GetCount();
    if (from < 0 || from + 1 >= n || outline.GetCrn(from).IsArc())
        return;
    const CPolyCrn& next = outline.GetCrn(from + 1);
    if (next.IsArc()) {
        // An arc takes three corners: start, centre and end. Its direction is read from the centre
        // corner, and without an end corner nothing is added.
        if (from + 2 < n)
            AddEdge(poly, dcode, outline.GetCrn(from).Loc(), &next.Loc(), next.IsCW(), outline.GetCrn(from + 2).Loc());
        return;
    }
    AddEdge(poly, dcode, outline.GetCrn(from).Loc(), nullptr, false, next.Loc());
}

namespace {

int OutlineDcode(const CDbPoly& poly)
{
    if (!poly.IsRaster())
        return poly.GetDCodeValue();
    // A filled polygon's edges are drawn with the hidden zero-size D-code.
    if (CApertureList* list = poly.GetApertureList())
        list->InitDCodeZero();
    return 0;
}

// The corner the edge into corner i starts from; -1 for none.
int EdgeStartBefore(const CPolygon& outline, int i)
{
    if (i <= 0)
        return -1;
    // With a start at 0 and an arc centre at 1, the edge into corner 2 starts at 0; without the
    // centre it starts at 1.
    return i >= 2 && outline.GetCrn(i - 1).IsArc() ? i - 2 : i - 1;
}

}  // namespace

void CEdgePreview::AddOutlineCorner(const CDbItem& item, int corner)
{
    const auto* poly = dynamic_cast<const CDbPoly*>(&item);
    const CPolygon* outline = poly ? poly->GetOutline() : nullptr;
    if (!outline || corner < 0 || corner >= outline->GetCount())
        return;
    const int n = outline->GetCount();
    const int dcode = OutlineDcode(*poly);
    const bool closed = outline->IsClosed() && n > 1 && outline->GetCrn(0).Loc() == outline->GetCrn(n - 1).Loc();
    // The closing corner is the first corner: the edge into it is the last edge.
    const int into = corner == 0 && closed ? EdgeStartBefore(*outline, n - 1) : EdgeStartBefore(*outline, corner);
    // For a closed A B C D A, corner 0 or 4 gives the edges starting at 3 and 0. At an open end
    // one of the two does not exist, and AddOutlineEdgeFrom skips it.
    const int out = corner == n - 1 && closed ? 0 : corner;
    AddOutlineEdgeFrom(item, *outline, into, dcode);
    AddOutlineEdgeFrom(item, *outline, out, dcode);
}

void CEdgePreview::AddOutlineEdge(const CDbItem& item, int edgeStart)
{
    const auto* poly = dynamic_cast<const CDbPoly*>(&item);
    if (poly && poly->GetOutline())
        AddOutlineEdgeFrom(item, *poly->GetOutline(), edgeStart, OutlineDcode(*poly));
}

int CEdgePreview::ToolDcode(CLayer& layer, const CDbItem& millPath)
{
    // One hidden round serves the whole preview, sized by the first mill path's tool, so a preview
    // should show paths of one tool.
    if (m_hidden >= 0)
        return m_hidden;
    m_list = layer.GetApertureList();
    if (!m_list)
        return -1;
    const int width = std::max(layer.GetNCToolSize(millPath.GetTool()), 1);
    m_hidden = m_list->AddHiddenShape(ApShapeRound, width, width, 0, -1, false);
    return m_hidden;
}

void CEdgePreview::AddMillPathVertex(CLayer& layer, const CDbItem& item, const TPt<int>& point)
{
    const CMillPath* path = MillPathOf(&item);
    int at = -1;
    CMPVtx* v = path ? path->NearestVertex(point, at) : nullptr;
    if (!v || v->IsTab())
        return;
    const int dcode = ToolDcode(layer, item);
    if (dcode < 0)
        return;
    auto segment = [&](const CMPVtx* from, const CMPVtx* to) {
        if (!from || !to || from == to)
            return;
        // Arc data sits on the vertex the segment starts from; the local copy of the centre lives
        // through the call that takes its address.
        const TPt<int> centre = from->GetCentre();
        AddEdge(item, dcode, from->pt, from->IsArc() ? &centre : nullptr, from->IsClockwise(), to->pt);
    };
    // No segment is sought into a plunge or out of an end, so a vertex at either end of the path
    // shows a single edge.
    if (!v->IsPlunge())
        segment(path->GetPrevSegmentStart(v), v);
    if (!v->IsEnd())
        segment(v, path->GetNextSegmentEnd(v));
}

void CEdgePreview::AddMillPathSegment(CLayer& layer, const CDbItem& item, const TPt<int>& point)
{
    const CMillPath* path = MillPathOf(&item);
    CMPVtx *from = nullptr, *to = nullptr;
    if (path)
        path->NearestSegment(point, from, to);
    if (!from || !to)
        return;
    const int dcode = ToolDcode(layer, item);
    if (dcode < 0)
        return;
    const TPt<int> centre = from->GetCentre();
    AddEdge(item, dcode, from->pt, from->IsArc() ? &centre : nullptr, from->IsClockwise(), to->pt);
}
