// The Embedded Passives branch's item operations: marking flashes as embedded passives and
// bringing one into view.
#include <memory>

#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/UndoRecorder.h"
#include "navigator/DataTree.h"
#include "view/ZoomPan.h"

namespace {
// 0.05 inch around a flash zoomed to.
constexpr int kEpZoomMargin = 127000;

// The flash replaced by a copy that carries the mark (through the layer's update, with undo).
void MarkPassiveFlash(CLayer& layer, CDbItem& flash)
{
    std::unique_ptr<CDbItem> copy(flash.Clone());
    copy->SetFlag(IF_EMBEDDED_PASSIVE);
    layer.UpdateItem(&flash, copy.get(), true, false, true);
}
}  // namespace

CLayer* CEPEventHandler::GetLayer() const
{
    CLayerTable* table = Owner().Design();
    return table && Object() > 0 ? table->FindLayerById(static_cast<uint32_t>(Object())) : nullptr;
}

CDbItem* CEPEventHandler::GetFlash() const
{
    CLayer* layer = Second() > 0 ? GetLayer() : nullptr;
    if (!layer)
        return nullptr;
    for (int64_t i = 0, n = layer->GetSlotCount(); i < n; ++i)
        if (CItemSlot* slot = layer->GetSlot(i); slot && slot->HasLiveItem() && slot->item->GetUniqueId() == Second())
            return slot->item->GetType() == ITEM_FLASH ? slot->item : nullptr;
    return nullptr;
}

int CEPEventHandler::MarkAllAsEmbeddedPassive()
{
    CLayer* layer = GetLayer();
    if (!layer)
        return 0;
    int marked = 0;
    UndoRecorder().BeginUndoFrame();
    for (int64_t i = 0, n = layer->GetSlotCount(); i < n; ++i) {
        CItemSlot* slot = layer->GetSlot(i);
        if (slot && slot->HasLiveItem() && slot->item->GetType() == ITEM_FLASH &&
            !slot->item->HasFlag(IF_EMBEDDED_PASSIVE)) {
            MarkPassiveFlash(*layer, *slot->item);
            ++marked;
        }
    }
    UndoRecorder().EndUndoFrame("Mark All As Embedded Passive");
    return marked;
}

CDbItem* CEPEventHandler::MarkAsEmbeddedPassive()
{
    CDbItem* flash = GetFlash();
    if (!flash)
        return nullptr;
    UndoRecorder().BeginUndoFrame();
    MarkPassiveFlash(*GetLayer(), *flash);
    UndoRecorder().EndUndoFrame("Mark As Embedded Passive");
    // The update may have put the changed item in the slot's place.
    return GetFlash();
}

bool CEPEventHandler::ZoomToItem()
{
    const CDbItem* flash = GetFlash();
    if (!flash)
        return false;
    TRct<int> r = flash->GetExtents();
    r.Inflate(kEpZoomMargin);
    ZoomToRect(r);
    return true;
}
