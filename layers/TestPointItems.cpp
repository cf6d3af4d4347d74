/*
 * Creates test points, recognises them, follows their links to pads and back, and deletes them.
 * AddTestPoint writes two properties crosswise, each item holding the other's unique id and layer
 * id, and the lookups read them. From point to pad the stored layer id finds the layer; from pad
 * to point the netlist names the test layer for the pad's side, and only the unique id is taken
 * from the link.
 */
#include "layers/TestPointItems.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/DefaultRecords.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/Netlist.h"
#include "model/UndoRecorder.h"
#include "model/UserProp.h"

namespace {

STRID TpUidName() { return StringId("TP_UNIQID"); }
STRID TpLayerName() { return StringId("TP_LYRID"); }

// Leaves value untouched when it returns false, which happens for a null item, a missing property
// list, a missing property or one without a value.
bool TpIntProp(const CDbItem* item, STRID name, int& value)
{
    const CPropertyList* list = item ? item->GetPropertyList() : nullptr;
    const CUserProp* p = list ? list->Find(name) : nullptr;
    if (!p || !p->HasValue())
        return false;
    value = p->GetInteger();
    return true;
}

}  // namespace

int MakeTestPointAperture(CApertureList& apertures, int size)
{
    const int a = size;
    // The ring width is a twentieth of the size from 5100 up, and 254 below, so the two meet
    // closely: 5100 gives 255.
    const int b = a >= 5100 ? a / 20 : 254;
    int ring, gap, cross;
    // Tests whether the ring fits in half the size. 5100 gives ring 255, gap 2295 and cross 127;
    // 400 has only 200 to each side, so the ring takes all of it, with gap 0 and cross 40.
    if (a / 2 - b >= 0) {
        ring = b;
        gap = a / 2 - b;
        cross = b / 2;
    } else {
        ring = a / 2;
        gap = 0;
        cross = a / 10;
    }
    CApMoire moire(1, ring, gap, cross, 2 * a, 0, 45000, false);
    return apertures.FindOrAddAperture(moire, true);
}

int GetProbeCode(int dcode)
{
    const auto& map = DefaultRecords().TestPoints.ProbeMap;
    const auto it = map.find(dcode);
    return it == map.end() ? 1 : it->second;
}

bool IsTestPoint(const CDbItem* item)
{
    if (!item || item->GetType() != ITEM_FLASH)
        return false;
    const CLayer* layer = item->GetLayer();
    // Linked pads carry the same two properties, so the layer is what tells a test point from its
    // pad.
    if (!layer || layer->IsCopperLayer())
        return false;
    int v = 0;
    // One property is enough here, while GetTestPointPad needs both; a test point with half a link
    // is still recognised and can be deleted.
    return TpIntProp(item, TpUidName(), v) || TpIntProp(item, TpLayerName(), v);
}

CDbItem* GetTestPointPad(const CDbItem* testPoint)
{
    int uid = 0, layerId = 0;
    if (!testPoint || !TpIntProp(testPoint, TpUidName(), uid) || !TpIntProp(testPoint, TpLayerName(), layerId))
        return nullptr;
    CLayerTable* owner = testPoint->GetOwner();
    CLayer* layer = owner ? owner->FindLayerById(static_cast<uint32_t>(layerId)) : nullptr;
    const int index = layer ? layer->FindItemByUID(uid) : -1;
    return index >= 0 ? layer->GetItem(index) : nullptr;
}

int GetTestPointIndex(const CDbItem* pad)
{
    int uid = 0;
    if (!pad || pad->GetType() != ITEM_FLASH || !TpIntProp(pad, TpUidName(), uid))
        return -1;
    const CLayer* layer = pad->GetLayer();
    // Only pads on the top and bottom layers can have a test point; a pad elsewhere gives -1 even
    // if it carries the properties.
    if (!layer || (layer->Type != LT_TOP && layer->Type != LT_BOTTOM))
        return -1;
    CLayer* tp = Netlist().TestPointLayer(pad->GetOwner(), layer->Type == LT_TOP);
    return tp ? tp->FindItemByUID(uid) : -1;
}

CDbItem* GetTestPoint(const CDbItem* pad)
{
    const int index = GetTestPointIndex(pad);
    if (index < 0)
        return nullptr;
    // An index of 0 or more proves that the pad and its layer exist, so neither is checked again.
    // The index belongs to this side's test layer and must be used on that one.
    CLayer* layer = pad->GetLayer();
    CLayer* tp = Netlist().TestPointLayer(pad->GetOwner(), layer->Type == LT_TOP);
    return tp ? tp->GetItem(index) : nullptr;
}

// Searches this layer for the linked id, without asking which side the flash is on.
bool CLayer::HasTestPoint(const CDbItem* flash) const
{
    int uid = 0;
    return flash && TpIntProp(flash, TpUidName(), uid) && FindItemByUID(uid) >= 0;
}

bool CLayer::AddTestPoint(CDbItem* pad, const TPt<int>& at, int size)
{
    CLayer* padLayer = pad ? pad->GetLayer() : nullptr;
    if (!padLayer || !m_apertures)
        return false;
    const int dcode = MakeTestPointAperture(*m_apertures, size);
    if (dcode < 0)
        return false;
    char data[48];
    // The text is the pad's store index and its probe code: a pad at index 17 whose D-code has no
    // mapping gives "17:1".
    std::snprintf(data, sizeof data, "%d:%d", static_cast<int>(pad->GetStoreIndex()),
                  GetProbeCode(pad->GetDCodeValue()));
    const bool undo = IsUndoable();
    if (!AddFlash(at, dcode, 0, pad->GetNet(), StringId(data), undo))
        return false;
    // The new flash is fetched as the layer's last item, so nothing else may be added to this
    // layer between the two calls.
    CDbItem* point = GetLastItem();
    if (!point)
        return false;
    const uint32_t pointUid = point->GetUniqueId();
    const uint32_t padUid = pad->GetUniqueId();
    CPropertyList* props = point->EnsurePropertyList();
    props->SetInteger(TpUidName(), static_cast<int32_t>(padUid));
    props->SetInteger(TpLayerName(), static_cast<int32_t>(padLayer->ID));
    // The pad is changed through a copy handed to UpdateItem, not edited in place as the new point
    // is. The copy stays owned here and is freed on return.
    std::unique_ptr<CDbItem> linked(pad->Clone());
    CPropertyList* padProps = linked->EnsurePropertyList();
    padProps->SetInteger(TpUidName(), static_cast<int32_t>(pointUid));
    padProps->SetInteger(TpLayerName(), static_cast<int32_t>(ID));
    padLayer->UpdateItem(pad, linked.get(), false, false, true);
    return true;
}

void CLayer::DeleteTestPoints()
{
    if (IsEmpty(true))
        return;
    // Collected first and deleted afterwards, so that deleting can't disturb the walk over the
    // slots.
    std::vector<CDbItem*> points;
    for (int64_t i = 0, n = GetSlotCount(); i < n; ++i) {
        const CItemSlot* slot = GetSlot(i);
        if (slot && slot->item && !(slot->state & SLOT_DELETED) && IsTestPoint(slot->item))
            points.push_back(slot->item);
    }
    // Leaves before an undo frame is opened, so a layer without test points adds no empty step.
    if (points.empty())
        return;
    // Read once, so the frame's begin and end stay paired. One frame around the loop makes the
    // whole deletion a single undo step.
    const bool undo = IsUndoable();
    if (undo)
        UndoRecorder().BeginUndoFrame();
    for (CDbItem* point : points)
        DeleteItem(point, undo, true, true);
    if (undo)
        UndoRecorder().EndUndoFrame("Delete Test Points");
}
