/*
 * Places, marks, retargets and deletes tabs on mill path items. Edits are made on a copy; once
 * that has worked, the original is deleted from the layer and the copy added, so a change that
 * cannot be made leaves the item alone. After a replacement use the returned item, not the one
 * passed in. Retargeting and deleting act on marked tabs, so one of the marking functions has to
 * run first.
 */
#include "nc/MillTabEdit.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "analysis/AnalysisError.h"
#include "analysis/ErrorClasses.h"
#include "appsvc/Env.h"
#include "layers/Layer.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "model/UndoRecorder.h"
#include "nc/millpath/MillPath.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/MillTab.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"

// The item's own plating comes first; 0 means it has none, and the usage of its tool decides.
// Whatever is not explicitly non-plated counts as plated, including an item without a layer or
// tool.
int PerforationUsage(const CDbItem& path)
{
    const auto* nc = dynamic_cast<const CDbNC*>(&path);
    int plating = nc ? nc->GetPlating() : 0;
    if (plating == 0 && path.GetLayer())
        if (CNCToolTable* table = path.GetLayer()->GetNCToolTable())
            if (const CNCTool* tool = table->FindTool(path.GetTool()))
                plating = tool->usage;
    return plating == NC_USAGE_NONPLATED ? NC_USAGE_NONPLATED : NC_USAGE_PLATED;
}

bool HasPerforationTool(const CMillTab& def, CLayer& layer, const CDbItem& path)
{
    // The lookup yields an index, so 0 is a hit and a negative value means no tool.
    return !def.IsStitched() || def.FindPerforationTool(layer, PerforationUsage(path), false) >= 0;
}

// A tab is a vertex of a path, so a mill circle is first turned into a path. Other item types give
// null.
std::unique_ptr<CDbMillPath> TabTargetCopy(const CDbItem& item)
{
    std::unique_ptr<CDbMillPath> copy;
    if (item.GetType() == ITEM_MILL_PATH)
        copy.reset(static_cast<CDbMillPath*>(item.Clone()));
    else if (item.GetType() == ITEM_MILL_CIRCLE)
        copy = std::make_unique<CDbMillPath>(static_cast<const CDbMillCirc&>(item));
    if (copy && item.GetLayer())
        copy->SetPathOwner(item.GetLayer()->GetOwner());
    return copy;
}

int TabToolSize(const CDbItem& item)
{
    CLayer* layer = item.GetLayer();
    return layer ? layer->GetNCToolSize(item.GetTool()) : 0;
}

CDbMillPath* AddTabToItem(CLayer& layer, CDbItem& item, const CMillTab& def, const TPt<int>& first,
                          const TPt<int>& second)
{
    std::unique_ptr<CDbMillPath> copy = TabTargetCopy(item);
    CMillPath* rout = copy ? MillPathOf(copy.get()) : nullptr;
    if (!rout)
        return nullptr;
    // The tab is tried on the copy before the undo frame opens, so a refused position leaves
    // neither a step nor a change.
    const int toolSize = TabToolSize(item);
    const bool placed = def.SizeVariable ? rout->AddVariableTab(first, second, def.Name, toolSize)
                                         : rout->AddTab(first, def.Name, toolSize);
    if (!placed)
        return nullptr;
    UndoRecorder().BeginUndoFrame();
    if (auto* path = dynamic_cast<CDbMillPath*>(&item))
        path->DiscardOffsetPath();
    // The copy may have brought along a cut path computed without the new tab.
    copy->DiscardOffsetPath();
    CDbMillPath* added = nullptr;
    // The layer's last item is returned because the local copy is destroyed on return.
    if (layer.DeleteItem(&item, true, false, false) && layer.AddItem(copy.get(), SLOT_INDEXED, true, false))
        added = dynamic_cast<CDbMillPath*>(layer.GetLastItem());
    UndoRecorder().EndUndoFrame("Add NC Mill Tab");
    return added;
}

// Opens no undo frame, unlike AddTabToItem, so grouping is up to the caller. Mill circles are
// refused: they have no tabs to change.
CDbMillPath* ReplaceTabbedPathWith(CLayer& layer, CDbItem& item, int (*change)(CMillPath&, void*), void* context,
                                   int& count)
{
    count = 0;
    auto* path = dynamic_cast<CDbMillPath*>(&item);
    if (!path)
        return nullptr;
    std::unique_ptr<CDbMillPath> copy(static_cast<CDbMillPath*>(path->Clone()));
    CMillPath* rout = MillPathOf(copy.get());
    if (!rout)
        return nullptr;
    // Set before the change runs, so that the callback can look up definitions by name.
    rout->SetDesign(layer.GetOwner());
    count = change(*rout, context);
    if (count <= 0)
        return nullptr;
    path->DiscardOffsetPath();
    copy->DiscardOffsetPath();
    if (!layer.DeleteItem(&item, true, false, false) || !layer.AddItem(copy.get(), SLOT_INDEXED, true, false))
        return nullptr;
    return dynamic_cast<CDbMillPath*>(layer.GetLastItem());
}

int RetargetItemTabs(CLayer& layer, CDbItem& item, STRID name)
{
    const int toolSize = TabToolSize(item);
    int count = 0;
    ReplaceTabbedPath(layer, item, [&](CMillPath& p) { return p.RetargetMarkedTabs(name, toolSize); }, count);
    return count;
}

int DeleteItemTabs(CLayer& layer, CDbItem& item)
{
    int count = 0;
    ReplaceTabbedPath(layer, item, [](CMillPath& p) { return p.DeleteMarkedTabs(); }, count);
    return count;
}

namespace {

// The distance from a point inside the rectangle to its nearest side.
long long DepthInRect(const TRct<int>& r, const TPt<int>& p)
{
    // For a rectangle 0..100 by 0..40 and the point (30, 10) the distances are 30 and 10, so the
    // depth is 10. Widened first, as the difference of two ints can overflow.
    const long long dx = std::min<long long>(static_cast<long long>(p.x) - r.x1, static_cast<long long>(r.x2) - p.x);
    const long long dy = std::min<long long>(static_cast<long long>(p.y) - r.y1, static_cast<long long>(r.y2) - p.y);
    return std::min(dx, dy);
}

int TabMargin(const CDbItem& item, int tolerance)
{
    const auto* path = dynamic_cast<const CDbMillPath*>(&item);
    // A tool of 60, a compensation of -30 and a tolerance of 5 give 95. The upper limit leaves
    // room for adding the margin to coordinates.
    const long long m = static_cast<long long>(TabToolSize(item)) +
                        std::llabs(static_cast<long long>(path ? path->CompensationAmount() : 0)) + tolerance;
    return static_cast<int>(std::clamp<long long>(m, 0, INT_MAX / 4));
}

}  // namespace

// Old marks are cleared first, so a miss leaves nothing marked and returns 0. Where tabs overlap,
// the one holding the point deepest inside wins; on a tie the earlier one stays.
STRID MarkTabAt(CDbItem& item, const TPt<int>& point, int tolerance)
{
    CMillPath* path = MillPathOf(&item);
    if (!path)
        return 0;
    path->ClearMarks();
    const CLayerTable* design = item.GetLayer() ? item.GetLayer()->GetOwner() : nullptr;
    const int margin = TabMargin(item, tolerance);
    CMPTab* best = nullptr;
    long long bestDepth = 0;
    int it = 0;
    for (CMPTab* tab = path->GetFirstTab(it); tab; tab = path->GetNextTab(it)) {
        TRct<int> r = tab->GetExtents(design);
        // Tested before inflating, since the margin would give an empty rectangle an area to hit.
        if (r.IsEmpty())
            continue;
        r.Inflate(margin);
        if (!r.Contains(point))
            continue;
        const long long depth = DepthInRect(r, point);
        if (!best || bestDepth < depth) {
            best = tab;
            bestDepth = depth;
        }
    }
    if (!best)
        return 0;
    best->mark = 1;
    return best->tabName;
}

int MarkAllTabs(CDbItem& item)
{
    CMillPath* path = MillPathOf(&item);
    if (!path)
        return 0;
    path->ClearMarks();
    int n = 0, it = 0;
    for (CMPTab* tab = path->GetFirstTab(it); tab; tab = path->GetNextTab(it), ++n)
        tab->mark = 1;
    return n;
}

int MarkTabsInWindow(CDbItem& item, const TRct<int>& window, bool crossing)
{
    CMillPath* path = MillPathOf(&item);
    if (!path)
        return 0;
    path->ClearMarks();
    const CLayerTable* design = item.GetLayer() ? item.GetLayer()->GetOwner() : nullptr;
    const auto* mill = dynamic_cast<const CDbMillPath*>(&item);
    // Just the compensation is passed, without the tool size that MarkTabAt adds.
    const int margin = mill ? std::abs(mill->CompensationAmount()) : 0;
    int n = 0, it = 0;
    for (CMPTab* tab = path->GetFirstTab(it); tab; tab = path->GetNextTab(it))
        if (tab->InWindow(window, crossing, margin, design)) {
            tab->mark = 1;
            ++n;
        }
    return n;
}

// The second point counts for variable tabs only. The points may come in either order: (50, 10)
// and (20, 30) give 20..50 by 10..30.
TRct<int> TabRegion(const CMillTab& def, const TPt<int>& first, const TPt<int>& second)
{
    if (!def.SizeVariable)
        return def.Footprint(first);
    TRct<int> r(first.x, first.y, second.x, second.y);
    r.Normalize();
    return r;
}

std::unique_ptr<CPerfError> PerforationErrorAt(CDbMillPath& path, const CMillTab& def, const TRct<int>& region)
{
    CAnalysisErrorList errors;
    // A reference into the shared settings: tabs are switched on while the offset path is
    // computed, then the user's value is put back.
    int& tabs = GetDesignEnv().DisplayNC.Tabs;
    const int saved = tabs;
    tabs = 1;
    path.GetOffsetPath(&errors);
    tabs = saved;
    const double regionArea = static_cast<double>(region.Width()) * static_cast<double>(region.Height());
    CPerfError* kept = nullptr;
    double keptDiff = 0.0;
    for (CAnalysisError* e : errors.Errors()) {
        auto* perf = dynamic_cast<CPerfError*>(e);
        if (!perf || perf->nameId != def.Name || !perf->StoredExtents().Intersect(region))
            continue;
        const TRct<int>& x = perf->StoredExtents();
        // Among errors of this definition touching the region, the closest in area wins. For a
        // region of 1000, an error of 1200 beats one of 700.
        const double diff = std::abs(static_cast<double>(x.Width()) * static_cast<double>(x.Height()) - regionArea);
        if (!kept || diff < keptDiff) {
            kept = perf;
            keptDiff = diff;
        }
    }
    // The error must leave the list before it gets its new owner, because the list ends with this
    // function.
    if (!kept || !errors.RemoveError(kept, false))
        return nullptr;
    return std::unique_ptr<CPerfError>(kept);
}
