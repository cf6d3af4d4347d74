#include "io/gerber/RegionMerge.h"

#include <algorithm>
#include <climits>
#include <functional>

#include "model/ItemStore.h"
#include "fab/PolyItemConvert.h"
#include "layers/Layer.h"
#include "libs/polygon/ZandroPEdgeList.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/PolyItem.h"
#include "geom/Polygon.h"

namespace {

// Depth of the graph in which regions are merged (the reader's own, for a pair).
constexpr int kPairMergeDepth = 3;
// The graph of a whole run is deeper: it holds every piece at once.
constexpr int kRunMergeDepth = 6;
// Pieces this close may join in the library's graph (its node tolerance is 10).
constexpr int kTouchMargin = 20;

// A list that owns copies of the pieces.
std::unique_ptr<CZandroPolyList> CopiesOf(const std::vector<const CZandroPoly*>& pieces)
{
    auto list = std::make_unique<CZandroPolyList>();
    for (const CZandroPoly* p : pieces)
        list->Add(p->Copy(CZandroPt(0, 0)));
    return list;
}

int MergedCount(const std::vector<const CZandroPoly*>& pieces)
{
    std::unique_ptr<CZandroPolyList> list = CopiesOf(pieces);
    std::unique_ptr<CZandroPolyList> merged(list->Merge(kPairMergeDepth));
    return merged ? merged->NumPolys() : 0;
}

// The extents the piece has as a polygon item: what the layer's polygon would measure.
TRct<int> PieceExtents(const CZandroPoly* piece)
{
    std::unique_ptr<CDbPoly> item = PolyToPolyItem(piece);
    return item ? item->GetExtents() : TRct<int>::Empty();
}

size_t EdgeCount(const CZandroPoly* p)
{
    size_t n = p->GetOutline() ? static_cast<size_t>(p->GetOutline()->NumEdges()) : 0;
    for (auto* v = p->GetFirstVoid(); v; v = p->GetNextVoid(v))
        n += static_cast<size_t>(p->GetVoid(v)->NumEdges());
    return n;
}

void Grow(TRct<int>& into, const TRct<int>& by)
{
    if (by.IsEmpty())
        return;
    if (into.IsEmpty()) {
        into = by;
        return;
    }
    into = TRct<int>(std::min(into.x1, by.x1), std::min(into.y1, by.y1), std::max(into.x2, by.x2),
                     std::max(into.y2, by.y2));
}

CZandroRect Widened(const CZandroRect& r)
{
    CZandroRect w;
    w.SetExpanded(r, kTouchMargin);
    return w;
}

}  // namespace

bool ReplacePolygonShape(CLayer* layer, CDbPoly* item, CDbPoly& shape)
{
    CDbPoly joined(*item);
    joined.DeleteAll();
    joined.SetOutline(shape.DetachOutline());
    if (CBasePoly::VoidList* voids = shape.GetVoids())
        for (auto& v : *voids) {
            v->SetFlagBits(POLY_VOID, true);
            joined.AddVoid(std::move(v));
        }
    return layer->UpdateItem(item, &joined, false, false, true);
}

CRegionMergeRun::CRegionMergeRun() = default;

CRegionMergeRun::~CRegionMergeRun() { Drop(); }

void CRegionMergeRun::Drop()
{
    for (CZandroPoly* p : m_pieces)
        delete p;
    m_pieces.clear();
    m_edges.clear();
    m_index.reset();
    m_layer = nullptr;
    m_item = nullptr;
    m_extents = TRct<int>::Empty();
    m_ownPieces = 0;
}

void CRegionMergeRun::AddPiece(CZandroPoly* piece)
{
    m_index->Insert(Widened(piece->BBox()), m_pieces.size());
    m_pieces.push_back(piece);
    m_edges.push_back(EdgeCount(piece));
    Grow(m_extents, PieceExtents(piece));
}

void CRegionMergeRun::Start(CLayer* layer, CDbPoly* last, std::unique_ptr<CZandroPolyList> region)
{
    Drop();
    m_layer = layer;
    m_item = last;
    m_extents = last->GetExtents();
    m_index = std::make_unique<TZandroBoxTree<size_t>>(CZandroRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX));
    while (CZandroPoly* p = region->Pop()) {
        m_index->Insert(Widened(p->BBox()), m_pieces.size());
        m_pieces.push_back(p);
        m_edges.push_back(EdgeCount(p));
    }
    m_ownPieces = m_pieces.size();
}

bool CRegionMergeRun::Touches(const CZandroPoly& piece) const
{
    std::vector<size_t> near;
    m_index->Visit(Widened(piece.BBox()), [&](const CZandroRect&, size_t i) { near.push_back(i); });
    // The smallest pieces first (a merge costs with the edges it holds), then the latest: a
    // file's regions mostly follow one another.
    std::sort(near.begin(), near.end(),
              [&](size_t a, size_t b) { return m_edges[a] != m_edges[b] ? m_edges[a] < m_edges[b] : a > b; });
    for (size_t i : near)
        if (MergedCount({m_pieces[i], &piece}) == 1)
            return true;
    return false;
}

bool CRegionMergeRun::TryJoin(CZandroPolyList& region)
{
    for (auto* n = region.GetFirst(); n; n = region.GetNext(n))
        if (!Touches(*n->Obj()))
            return false;
    while (CZandroPoly* p = region.Pop())
        AddPiece(p);
    return true;
}

bool CRegionMergeRun::Flush()
{
    if (!Active())
        return true;
    CLayer* layer = m_layer;
    CDbPoly* last = m_item;
    if (m_pieces.size() <= m_ownPieces) {
        // Nothing joined: the polygon stays as it was added.
        Drop();
        return true;
    }
    const uint32_t polarity = last->IsClear() ? static_cast<uint32_t>(IF_CLEAR) : 0u;
    const auto addAlone = [&](const CZandroPoly* piece) {
        std::unique_ptr<CDbPoly> shape = PolyToPolyItem(piece);
        if (!shape)
            return true;
        shape->SetDCode(last->GetDCode());
        shape->SetOwner(last->GetOwner());
        shape->SetPolarityFrom(polarity);
        return layer->AddItem(shape.get(), SLOT_INDEXED, false, false);
    };
    std::vector<CZandroPoly*> joinedPieces(m_pieces.begin() + static_cast<std::ptrdiff_t>(m_ownPieces), m_pieces.end());
    auto all = std::make_unique<CZandroPolyList>();
    for (CZandroPoly* p : m_pieces)
        all->Add(p);
    m_pieces.clear();
    m_edges.clear();
    Drop();
    std::unique_ptr<CZandroPolyList> merged;
    try {
        merged.reset(all->Merge(kRunMergeDepth));
    } catch (...) {
        // The regions that joined are kept as they came before the failure goes on.
        for (const CZandroPoly* p : joinedPieces)
            addAlone(p);
        throw;
    }
    if (!merged || merged->IsEmpty())
        return true;
    bool ok = true;
    bool first = true;
    for (auto* n = merged->GetFirst(); n && ok; n = merged->GetNext(n)) {
        std::unique_ptr<CDbPoly> shape = PolyToPolyItem(n->Obj());
        if (!shape)
            continue;
        if (first) {
            first = false;
            ok = ReplacePolygonShape(layer, last, *shape);
        } else {
            // The pieces were joined one by one, so this is not expected; kept rather than lost.
            ok = addAlone(n->Obj());
        }
    }
    return ok;
}
