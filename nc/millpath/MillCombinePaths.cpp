/*
 * Gathers the listed mill paths layer by layer and chains those of a layer into one path, starting
 * from the first and repeatedly attaching the candidate with the nearest end. CombinePaths owns
 * the undo frame and the grouping, CombineOnLayer does the joining, and PickNearestMillPath
 * chooses the next path and how it attaches. Paths are appended as they are, with no trimming or
 * corner cutting between them. Both lists passed in are used up on the way.
 */
#include "nc/millpath/MillCombinePaths.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

#include "layers/Layer.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "model/UndoRecorder.h"
#include "nc/millpath/MillPath.h"
#include "nc/millpath/MillRouts.h"

namespace {

long long CombineDist(const TPt<int>& a, const TPt<int>& b)
{
    // The subtraction is done in double so that far apart int coordinates cannot overflow. The
    // fraction is cut off, so (0,0) to (1,1) counts as 1.
    return static_cast<long long>(std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y));
}

// The stored item replaced by the copy with the new geometry.
void PutCombined(CLayer& layer, CDbMillPath& copy)
{
    copy.DiscardOffsetPath(true);
    layer.AddItem(&copy, SLOT_INDEXED, true, false);
}

}  // namespace

int PickNearestMillPath(const TPt<int>& s, const TPt<int>& e, const std::vector<CDbMillPath*>& candidates,
                        int& relation)
{
    int best = -1;
    long long bestDist = LLONG_MAX;
    relation = 0;
    for (size_t i = 0; i < candidates.size(); ++i) {
        const TPt<int> cs = candidates[i]->GetPathStartPoint(), ce = candidates[i]->GetPathEndPoint();
        // The position in this array is the relation code. Since the comparison below is strict, a
        // tie goes to the earlier candidate, then to the lower code.
        const long long d[4] = {CombineDist(e, cs), CombineDist(e, ce), CombineDist(s, ce), CombineDist(s, cs)};
        for (int r = 0; r < 4; ++r)
            if (d[r] < bestDist) {
                bestDist = d[r];
                best = static_cast<int>(i);
                relation = r;
            }
    }
    return best;
}

bool CombineOnLayer(std::vector<CDbMillPath*>& paths, const MillPropertiesAsk& ask)
{
    if (paths.empty())
        return false;
    CDbMillPath* base = paths.front();
    CLayer* layer = base->GetLayer();
    const CMillPath* baseGeometry = MillPathOf(base);
    if (!layer || !baseGeometry) {
        paths.clear();
        return false;
    }
    if (paths.size() == 1) {
        auto merged = std::make_unique<CMillRout>(*baseGeometry);
        paths.clear();
        if (!merged->Path().MergeSegments())
            return false;
        // The copy is taken before base is deleted from the layer, because base is not to be read
        // after that.
        CDbMillPath copy(*base);
        copy.SetPath(std::move(merged));
        layer->DeleteItem(base, true, false, true);
        PutCombined(*layer, copy);
        return true;
    }
    CDbMillPath combined(*base);
    const bool differ = std::any_of(paths.begin() + 1, paths.end(),
                                    [base](const CDbMillPath* p) { return !p->HasSameSettings(*base); });
    // The dialog runs before the first delete, so cancelling leaves the layer as it was.
    if (differ && ask) {
        CNCMillPathPropertiesDlg dlg(*base, "Combined Mill Path Properties");
        if (!ask(dlg)) {
            paths.clear();
            return false;
        }
        dlg.ApplyTo(combined);
    }
    auto geometry = std::make_unique<CMillRout>(*baseGeometry);
    layer->DeleteItem(base, true, false, true);
    paths.erase(paths.begin());
    while (!paths.empty()) {
        int relation = 0;
        const int at =
            PickNearestMillPath(geometry->Path().GetStartPoint(), geometry->Path().GetEndPoint(), paths, relation);
        if (at < 0)
            break;
        CDbMillPath* next = paths[static_cast<size_t>(at)];
        paths.erase(paths.begin() + at);
        const CMillPath* nextGeometry = MillPathOf(next);
        if (nextGeometry) {
            auto copy = std::make_unique<CMillRout>(*nextGeometry);
            // Codes 1 and 3 pair two ends of the same kind, so the candidate is turned first. With
            // a combined path from 0 to 10 and a candidate from 30 to 12, code 1 wins at distance
            // 2, and the candidate is appended as 12 to 30.
            if (relation == 1 || relation == 3)
                copy->Path().Reverse();
            if (relation <= 1) {
                geometry->Path().AppendPath(copy->Path());
            } else {
                // The candidate goes in front here, so it takes over as the growing path.
                copy->Path().AppendPath(geometry->Path());
                geometry = std::move(copy);
            }
        }
        if (CLayer* l = next->GetLayer())
            l->DeleteItem(next, true, false, true);
    }
    combined.SetPath(std::move(geometry));
    PutCombined(*layer, combined);
    return true;
}

int CombinePaths(std::vector<CDbItem*>& items, const char* caption, const MillPropertiesAsk& ask)
{
    int count = 0;
    UndoRecorder().BeginUndoFrame();
    while (!items.empty()) {
        CLayer* layer = items.front() ? items.front()->GetLayer() : nullptr;
        std::vector<CDbMillPath*> onLayer;
        for (auto it = items.begin(); it != items.end();) {
            CDbItem* item = *it;
            // Null entries leave the list in whichever pass meets them, and items of other types
            // are dropped with their layer. Each pass removes at least the front entry, so the
            // outer loop ends.
            if (!item || item->GetLayer() == layer) {
                if (item && item->GetType() == ITEM_MILL_PATH)
                    onLayer.push_back(static_cast<CDbMillPath*>(item));
                it = items.erase(it);
            } else {
                ++it;
            }
        }
        if (CombineOnLayer(onLayer, ask))
            ++count;
    }
    UndoRecorder().EndUndoFrame(caption);
    return count;
}
