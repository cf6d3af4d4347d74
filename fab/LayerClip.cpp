/*
 * Rewrites the clip layer as the polygons left after intersecting it with, or cutting it by, the
 * area of the control layer. Both layers become flattened polygon lists and the whole result is
 * computed before the first item is deleted, so the early exits leave the clip layer as it was.
 * Deleting, adding and dropping small pieces then run inside one undo frame.
 */
#include "fab/LayerClip.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "appsvc/Env.h"
#include "fab/ItemPolys.h"
#include "fab/LayerPolys.h"
#include "fab/PolyListLayers.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "model/UndoRecorder.h"
#include "libs/polygon/ZandroPoly.h"

namespace {

constexpr int kClipDepth = 6;

bool HasPolys(const std::unique_ptr<CZandroPolyList>& list) { return list && !list->IsEmpty(); }

// The closed outlines drawn as strokes, each converted as if filled.
bool AddFilledOutlines(CLayer& control, CZandroPolyList& list)
{
    bool added = false;
    for (std::int64_t i = 0; i < control.GetSlotCount(); ++i) {
        CItemSlot* slot = control.GetSlot(i);
        auto* poly = slot && slot->HasLiveItem() ? dynamic_cast<CDbPoly*>(slot->item) : nullptr;
        CPolygon* outline = poly ? poly->GetOutline() : nullptr;
        if (!outline || !(outline->GetFlags() & POLY_CLOSED) || (outline->GetFlags() & POLY_RASTER))
            continue;
        // The raster flag makes AddItemPolys take the outline as an area. It sits on the live item
        // for this one call only, then the saved flags go back.
        const uint8_t flags = outline->GetFlags();
        outline->SetFlags(static_cast<uint8_t>(flags | POLY_RASTER));
        const int before = list.NumPolys();
        AddItemPolys(list, poly, false);
        outline->SetFlags(flags);
        added = added || list.NumPolys() != before;
    }
    return added;
}

}  // namespace

bool ClipLayerToLayer(CLayer& clip, CLayer& control, int size, bool outside, bool fill, int minimumSize)
{
    std::unique_ptr<CZandroPolyList> clipped = MakePolyList(clip, PolyListMode{}, true, 0);
    if (!HasPolys(clipped))
        return false;
    std::unique_ptr<CZandroPolyList> area = MakePolyList(control, PolyListMode{}, true, 0);
    if (!HasPolys(area))
        return false;
    // The outline areas join a list that is already flattened and may overlap strokes in it, so
    // they are merged into one area before sizing.
    if (fill && AddFilledOutlines(control, *area))
        area.reset(area->Merge(kClipDepth));
    // The engine grows an area by a negative distance: a positive size shrinks it.
    if (area && size != 0)
        area.reset(area->Size(size, kClipDepth));
    std::unique_ptr<CZandroPolyList> result;
    if (area)
        result.reset(outside ? clipped->Intersection(area.get(), kClipDepth) : clipped->Subtract(area.get(), kClipDepth));
    UndoRecorder().BeginUndoFrame();
    for (std::int64_t i = 0; i < clip.GetSlotCount(); ++i) {
        CItemSlot* slot = clip.GetSlot(i);
        if (slot && slot->HasLiveItem())
            clip.DeleteItem(slot->item, true, false, true);
    }
    // The size check below starts at this slot, so it looks at the added polygons only.
    const std::int64_t first = clip.GetSlotCount();
    if (result)
        AddPolyListToLayer(*result, clip, 0, true);
    if (minimumSize > 0)
        for (std::int64_t i = first; i < clip.GetSlotCount(); ++i) {
            CItemSlot* slot = clip.GetSlot(i);
            if (!slot || !slot->HasLiveItem())
                continue;
            // Differences are taken in 64 bits because far-apart extents overflow an int. With a
            // minimum of 100, a piece 99 by 500 goes and one of 100 by 100 stays.
            const TRct<int> e = slot->item->GetExtents();
            if (static_cast<std::int64_t>(e.x2) - e.x1 < minimumSize || static_cast<std::int64_t>(e.y2) - e.y1 < minimumSize)
                clip.DeleteItem(slot->item, true, false, true);
        }
    UndoRecorder().EndUndoFrame("Macro ClipToLayer");
    GetDesignEnv().Modified = 1;
    return true;
}
