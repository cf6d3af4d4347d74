/*
 * Finds drill layers, drill hits and opposite pads by asking a quadtree over a layer's items
 * instead of walking the layer. Both searches get their index from HoleIndexOf, which keeps it in
 * the shared run while a CThroughHoleRun lives and otherwise builds one for that call. The tree
 * only narrows the choice: an exact test on the returned candidates decides. Candidates stay in
 * layer order, which is what settles ties.
 */
#include "assembly/parts/ThroughHoleSearch.h"

#include <algorithm>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "assembly/parts/FlashIndex.h"
#include "assembly/parts/PadSearch.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/QuadTree.h"

namespace {

// One kind of a layer's items (drill hits and slots, or flashes) by their extents, in layer order.
class CHoleItemIndex {
public:
    CHoleItemIndex(CLayer& layer, bool drills)
    {
        TRct<int> bounds = TRct<int>::Empty();
        layer.ResetBrowser(false);
        for (CDbItem* item = layer.BrowseNext(); item; item = layer.BrowseNext()) {
            const int type = item->GetType();
            if (drills ? (type != ITEM_DRILL && type != ITEM_SLOT) : type != ITEM_FLASH)
                continue;
            const TRct<int> ext = item->GetExtents();
            m_items.push_back(item);
            // The number is taken before the insertion, so it equals the position of the item just
            // added to m_items.
            m_candidates.push_back({ext.GetCenter(), ext, static_cast<int>(m_candidates.size())});
            // Not TRct::Union: it takes an all-zero box, an item at the origin, for none.
            bounds = m_items.size() == 1 ? ext
                                         : TRct<int>(std::min(bounds.x1, ext.x1), std::min(bounds.y1, ext.y1),
                                                     std::max(bounds.x2, ext.x2), std::max(bounds.y2, ext.y2));
        }
        if (m_items.empty())
            return;
        // The tree needs a box of some size around what it holds.
        bounds.Inflate(1000);
        m_tree.Init(bounds);
        for (const PadCandidate& c : m_candidates)
            m_tree.Insert(c.item, c.extents);
    }

    bool Empty() const { return m_items.empty(); }

    // Those whose extents may meet the box (the tree's test, a unit wider), in layer order.
    std::vector<PadCandidate> Near(const TRct<int>& box) const
    {
        std::vector<PadCandidate> out;
        // The tree was never given bounds when the layer had no matching items, so it must not be
        // queried.
        if (m_items.empty())
            return out;
        TRct<int> window = box;
        window.Inflate(1);
        for (int i : QueryIndexOrder(m_tree, window))
            out.push_back(m_candidates[static_cast<size_t>(i)]);
        return out;
    }
    CDbItem* Item(int i) const { return m_items[static_cast<size_t>(i)]; }

private:
    // Borrowed from the layer, so an index is valid only as long as these items exist and keep
    // their extents.
    std::vector<CDbItem*> m_items;
    std::vector<PadCandidate> m_candidates;  // item: the index into m_items
    TQuadTree<int> m_tree;
};

struct tagHOLERUN {
    // Keyed by layer and kind, since one layer can have both a drill index and a flash index.
    std::map<std::pair<const CLayer*, bool>, std::unique_ptr<CHoleItemIndex>> indexes;
};
tagHOLERUN* g_holeRun = nullptr;
int g_holeDepth = 0;

// The run's index of the layer; without a run, the one given, built now.
const CHoleItemIndex& HoleIndexOf(CLayer& layer, bool drills, std::unique_ptr<CHoleItemIndex>& own)
{
    // The caller's pointer owns this index and must outlive the returned reference.
    if (!g_holeRun) {
        own = std::make_unique<CHoleItemIndex>(layer, drills);
        return *own;
    }
    std::unique_ptr<CHoleItemIndex>& index = g_holeRun->indexes[{&layer, drills}];
    if (!index)
        index = std::make_unique<CHoleItemIndex>(layer, drills);
    return *index;
}

}  // namespace

CThroughHoleRun::CThroughHoleRun()
{
    // Only the outermost run creates the store, and only the end of the outermost one deletes it.
    if (g_holeDepth++ == 0)
        g_holeRun = new tagHOLERUN();
}

CThroughHoleRun::~CThroughHoleRun()
{
    if (--g_holeDepth == 0) {
        delete g_holeRun;
        g_holeRun = nullptr;
    }
}

CLayer* DrillLayerForBox(CLayerTable& design, const TRct<int>& box)
{
    CLayer* best = nullptr;
    // Starting below zero lets a layer with drill items win even when none meets the box. Counts
    // of 0, 3 and 3 pick the second layer; 0 and 0, or an empty box, pick the first.
    int bestCount = -1;
    for (int i = 0; i < design.GetCount(); ++i) {
        CLayer* layer = design.GetLayer(i);
        if (!layer || layer->Type != LT_NC || !layer->HasStorage())
            continue;
        std::unique_ptr<CHoleItemIndex> own;
        const CHoleItemIndex& index = HoleIndexOf(*layer, true, own);
        if (index.Empty())
            continue;
        int count = 0;
        if (!box.IsEmpty())
            for (const PadCandidate& c : index.Near(box))
                count += box.Intersect(c.extents) ? 1 : 0;
        if (count > bestCount) {
            best = layer;
            bestCount = count;
        }
    }
    return best;
}

CDbItem* NearestItemInSquare(CLayer& layer, bool drills, const TPt<int>& point, int size)
{
    std::unique_ptr<CHoleItemIndex> own;
    const CHoleItemIndex& index = HoleIndexOf(layer, drills, own);
    // Halving rounds down: a size of 5 gives 2 on each side. Near widens the window by one unit,
    // so the lost half is still covered, and NearestInSquare applies the real size.
    const int half = size / 2;
    const std::vector<PadCandidate> near =
        index.Near(TRct<int>(point.x - half, point.y - half, point.x + half, point.y + half));
    const int found = NearestInSquare(point, size, near);
    // The result is a position in the near list, not in the index. If near holds items 4 and 9, a
    // result of 1 leads to item 9.
    return found < 0 ? nullptr : index.Item(near[static_cast<size_t>(found)].item);
}
