// The mill path check of an NC layer: a path whose cut overlaps itself, and two mill items whose
// cuts overlap, each pair tested once in storage order.
#include <algorithm>
#include <memory>
#include <vector>

#include "analysis/AnalysisCheck.h"
#include "analysis/ErrorClasses.h"
#include "analysis/drc/DrcRun.h"
#include "analysis/drc/MillPairIndex.h"
#include "appsvc/AbortCheck.h"
#include "fab/ItemPolys.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "nc/millpath/MillRouts.h"

namespace {

// index is the item's slot number in the layer, which the errors report. It differs from the
// entry's position in the vector, which is what the boxes and the pair search use.
struct MillEntry {
    int index;
    CDbItem* item;
};

bool MillBoxesMeet(const TRct<int>& a, const TRct<int>& b)
{
    // Closed intervals: boxes that share just an edge or a corner still meet.
    return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
}

// The boxes of the regions where the two items' cuts overlap.
std::vector<TRct<int>> MillCutOverlaps(const CDbItem& a, const CDbItem& b)
{
    std::vector<TRct<int>> out;
    if (!MillBoxesMeet(a.GetExtents(), b.GetExtents()))
        return out;
    // The extents test above is the cheap filter; polygons are built only for pairs that pass it,
    // and their own boxes are tested once more before the costly intersection.
    std::unique_ptr<CZandroPolyList> pa = MakeItemPolyList(&a, false);
    std::unique_ptr<CZandroPolyList> pb = MakeItemPolyList(&b, false);
    if (!pa || !pb || pa->IsEmpty() || pb->IsEmpty() || !pa->BBox().Intersect(pb->BBox()))
        return out;
    std::unique_ptr<CZandroPolyList> both(pa->Intersection(pb.get(), 3));
    // An overlap lies where both cuts are: a piece outside either item's extents is none.
    const TRct<int> ea = a.GetExtents(), eb = b.GetExtents();
    const TRct<int> common(std::max(ea.x1, eb.x1), std::max(ea.y1, eb.y1), std::min(ea.x2, eb.x2),
                           std::min(ea.y2, eb.y2));
    for (auto* n = both ? both->GetFirst() : nullptr; n; n = both->GetNext(n)) {
        const CZandroRect box = n->Obj()->BBox();
        const TRct<int> r(box.minX, box.minY, box.maxX, box.maxY);
        // One unit of slack for rounding: if the common area starts at x 100, a piece starting at
        // 99 is kept and one starting at 98 is dropped.
        if (r.x1 < common.x1 - 1 || r.y1 < common.y1 - 1 || r.x2 > common.x2 + 1 || r.y2 > common.y2 + 1)
            continue;
        out.push_back(r);
    }
    return out;
}

}  // namespace

// Returns false only when the error cap stops the check; a missing or non-NC layer counts as done.
// indexed chooses how the later items are found, by the grid or by walking the boxes.
bool CDrcContext::CheckMillPaths(int layerNumber, bool indexed)
{
    CLayer* layer = m_table->GetLayer(layerNumber);
    if (!layer || !layer->IsNCLayer())
        return true;
    std::vector<MillEntry> items;
    for (int64_t k = 0, c = layer->GetSlotCount(); k < c; ++k) {
        CItemSlot* slot = layer->GetSlot(k);
        if (!slot || !slot->HasLiveItem())
            continue;
        const int t = slot->item->GetType();
        if (t == ITEM_MILL_PATH || t == ITEM_MILL_CIRCLE)
            items.push_back({static_cast<int>(k), slot->item});
    }
    // Runs parallel to items: position i in one is position i in the other. The pair index keeps a
    // reference to this vector, so it must outlive the index and not change while the index is in
    // use.
    std::vector<TRct<int>> boxes;
    boxes.reserve(items.size());
    for (const MillEntry& e : items)
        boxes.push_back(e.item->GetExtents());
    std::unique_ptr<CMillPairIndex> index(indexed ? new CMillPairIndex(boxes) : nullptr);
    std::vector<size_t> later;
    auto& errors = m_pass.Errors();
    for (size_t i = 0; i < items.size(); ++i) {
        CheckAbort();
        CDbItem* p = items[i].item;
        if (p->GetType() == ITEM_MILL_PATH) {
            // Without a compensated path a mill path is neither checked against itself nor first
            // of a pair.
            const auto* cut = dynamic_cast<const CMillRout*>(static_cast<CDbMillPath*>(p)->GetOffsetPath());
            // The skipped path can still turn up as the second item of a pair with an earlier one.
            if (!cut)
                continue;
            std::vector<TRct<int>> rects;
            cut->Path().FindSelfIntersections(p->GetWidth(), rects);
            for (const TRct<int>& r : rects) {
                // The cap is asked before each append, so an error is never created without room
                // for it.
                if (!BelowCap())
                    return false;
                errors.Append(new CMillSelfIntersectError(r, layerNumber, items[i].index));
            }
        }
        if (index)
            index->LaterMeeting(i, later);
        else
            LaterMeetingByWalk(boxes, i, later);
        // later holds positions above i, so a pair comes up once, with the earlier item as p.
        for (size_t j : later) {
            CDbItem* q = items[j].item;
            // One error for each overlap region, so two cuts that cross twice give two errors.
            for (const TRct<int>& r : MillCutOverlaps(*p, *q)) {
                if (!BelowCap())
                    return false;
                errors.Append(new CMillIntersectError(r, layerNumber, items[i].index, items[j].index));
            }
        }
    }
    return true;
}
