/*
 * Puts polygon-library results on layers as filled items, outlines, fill draws or dot flashes, and
 * turns polygon lists into apertures. Shapes are first built as items or points, then the layer's
 * storage is made if it has none, and the counts returned cover only what the layer accepted. The
 * line fill builds edge trees for one polygon at a time, cuts them with horizontal lines and joins
 * the crossings in pairs as draws. Those trees belong to the polygon list, so they are removed
 * after each polygon and on failure.
 */
#include "fab/PolyListLayers.h"

#include <algorithm>
#include <climits>

#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "fab/ItemConversions.h"
#include "fab/PolyItemConvert.h"
#include "fab/PolyListItems.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "libs/polygon/ZandroEdgeTree.h"
#include "libs/polygon/ZandroGeom.h"
#include "libs/polygon/ZandroNodeTree.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/PolyItem.h"
#include "geom/Polygon.h"

namespace {

// The working trees of one polygon's fill reach this far beyond its box (with the width and
// pitch), and the scan trees this far beyond the edge tree's box.
constexpr int kFillTreeMargin = 25;
constexpr int kScanMargin = 200;
// Fill lines run from this far left of the polygon to this far right of it.
constexpr int kLineOverrun = 100;

using PointList = TZandroList<CZandroPt*>;

// The points are bare pointers owned by whoever holds the list. It is empty afterwards and can be
// filled again.
void FreePoints(PointList& list)
{
    while (CZandroPt* p = list.PopObj())
        delete p;
}

bool EnsureStorage(CLayer& layer) { return layer.HasStorage() || layer.Init(false); }

std::unique_ptr<CDbPoly> ContourItem(const CZandroPEdgeList* contour, bool filled, int dcode)
{
    std::unique_ptr<CPolygon> polygon = ContourToPolygon(contour);
    if (!polygon)
        return nullptr;
    polygon->SetFlagBits(POLY_RASTER, filled);
    // With the void flag cleared, the contour of a void becomes a shape in its own right.
    polygon->SetFlagBits(POLY_VOID, false);
    auto item = std::make_unique<CDbPoly>(std::move(polygon));
    item->SetDCode(dcode);
    return item;
}

bool AddContourItem(const CZandroPEdgeList* contour, CLayer& layer, bool filled, int dcode)
{
    std::unique_ptr<CDbPoly> item = ContourItem(contour, filled, dcode);
    // The order of the tests matters: an empty contour stops here before any storage is made for
    // the layer.
    return item && EnsureStorage(layer) && layer.AddItem(item.get(), 2, true, false);
}

int ClampToInt(long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN + 1, INT_MAX - 1)); }

// Draws between the points taken two at a time; a single last point is dropped.
int AddDrawsFromPointPairs(PointList& points, CLayer& layer, int dcode)
{
    int added = 0;
    while (CZandroPt* a = points.PopObj()) {
        // With an odd number of points the last pop gives null, so no draw is made, and deleting
        // the null pointer below does nothing.
        CZandroPt* b = points.PopObj();
        if (b && layer.AddDraw(TPt<int>(a->x, a->y), TPt<int>(b->x, b->y), dcode, 0, 0, 0, true))
            ++added;
        delete a;
        delete b;
    }
    return added;
}

// The crossings of the horizontal line at y with the polygon's edges, gaps narrower than the
// width closed.
void Crossings(CZandroEdgeTree& tree, CZandroNodeTree& scanNodes, CZandroEdgeTree& scanTree, const CZandroRect& box,
               long long y, int width, PointList& out)
{
    // The line starts and ends outside the polygon's box, so crossings come in pairs of entry and
    // exit. The sums are made in 64 bits and then clamped, since a box near the integer limits
    // would overflow.
    tree.GenFillLinePtList(scanNodes, scanTree, ClampToInt(box.minX - static_cast<long long>(kLineOverrun)),
                           ClampToInt(box.maxX + static_cast<long long>(kLineOverrun)), ClampToInt(y), &out);
    DeleteSmallOffPairs(&out, width);
}

// Fills one polygon from its edge tree. The simple way cuts the polygon at the height of each
// line. The other way cuts it half a pitch below and above the line and draws wherever either cut
// is inside, so sloping edges are covered further out.
int FillOnePoly(CZandroEdgeTree& tree, const CZandroRect& box, CLayer& layer, int dcode, int width, int pitch,
                bool simple)
{
    CZandroRect scanBox = tree.GetBox();
    scanBox.Expand(kScanMargin);
    CZandroNodeTree scanNodes(1, scanBox, nullptr, nullptr);
    CZandroEdgeTree scanTree(1, scanBox, nullptr, &scanNodes);
    // The two scan trees refer to each other, so the node tree is made first and told of the edge
    // tree afterwards.
    scanNodes.AddEdgeTreePtr(&scanTree);
    int added = 0;
    PointList line, below, above;
    try {
        if (simple) {
            // The first and last stretch are left out: for a box from 0 to 100 and a pitch of 30,
            // lines run at 30 and 60, as 90 is not below 85.
            for (long long y = static_cast<long long>(box.minY) + pitch; y < box.maxY - pitch / 2.0; y += pitch) {
                Crossings(tree, scanNodes, scanTree, box, y, width, line);
                added += AddDrawsFromPointPairs(line, layer, dcode);
            }
        } else {
            // For the same box and pitch, lines run at 0, 30, 60 and 90, with cuts at -15, 15, 45,
            // 75 and 105. This first cut lies below the box whenever the pitch is 2 or more.
            Crossings(tree, scanNodes, scanTree, box, box.minY - static_cast<long long>(pitch / 2), width, below);
            for (long long y = box.minY; y < box.maxY + pitch / 2.0; y += pitch) {
                Crossings(tree, scanNodes, scanTree, box, y + pitch / 2, width, above);
                MergeCrossingLists(above, below, ClampToInt(y), line);
                added += AddDrawsFromPointPairs(line, layer, dcode);
                FreePoints(below);
                // The upper cut of this line is the lower cut of the next, so each level is
                // computed once. The old lower points must be freed before this.
                below += above;
            }
        }
    } catch (...) {
        FreePoints(line);
        FreePoints(below);
        FreePoints(above);
        throw;
    }
    FreePoints(below);
    FreePoints(above);
    return added;
}

}  // namespace

void PolyListToItemsIfAny(std::vector<std::unique_ptr<CDbItem>>& out, const CZandroPolyList* list)
{
    if (list)
        PolyListToItems(out, list);
}

std::unique_ptr<CPolygon> ZandroPolyToPolygon(const CZandroPoly* polygon)
{
    return polygon ? ContourToPolygon(polygon->GetOutline()) : nullptr;
}

int AddPolyListToLayer(const CZandroPolyList& list, CLayer& layer, uint32_t flags, bool undo)
{
    std::vector<std::unique_ptr<CDbItem>> items;
    PolyListToItems(items, &list);
    // Nothing to add leaves a layer without storage as it is.
    if (items.empty() || !EnsureStorage(layer))
        return 0;
    int added = 0;
    for (auto& item : items) {
        item->SetFlags(item->GetFlags() | flags);
        if (layer.AddItem(item.get(), 2, undo, false))
            ++added;
    }
    return added;
}

int AddPolyListToLayerIfAny(const CZandroPolyList* list, CLayer* layer, uint32_t flags, bool undo)
{
    return list && layer ? AddPolyListToLayer(*list, *layer, flags, undo) : 0;
}

int AddPolyListToLayerNumber(const CZandroPolyList* list, CLayerTable& table, int index)
{
    CLayer* layer = index >= 0 && index < table.GetCount() ? table.GetLayer(index) : nullptr;
    return AddPolyListToLayerIfAny(list, layer, 0, false);
}

bool AddPolyToLayer(const CZandroPoly* polygon, CLayer& layer)
{
    std::unique_ptr<CDbPoly> item = PolyToPolyItem(polygon);
    if (!item || !EnsureStorage(layer))
        return false;
    // PolyToPolyItem gives a dark item, so the polarity of a negative polygon has to be set here.
    // PolyListToItems does this itself.
    if (polygon->IsNeg())
        item->SetPolarityFrom(IF_CLEAR);
    return layer.AddItem(item.get(), 2, false, false);
}

bool ContourToLayer(const CZandroPEdgeList* contour, CLayer& layer) { return AddContourItem(contour, layer, true, -1); }

bool ContourToLayerWithDcode(const CZandroPEdgeList* contour, CLayer& layer, int dcode)
{
    return AddContourItem(contour, layer, false, dcode);
}

int PolyOutlinesToLayer(const CZandroPoly* polygon, CLayer& layer, int dcode)
{
    if (!polygon)
        return 0;
    int added = ContourToLayerWithDcode(polygon->GetOutline(), layer, dcode) ? 1 : 0;
    for (auto* v = polygon->GetFirstVoid(); v; v = polygon->GetNextVoid(v))
        if (ContourToLayerWithDcode(polygon->GetVoid(v), layer, dcode))
            ++added;
    return added;
}

int PolyListOutlinesToLayer(const CZandroPolyList* list, CLayer& layer, int dcode)
{
    int added = 0;
    for (auto* n = list ? list->GetFirst() : nullptr; n; n = list->GetNext(n))
        added += PolyOutlinesToLayer(n->Obj(), layer, dcode);
    return added;
}

std::unique_ptr<CAperture> PolyListToAperture(const CZandroPolyList* list, const std::string& name,
                                              const TPt<int>& point)
{
    if (!list || list->IsEmpty())
        return nullptr;
    // A recognised standard shape is preferred, and then neither the name nor the point is used.
    if (std::unique_ptr<CAperture> standard = RecogniseAperture(*list, 1.0))
        return standard;
    return std::unique_ptr<CAperture>(PolyListToCustomAp(list, GetDesignApertureList(), name, point));
}

double FillPolyListWithDrawsIfAny(CZandroPolyList* list, int dcode, int spacing, double angle, double current,
                                  bool perpendicular, std::vector<std::unique_ptr<CDbItem>>& out)
{
    if (!list)
        return current;
    return FillPolyListWithDraws(list, dcode, spacing, angle, current, perpendicular, out);
}

// Joins two cuts into the stretches that lie inside at least one of them. Both lists must be
// sorted by rising x. They are only read; the new points are appended to out and belong to the
// caller.
void MergeCrossingLists(const PointList& a, const PointList& b, int y, PointList& out)
{
    std::vector<int> xa, xb;
    for (auto* n = a.GetStart(); n; n = a.GetNext(n))
        xa.push_back(n->Obj()->x);
    for (auto* n = b.GetStart(); n; n = b.GetNext(n))
        xb.push_back(n->Obj()->x);
    std::vector<int> emitted;
    auto emit = [&](int x) {
        // A point on the previous one takes it away: a piece of no width.
        if (!emitted.empty() && emitted.back() == x)
            emitted.pop_back();
        else
            emitted.push_back(x);
    };
    // A cut beyond the top or bottom of the polygon has no crossings; the other cut's pieces then
    // stand alone.
    if (xa.empty() || xb.empty()) {
        for (int x : xa.empty() ? xb : xa)
            emit(x);
    } else {
        // Both walks start outside, left of every crossing.
        bool inA = false, inB = false;
        size_t i = 0, j = 0;
        while (i < xa.size() || j < xb.size()) {
            // Ends are tested before either value is read. With a at 10 and 50 and b at 30 and 80,
            // only 10 and 80 change the joint state and are kept. With b at 50 and 90, both
            // crossings at 50 are emitted and cancel out, leaving one piece from 10 to 90.
            const bool takeA = j >= xb.size() || (i < xa.size() && xa[i] <= xb[j]);
            const int x = takeA ? xa[i++] : xb[j++];
            const bool before = inA || inB;
            if (takeA)
                inA = !inA;
            else
                inB = !inB;
            if ((inA || inB) != before)
                emit(x);
        }
    }
    for (int x : emitted)
        out.Add(new CZandroPt(x, y));
}

int FillPolysWithLines(CZandroPolyList& list, CLayer& layer, int width, int pitch, bool simple)
{
    // A pitch of 0 would keep the line loops from ever advancing.
    if (width <= 0 || pitch <= 0)
        return 0;
    CLayerTable* table = layer.GetOwner();
    CApertureList* apertures = table ? table->GetApertureList() : nullptr;
    // Without an owning table or its aperture list there is no D-code to draw with, and nothing is
    // filled.
    const int dcode = apertures ? apertures->FindOrAddRound(width, true) : -1;
    if (dcode < 0 || !EnsureStorage(layer))
        return 0;
    list.DeleteTrees();
    int added = 0;
    try {
        for (auto* n = list.GetFirst(); n; n = list.GetNext(n)) {
            CZandroPoly* p = n->Obj();
            if (!p || p->IsDegenerate())
                continue;
            const CZandroRect box = p->BBox();
            CZandroRect area = box;
            // The sum is made in 64 bits and capped, so a huge width or pitch cannot overflow it.
            // A width of 100 and a pitch of 80 give a margin of 205.
            area.Expand(static_cast<int>(std::min<long long>(1LL * width + pitch + kFillTreeMargin, INT_MAX / 4)));
            list.AllocateTrees(4, area);
            p->AddEdgesNoFracture(list.GetEdgeTree());
            list.GetEdgeTree()->ClearMark();
            // Each polygon is filled by itself, so where two polygons overlap both sets of draws
            // are added.
            added += FillOnePoly(*list.GetEdgeTree(), box, layer, dcode, width, pitch, simple);
            list.DeleteTrees();
        }
    } catch (...) {
        // The trees go before the exception is passed on; draws already on the layer stay there.
        list.DeleteTrees();
        throw;
    }
    return added;
}

int AddDotFlashesToLayer(const TPt<int>& start, int endX, CLayer& layer, int dcode, int yOrigin, int yPitch,
                         int xOriginEven, int xOriginOdd, int xPitch)
{
    std::vector<TPt<int>> points;
    AddStaggeredGridPoints(start, endX, yOrigin, yPitch, xOriginEven, xOriginOdd, xPitch, points);
    // The points are worked out first, so an edge that meets no grid point makes no storage.
    if (points.empty() || !EnsureStorage(layer))
        return 0;
    int added = 0;
    for (const TPt<int>& p : points)
        if (layer.AddFlash(p, dcode, 0, 0, 0, true))
            ++added;
    return added;
}
