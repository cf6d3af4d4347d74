// The solder-bridge checks: copper pieces close together inside one solder-mask opening.
#include <algorithm>
#include <memory>
#include <vector>

#include "analysis/AnalysisCheck.h"
#include "analysis/AnalysisSetup.h"
#include "analysis/ErrorClasses.h"
#include "analysis/dff/DffRun.h"
#include "analysis/dff/ItemCells.h"
#include "apertures/ApertureList.h"
#include "fab/ItemGap.h"
#include "fab/LayerPolys.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/Browse.h"
#include "model/GerberItems.h"

namespace {

// Looks for pieces of copper exposed in the same solder-mask opening that are close enough for
// solder to join them. RunSolderBridgeCheck picks the mask layer, and CheckSolderBridges cuts the
// copper polygons with the mask openings, hands the pieces to CExposedPieces and measures those of
// each opening against one another. A piece whose nearest later neighbour is within the maximum
// distance gives an error in the setup's current pass, which names the items that NearestInCells
// finds at both ends.
constexpr int kBridgeDepth = 6;
constexpr int kNearSquare = 100;

using BridgePolys = std::unique_ptr<CZandroPolyList>;

TRct<int> BoxOf(const CZandroPoly& p)
{
    const CZandroRect b = p.BBox();
    return TRct<int>(b.MinX(), b.MinY(), b.MaxX(), b.MaxY());
}

// A box at the origin counts as a box here.
void JoinBox(TRct<int>& r, const TRct<int>& o)
{
    r = TRct<int>(std::min(r.x1, o.x1), std::min(r.y1, o.y1), std::max(r.x2, o.x2), std::max(r.y2, o.y2));
}

bool Inside(const TRct<int>& inner, const TRct<int>& outer)
{
    return inner.x1 >= outer.x1 && inner.y1 >= outer.y1 && inner.x2 <= outer.x2 && inner.y2 <= outer.y2;
}

// Gives the first layer of the type in table order, or -1 if there is none or no layer table.
int LayerNumberOfType(int type)
{
    CLayerTable* table = GetLayerTable();
    for (int n = 0; table && n < table->GetCount(); ++n)
        if (const CLayer* l = table->GetLayer(n); l && l->Type == type)
            return n;
    return -1;
}

// The exposed copper pieces sorted by their boxes' left edges, each taken once.
class CExposedPieces {
public:
    explicit CExposedPieces(CZandroPolyList& pieces)
    {
        // Pop empties the caller's list, and each piece is owned here from then on.
        while (CZandroPoly* p = pieces.Pop())
            m_pieces.push_back({BoxOf(*p), std::unique_ptr<CZandroPoly>(p)});
        std::sort(m_pieces.begin(), m_pieces.end(), [](const Piece& a, const Piece& b) { return a.box.x1 < b.box.x1; });
    }
    // Moves the pieces whose boxes lie wholly inside the box into the list (emptied first).
    void CollectInBox(const TRct<int>& box, std::vector<std::unique_ptr<CZandroPoly>>& out)
    {
        out.clear();
        auto it = std::lower_bound(m_pieces.begin(), m_pieces.end(), box.x1,
                                   [](const Piece& p, int x) { return p.box.x1 < x; });
        // A piece that starts left of the box cannot lie inside it, and once a left edge passes
        // box.x2 no later piece can. Taken entries stay behind with a null poly, so the order that
        // lower_bound needs is kept and a piece goes to the first opening that asks.
        for (; it != m_pieces.end() && it->box.x1 <= box.x2; ++it)
            if (it->poly && Inside(it->box, box))
                out.push_back(std::move(it->poly));
    }

private:
    struct Piece {
        TRct<int> box;
        std::unique_ptr<CZandroPoly> poly;
    };
    std::vector<Piece> m_pieces;
};

}  // namespace

namespace {

const std::vector<int>& NearKinds()
{
    static const std::vector<int> kinds = {ITEM_FLASH, ITEM_DRAW, ITEM_ARC, ITEM_POLY, ITEM_TEXT, -1};
    return kinds;
}

// The nearest of the items the grid gives for the 100-unit square about the point, measured
// edge to edge from a zero-size flash there; the first wins a tie.
CDbItem* NearestInCells(CLayer& layer, CDffItemCells& cells, const TPt<int>& point, const CDbItem* excluded)
{
    std::vector<CDbItem*> near;
    cells.Query(TRct<int>(point.x - kNearSquare, point.y - kNearSquare, point.x + kNearSquare, point.y + kNearSquare),
                near);
    if (near.empty())
        return nullptr;
    int dcode = 0;
    if (CApertureList* apertures = layer.GetApertureList())
        dcode = apertures->InitDCodeZero();
    CDbFlash probe(point, dcode);
    CDbItem* best = nullptr;
    double bestDistance = 0;
    for (CDbItem* item : near) {
        if (item == excluded)
            continue;
        CItemGap gap;
        gap.first = &probe;
        gap.second = item;
        gap.Measure();
        if (!best || gap.distance < bestDistance) {
            best = item;
            bestDistance = gap.distance;
        }
    }
    return best;
}

}  // namespace

CDbItem* FindNearestItem(CLayer& layer, const TPt<int>& point, const CDbItem* excluded)
{
    // Builds a grid for this one call; CheckSolderBridges keeps its grids and calls NearestInCells
    // directly for many points.
    CDffItemCells cells(layer, NearKinds(), false);
    return NearestInCells(layer, cells, point, excluded);
}

// Each return gives true, also when a layer, the pass or the openings are missing: having nothing
// to check is not a failure.
bool CheckSolderBridges(CAnalysisSetup& setup, int maskLayer, int copperLayer, int maxDistance, int tolerance)
{
    CAnalysisPass* pass = setup.GetCurrentPass();
    CLayerTable* table = GetLayerTable();
    CLayer* copper = table ? table->GetLayer(copperLayer) : nullptr;
    CLayer* mask = table ? table->GetLayer(maskLayer) : nullptr;
    if (!pass || !copper || !mask)
        return true;
    TRct<int> window;
    bool useWindow = false;
    BridgePolys openings = GetLayerPolys(setup, maskLayer, window, useWindow, 0);
    // An opening with a web of mask inside it already has its dam.
    {
        auto kept = std::make_unique<CZandroPolyList>();
        while (CZandroPoly* p = openings->Pop()) {
            if (p->HasVoids())
                delete p;
            else
                kept->Add(p);
        }
        openings = std::move(kept);
    }
    if (openings->IsEmpty())
        return true;
    if (tolerance != 0) {
        BridgePolys grown(openings->Size(-tolerance, kBridgeDepth));
        // A null result becomes an empty list, so that the intersection below still gets a list
        // and finds no exposed copper.
        openings = grown ? std::move(grown) : std::make_unique<CZandroPolyList>();
    }
    BridgePolys copperPolys = GetLayerPolys(setup, copperLayer, window, useWindow, 0);
    // Copper is cut at the opening's edge, so only the part of a trace that lies in the opening
    // takes part in the distances.
    BridgePolys exposedList(copperPolys->Intersection(openings.get(), kBridgeDepth));
    if (!exposedList || exposedList->IsEmpty())
        return true;
    CExposedPieces exposed(*exposedList);
    std::vector<std::unique_ptr<CZandroPoly>> work;
    // The items nearest to a bridge's ends, through grids made at the first bridge.
    std::unique_ptr<CDffItemCells> copperCells, maskCells;
    auto limitReached = [&] { return setup.CountErrors() >= setup.maxErrors; };
    while (std::unique_ptr<CZandroPoly> opening{openings->Pop()}) {
        CheckAbort();
        if (limitReached())
            break;
        exposed.CollectInBox(BoxOf(*opening), work);
        // Each piece is compared with those after it and reports only its nearest. With a maximum
        // of 50 and distances A-B 30, A-C 45 and B-C 40, the errors are A-B and B-C. The i + 1
        // form also copes with an empty work list, where size() - 1 would wrap.
        for (size_t i = 0; i + 1 < work.size() && !limitReached(); ++i) {
            const CZandroPoly& x = *work[i];
            int best = -1;
            CZandroPt p1, p2;
            for (size_t j = i + 1; j < work.size(); ++j) {
                CZandroPt a, b;
                const int d = x.Dist(*work[j], a, b);
                if (best < 0 || d < best) {
                    best = d;
                    p1 = a;
                    p2 = b;
                }
            }
            // A distance equal to the maximum is reported too.
            if (best < 0 || best > maxDistance)
                continue;
            const TPt<int> at1(p1.x, p1.y), at2(p2.x, p2.y);
            if (!copperCells)
                copperCells = std::make_unique<CDffItemCells>(*copper, NearKinds(), false);
            if (!maskCells)
                maskCells = std::make_unique<CDffItemCells>(*mask, NearKinds(), false);
            CDbItem* p = NearestInCells(*copper, *copperCells, at1, nullptr);
            TRct<int> extents = p ? p->GetExtents() : TRct<int>(at1.x, at1.y, at1.x, at1.y);
            // p is excluded so that the error names two different items; if no other item is
            // found, q is null and the point itself stands in for its extents.
            CDbItem* q = NearestInCells(*copper, *copperCells, at2, p);
            JoinBox(extents, q ? q->GetExtents() : TRct<int>(at2.x, at2.y, at2.x, at2.y));
            CDbItem* r = NearestInCells(*mask, *maskCells, at1, nullptr);
            if (r)
                JoinBox(extents, r->GetExtents());
            pass->Errors().Append(
                new CDFFSldrBrdgError(copperLayer, extents, p, q, maxDistance, tolerance, best, maskLayer, r));
        }
    }
    return true;
}

bool RunSolderBridgeCheck(CAnalysisSetup& setup, CAnalysisCheck& check, int layerNumber)
{
    auto* bridge = dynamic_cast<CSolderBridgeCheck*>(&check);
    if (!bridge)
        return false;
    // Type 83 looks at the top mask and other types at the bottom one.
    const int mask = LayerNumberOfType(check.checkType == 83 ? LT_MASK_TOP : LT_MASK_BOT);
    // Without a mask layer of its side there is no opening to look in.
    if (mask < 0)
        return true;
    return GuardedDffStep(
        [&] { return CheckSolderBridges(setup, mask, layerNumber, bridge->size, bridge->tolerance); },
        "Unknown exception failure during solder bridge check.", false);
}
