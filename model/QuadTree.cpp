/*
 * Indexes items by their end points, so that the item nearest a given point can be looked up
 * through the tree. ItemKeyPoints turns an item into at most two points, and InsertEndpoints
 * stores each as a zero-size rectangle in a tree whose bounds were set beforehand. Lookup and
 * removal work the points out again from the item's present geometry, so its entries have to be
 * removed before it is moved or reshaped. The tree owns its entries but not the items they point
 * to.
 */
#include "model/QuadTree.h"

#include <cmath>

#include "model/Browse.h"
#include "model/DbItem.h"
#include "model/DesignExtents.h"
#include "model/DesignLayers.h"
#include "model/PolyItem.h"

namespace {

bool IsClosedPoly(const CDbItem* item)
{
    const CBasePoly* bp = GetBasePoly(item);
    return bp && bp->GetOutline() && bp->GetOutline()->IsClosed();
}

// Insert refuses a rectangle that touches the tree's edge, so bounds are grown before Init: with
// extents 0 to 100 and d = 5 the tree spans -5 to 105, and a point at 100 fits.
TRct<int> GrownRect(const TRct<int>& r, int d) { return TRct<int>(r.x1 - d, r.y1 - d, r.x2 + d, r.y2 + d); }

TRct<int> PointRect(const TPt<int>& p) { return TRct<int>(p.x, p.y, p.x, p.y); }

}  // namespace

std::vector<TPt<int>> ItemKeyPoints(const CDbItem* item)
{
    if (!item)
        return {};
    switch (item->GetType()) {
    case ITEM_DRAW:
    case ITEM_ARC:
    case ITEM_SLOT:
    case ITEM_MILL_PATH: {
        TLine<int> s = item->GetSegment();
        return {s.p1, s.p2};
    }
    case ITEM_POLY: {
        if (IsClosedPoly(item))
            return {item->GetLocation()};
        const CBasePoly* bp = GetBasePoly(item);
        return {bp->GetFirstPoint(), bp->GetLastPoint()};
    }
    case ITEM_FLASH:
    case ITEM_TEXT:
    case ITEM_DRILL:
    case ITEM_DRILLED_CIRCLE:
    case ITEM_DRILLED_TEXT:
    case ITEM_MILL_CIRCLE:
        return {item->GetLocation()};
    default:
        return {};
    }
}

void BuildForLayer(CItemQuadTree& tree, CLayer* layer)
{
    tree.Init(GrownRect(DesignLayers().GetLayerExtents(layer, false), 5));
}

void BuildForRect(CItemQuadTree& tree, const TRct<int>& r) { tree.Init(GrownRect(r, 5)); }

bool InsertEndpoints(CItemQuadTree& tree, CDbItem* item)
{
    std::vector<TPt<int>> keys = ItemKeyPoints(item);
    if (keys.empty())
        return false;
    if (!tree.Insert(item, PointRect(keys[0])))
        return false;
    // All or nothing: when the second end falls outside the tree, the first is taken out again, so
    // the item is not left indexed by one end.
    if (keys.size() > 1 && !tree.Insert(item, PointRect(keys[1]))) {
        RemoveEndpoints(tree, item);
        return false;
    }
    return true;
}

int BuildFromList(CItemQuadTree& tree, const std::vector<CDbItem*>& items, const TRct<int>& bounds, bool skipClosed)
{
    tree.Init(GrownRect(bounds, 5));
    int n = 0;
    for (CDbItem* item : items) {
        if (skipClosed && item->GetType() == ITEM_POLY && IsClosedPoly(item))
            continue;
        if (InsertEndpoints(tree, item))
            ++n;
    }
    return n;
}

int BuildFromItems(CItemQuadTree& tree, const std::vector<CDbItem*>& items, bool skipClosed)
{
    // Returns before Init, so with an empty list the tree keeps its former bounds and entries.
    if (items.empty())
        return 0;
    TRct<int> bounds = TRct<int>::Empty();
    for (CDbItem* item : items)
        UnionExtents(bounds, item->GetExtents());
    return BuildFromList(tree, items, bounds, skipClosed);
}

int AddLayerItems(CItemQuadTree& tree, CLayer* layer, const int* kindFilter, bool skipClosed)
{
    CDbBrowse browse(layer, false);
    int n = 0;
    for (CDbItem* item; browse.GetNext(item);) {
        int t = item->GetType();
        // The range test comes first because t indexes kindFilter; a null filter lets nothing in.
        if (t < 0 || t >= kKindArraySize || !kindFilter || !kindFilter[t])
            continue;
        if (skipClosed && t == ITEM_POLY && IsClosedPoly(item))
            continue;
        if (InsertEndpoints(tree, item))
            ++n;
    }
    return n;
}

void RemoveAtPoint(CItemQuadTree& tree, CDbItem* item, const TPt<int>& p)
{
    CItemQuadTree::ObjList found;
    // The search reaches 2 units each way: an entry at (100, 50) is found from (102, 49) but not
    // from (103, 50).
    tree.Query(TRct<int>(p.x - 2, p.y - 2, p.x + 2, p.y + 2), found, false);
    for (auto* obj : found)
        if (obj->value == item && tree.Remove(obj))
            delete obj;
}

void RemoveEndpoints(CItemQuadTree& tree, CDbItem* item)
{
    if (!item)
        return;
    int t = item->GetType();
    if (t < 1 || t > 16 || (t >= 8 && t <= 12))
        return;
    for (const TPt<int>& k : ItemKeyPoints(item))
        RemoveAtPoint(tree, item, k);
}

CDbItem* FindNearest(const CItemQuadTree& tree, const TPt<int>& p, int d)
{
    CItemQuadTree::ObjList found;
    tree.Query(TRct<int>(p.x - d, p.y - d, p.x + d, p.y + d), found, false);
    // Distances are cut to whole units and must be below d + 1. With d = 10 an offset of (10, 4)
    // is 10.77, cut to 10, and passes; (8, 8) lies in the searched square but gives 11 and fails.
    // On a tie the first one found stays.
    long long best = static_cast<long long>(d) + 1;
    CDbItem* bestItem = nullptr;
    for (auto* obj : found) {
        for (const TPt<int>& k : ItemKeyPoints(obj->value)) {
            if (k == p)
                return obj->value;
            double dx = std::fabs(static_cast<double>(k.x) - p.x);
            double dy = std::fabs(static_cast<double>(k.y) - p.y);
            long long dist = static_cast<long long>(std::sqrt(dx * dx + dy * dy));
            if (dist < best) {
                best = dist;
                bestItem = obj->value;
            }
        }
    }
    return bestItem;
}

CDbItem* FindNearestAndRemove(CItemQuadTree& tree, const TPt<int>& p, int distance, bool remove)
{
    CDbItem* item = FindNearest(tree, p, distance);
    if (item && remove)
        RemoveEndpoints(tree, item);
    return item;
}

CDbItem* TakeFirst(CItemQuadTree& tree, bool remove)
{
    auto* obj = tree.First();
    if (!obj)
        return nullptr;
    // Read before the removal, which can delete obj.
    CDbItem* item = obj->value;
    if (remove)
        RemoveEndpoints(tree, item);
    return item;
}
