/*
 * Tells whether the live items of a layer have only horizontal and vertical edges, stopping at the
 * first that does not. Draws are tested by their segment, polygons edge by edge, and other item
 * types fail.
 */
#include "layers/Layer.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"

bool SharesAxis(const TPt<int>& a, const TPt<int>& b) { return a.x == b.x || a.y == b.y; }

bool CLayer::IsOrthogonal() const
{
    for (int64_t i = 0, n = GetSlotCount(); i < n; ++i) {
        const CItemSlot* slot = GetSlot(i);
        if (!slot || !slot->HasLiveItem())
            continue;
        const CDbItem* item = slot->item;
        if (item->GetType() == ITEM_DRAW) {
            const TLine<int> seg = item->GetSegment();
            if (!SharesAxis(seg.p1, seg.p2))
                return false;
            continue;
        }
        const auto* poly = item->GetType() == ITEM_POLY ? dynamic_cast<const CDbPoly*>(item) : nullptr;
        // Voids are not walked, so a polygon with a void counts as not orthogonal whatever its
        // outline.
        if (!poly || poly->GetVoidCount() > 0)
            return false;
        const CPolygon* outline = poly->GetOutline();
        if (!outline || outline->GetCount() == 0)
            continue;
        for (const tagPOLYEDGE& edge : outline->GetEdges())
            if (edge.arc || !SharesAxis(edge.start, edge.end))
                return false;
    }
    return true;
}
