// Placing, retargeting and deleting the tabs of mill paths on their layer, one undo frame a step;
// the perforation tool a stitched tab needs, and the perforation error found at a new tab.
#pragma once

#include <memory>

#include "core/StringTable.h"
#include "core/TPt.h"
#include "core/TRct.h"

class CDbItem;
class CDbMillPath;
class CLayer;
class CMillPath;
class CMillTab;
class CPerfError;

// NonPlated for a path that is non-plated (by its own plating, else by its tool), Plated otherwise.
int PerforationUsage(const CDbItem& path);
// True when the definition is not stitched or the layer's tool table has a drill of its PerfSize
// for the path's usage (nothing is added).
bool HasPerforationTool(const CMillTab& def, CLayer& layer, const CDbItem& path);

// The mill path a tab goes onto: a copy of a mill path, or the path built from a mill circle
// (entry, two half arcs, exit); null for other items.
std::unique_ptr<CDbMillPath> TabTargetCopy(const CDbItem& item);
// The path's size of tool on its layer.
int TabToolSize(const CDbItem& item);

// The tab of the definition at `first` (a variable tab from `first` to `second`) on the item (a
// mill path or a mill circle, which becomes a mill path), in one undo frame "Add NC Mill Tab".
// The item that now stands in the layer, null when nothing changed.
CDbMillPath* AddTabToItem(CLayer& layer, CDbItem& item, const CMillTab& def, const TPt<int>& first,
                          const TPt<int>& second);

// Replaces the item by a copy whose rout `change` edited; the copy in the layer, or null (the
// layer unchanged) when change answers 0 or the item is no mill path. `count` gets change's
// answer. The caller holds the undo frame.
template <class F>
CDbMillPath* ReplaceTabbedPath(CLayer& layer, CDbItem& item, F change, int& count);
CDbMillPath* ReplaceTabbedPathWith(CLayer& layer, CDbItem& item, int (*change)(CMillPath&, void*), void* context,
                                   int& count);

template <class F>
CDbMillPath* ReplaceTabbedPath(CLayer& layer, CDbItem& item, F change, int& count)
{
    return ReplaceTabbedPathWith(
        layer, item, [](CMillPath& p, void* c) { return (*static_cast<F*>(c))(p); }, &change, count);
}

// The marked tabs of the item take the definition (for the path's tool size); the number changed.
int RetargetItemTabs(CLayer& layer, CDbItem& item, STRID name);
// The marked tabs of the item are removed; the number removed.
int DeleteItemTabs(CLayer& layer, CDbItem& item);

// Marks the tab whose rectangle (its extents grown by the tool size, the absolute compensation
// and the tolerance) holds the point deepest, after clearing the marks; its definition name, 0
// when no tab holds the point.
STRID MarkTabAt(CDbItem& item, const TPt<int>& point, int tolerance);
// Marks every tab of the path; their number.
int MarkAllTabs(CDbItem& item);
// Marks the tabs inside the window (or crossing it); their number.
int MarkTabsInWindow(CDbItem& item, const TRct<int>& window, bool crossing);

// The region of a new tab: the rectangle of a variable tab's two points, else the definition's
// footprint at the point.
TRct<int> TabRegion(const CMillTab& def, const TPt<int>& first, const TPt<int>& second);
// The path's offset path built again with an error list and tab view on: of the perforation
// errors of this definition that meet the region, the one whose area is nearest the region's;
// null when there is none.
std::unique_ptr<CPerfError> PerforationErrorAt(CDbMillPath& path, const CMillTab& def, const TRct<int>& region);
