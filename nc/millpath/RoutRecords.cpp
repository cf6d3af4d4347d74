// Mill path items of the rout records of earlier design files.
#include <algorithm>
#include <climits>

#include "layers/Layer.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "nc/millpath/MillPath.h"

CDbItem* CRoutRecords::GetRoutPath(CLayer* layer, int routId)
{
    tagRoutInfo* r = Find(routId);
    if (!r || !layer)
        return nullptr;
    if (r->itemIndex >= 0) {
        CDbItem* item = layer->GetItem(r->itemIndex);
        return (item && item->GetType() == ITEM_MILL_PATH) ? item : nullptr;
    }
    CDbMillPath path(r->tool, r->compensation, r->overshoot);
    if (!AllSameOrder())
        path.SetNCGroup(static_cast<int>(
            std::clamp(998LL - r->order, static_cast<long long>(INT_MIN), static_cast<long long>(INT_MAX))));
    if (!layer->AddItem(&path, SLOT_INDEXED, false, false))
        return nullptr;
    // A mill path is never a generated drill: those that follow it are passed over.
    CDbItem* added = layer->GetLastItem(true);
    if (!added || added->GetType() != ITEM_MILL_PATH)
        return nullptr;
    r->itemIndex = added->GetStoreIndex();
    return added;
}
