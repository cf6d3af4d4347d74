// Replay of the item-slot records: deleting again, restoring, exchanging contents, selecting.
// Each record names its slot by layer identifier and index in the current design; a record
// whose layer or slot is gone (or whose slot now holds an item of another kind) is skipped.
#include "commands/edit/UndoItems.h"

#include <memory>
#include <mutex>
#include <vector>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "appsvc/Env.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/StencilSteps.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"
#include "model/DbItem.h"
#include "model/Dimensions.h"
#include "model/ItemStore.h"
#include "model/NcItems.h"
#include "model/UserProp.h"
#include "netlist/external/ExternalNets.h"

namespace {

CLayer* FindLayer(uint32_t id)
{
    CLayerTable* table = GetLayerTable();
    if (!table || id == 0)
        return nullptr;
    if (CLayer* l = table->FindLayerById(id))
        return l;
    CLayer* work = table->GetWorkLayer();
    return work && work->ID == id ? work : nullptr;
}

// The slot a record names, with a live item in it; null when the layer or the slot is gone.
CItemSlot* FindSlot(const tagUNDOSLOT& ref, CLayer*& layer)
{
    layer = FindLayer(ref.layerId);
    if (!layer || ref.index < 0 || ref.index >= layer->GetSlotCount())
        return nullptr;
    CItemSlot* slot = layer->GetSlot(ref.index);
    if (!slot || !slot->item || (slot->state & SLOT_UNLINKED))
        return nullptr;
    return slot;
}

// Items whose D-code counts in the aperture list: Gerber items other than filled polygons.
bool CountsDCode(const CDbItem* item) { return item->IsGerber() && !item->IsRasterPoly(); }

void ChangeUse(CLayer* layer, int dcode, int delta)
{
    CApertureList* list = layer->GetApertureList();
    if (!list)
        return;
    if (CAperture* ap = list->GetAt(dcode)) {
        const int n = ap->GetUseCount() + delta;
        ap->SetUseCount(n < 0 ? 0 : n);
    }
    list->SetUseCountsChanged(true);
}

void ChangeSelected(int delta) { SetSelectedItemCount(GetSelectedItemCount() + delta); }

// Kind 1 undone, kind 3 redone.
void DeleteAgain(UndoData& data)
{
    CLayer* layer = nullptr;
    CItemSlot* slot = FindSlot(data.slot, layer);
    if (!slot || slot->IsDeleted())
        return;
    CDbItem* item = slot->item;
    {
        std::lock_guard<std::recursive_mutex> lock(layer->GetOwner()->StorageLock());
        slot->state |= SLOT_DELETED;
    }
    if (slot->state & SLOT_SELECTED)
        ChangeSelected(-1);
    if (layer->CountsUses()) {
        if (CountsDCode(item))
            ChangeUse(layer, item->GetDCodeValue(), -1);
        else if (item->GetType() == ITEM_MILL_PATH)
            NcItems().DropCompensatedPath(item);
        else if (item->IsNC())
            NcItems().RemoveAutoDrills(layer, item);
    }
    layer->modified |= 1;
    layer->extentsDirty = 1;
    if (item->GetNet())
        layer->MarkNetsDirty();
}

// Kind 3 undone, kind 1 redone.
void Restore(UndoData& data)
{
    CLayer* layer = nullptr;
    CItemSlot* slot = FindSlot(data.slot, layer);
    if (!slot || !slot->IsDeleted())
        return;
    CDbItem* item = slot->item;
    {
        std::lock_guard<std::recursive_mutex> lock(layer->GetOwner()->StorageLock());
        slot->state &= ~SLOT_DELETED;
    }
    if (slot->state & SLOT_SELECTED)
        ChangeSelected(1);
    if (layer->CountsUses()) {
        if (CountsDCode(item))
            ChangeUse(layer, item->GetDCodeValue(), 1);
        else if (item->GetType() == ITEM_MILL_PATH)
            NcItems().DropCompensatedPath(item);
        else if (item->IsNC())
            NcItems().MakeAutoDrills(layer, item);
    }
    layer->modified |= 1;
    if (item->GetNet())
        layer->MarkNetsDirty();
    layer->ExtendExtents(*item);
}

// Kind 2, both ways: the live item and the saved copy change places.
void Exchange(UndoData& data)
{
    auto* record = static_cast<tagITEMCOPYRECORD*>(data.ptr);
    if (!record || !record->oldContents)
        return;
    CLayer* layer = nullptr;
    CItemSlot* slot = FindSlot(tagUNDOSLOT{record->layerId, record->slotIndex}, layer);
    if (!slot)
        return;
    CDbItem* live = slot->item;
    CDbItem* saved = record->oldContents.get();
    if (live->GetType() != saved->GetType() || live->SizeOf() != saved->SizeOf())
        return;
    INcItems& nc = NcItems();
    if (live->GetType() == ITEM_MILL_PATH)
        nc.DropCompensatedPath(live);
    else if (live->IsNC())
        nc.RemoveAutoDrills(layer, live);
    saved->SetStoreIndex(live->GetStoreIndex());
    saved->SetLayerNumber(live->GetLayerNumber());
    if (layer->CountsUses() && CountsDCode(live) && live->GetDCodeValue() != saved->GetDCodeValue()) {
        ChangeUse(layer, saved->GetDCodeValue(), 1);
        ChangeUse(layer, live->GetDCodeValue(), -1);
    }
    // The copy is made before anything changes, so running out of memory leaves both intact.
    std::unique_ptr<CDbItem> liveContents(live->Clone());
    // The identifier stays with the stored item, as it does when the item is changed: errors and
    // links that name the item find it again after the undo.
    if (const CPropertyList* props = live->GetPropertyList())
        if (const CUserProp* uid = props->Find(UidPropName()))
            saved->EnsurePropertyList()->SetInteger(UidPropName(), uid->GetInteger());
    {
        std::lock_guard<std::recursive_mutex> lock(layer->GetOwner()->StorageLock());
        CLayerTable* owner = live->GetOwner();
        const int32_t index = live->GetStoreIndex();
        const int layerNumber = live->GetLayerNumber();
        live->~CDbItem();
        saved->MoveInto(live);
        live->SetOwner(owner);
        live->SetStoreIndex(index);
        live->SetLayerNumber(layerNumber);
        slot->state = live->IsClear() ? (slot->state | SLOT_CLEAR) : (slot->state & ~SLOT_CLEAR);
    }
    record->oldContents = std::move(liveContents);
    if (live->IsNC() && !live->IsMill())
        nc.MakeAutoDrills(layer, live);
    if (live->GetFlags() & IF_DIMENSION_ANCHOR)
        Dimensions().UpdateDimensions(live);
    layer->modified |= 1;
    layer->ExtendExtents(*live);
}

void FreeCopy(UndoData& data)
{
    delete static_cast<tagITEMCOPYRECORD*>(data.ptr);
    data.ptr = nullptr;
}

void SetSelected(const tagUNDOSLOT& ref, bool on)
{
    CLayer* layer = nullptr;
    CItemSlot* slot = FindSlot(ref, layer);
    if (!slot || ((slot->state & SLOT_SELECTED) != 0) == on)
        return;
    slot->state = on ? (slot->state | SLOT_SELECTED) : (slot->state & ~SLOT_SELECTED);
    ChangeSelected(on ? 1 : -1);
}

void Select(UndoData& data) { SetSelected(data.slot, true); }
void Unselect(UndoData& data) { SetSelected(data.slot, false); }

// A tool added to a layer's NC tool table: the layer, the number and a copy of the tool.
struct tagTOOLADDED {
    uint32_t layerId = 0;
    int number = 0;
    std::unique_ptr<CNCTool> copy;
};

CNCToolTable* ToolTableOf(const tagTOOLADDED& r)
{
    CLayer* layer = FindLayer(r.layerId);
    return layer ? layer->GetNCToolTable() : nullptr;
}

void RemoveTool(UndoData& data)
{
    auto* r = static_cast<tagTOOLADDED*>(data.ptr);
    CNCToolTable* table = r ? ToolTableOf(*r) : nullptr;
    if (CNCTool* held = table ? table->FindTool(r->number) : nullptr)
        table->RemoveTool(held);
}

void PutToolBack(UndoData& data)
{
    auto* r = static_cast<tagTOOLADDED*>(data.ptr);
    CNCToolTable* table = r ? ToolTableOf(*r) : nullptr;
    if (table && r->copy && !table->FindTool(r->number))
        table->AddCopyAs(r->number, *r->copy);
}

void FreeTool(UndoData& data)
{
    delete static_cast<tagTOOLADDED*>(data.ptr);
    data.ptr = nullptr;
}

// An aperture added to the design's list: its D-code and a copy of it.
struct tagAPERTUREADDED {
    int dcode = 0;
    std::unique_ptr<CAperture> copy;
};

CApertureList* DesignApertures()
{
    CLayerTable* table = GetLayerTable();
    return table ? table->GetApertureList() : nullptr;
}

// Undone: the D-code is free again, as long as it still holds that aperture.
void RemoveAperture(UndoData& data)
{
    auto* r = static_cast<tagAPERTUREADDED*>(data.ptr);
    CApertureList* list = DesignApertures();
    if (!r || !r->copy || !list)
        return;
    const CAperture* held = list->GetAt(r->dcode);
    if (!held || !list->IsDefined(r->dcode) || !held->IsEqual(*r->copy))
        return;
    list->SetAperture(r->dcode, nullptr);
    list->SetModified(true);
}

// Redone: a copy goes back on the D-code while it is free.
void PutApertureBack(UndoData& data)
{
    auto* r = static_cast<tagAPERTUREADDED*>(data.ptr);
    CApertureList* list = DesignApertures();
    if (!r || !r->copy || !list || list->IsDefined(r->dcode))
        return;
    std::unique_ptr<CAperture> ap(r->copy->Clone());
    if (ap && list->SetAperture(r->dcode, ap.get()))
        ap.release();
    list->SetModified(true);
}

void FreeAperture(UndoData& data)
{
    delete static_cast<tagAPERTUREADDED*>(data.ptr);
    data.ptr = nullptr;
}

// An aperture of the design's list replaced by another: the D-code and copies of both.
struct tagAPERTUREREPLACED {
    int dcode = 0;
    std::unique_ptr<CAperture> before;
    std::unique_ptr<CAperture> after;
};

// The D-code gets a copy of `to` while it holds an aperture equal to `from` (it keeps its use
// count).
void ReplaceAperture(int dcode, const CAperture* from, const CAperture* to)
{
    CApertureList* list = DesignApertures();
    if (!from || !to || !list || !list->IsDefined(dcode) || !list->GetAt(dcode)->IsEqual(*from))
        return;
    std::unique_ptr<CAperture> ap(to->Clone());
    if (ap && list->SetAperture(dcode, ap.get()))
        ap.release();
    list->SetModified(true);
}

void ApertureBack(UndoData& data)
{
    if (auto* r = static_cast<tagAPERTUREREPLACED*>(data.ptr))
        ReplaceAperture(r->dcode, r->after.get(), r->before.get());
}

void ApertureAgain(UndoData& data)
{
    if (auto* r = static_cast<tagAPERTUREREPLACED*>(data.ptr))
        ReplaceAperture(r->dcode, r->before.get(), r->after.get());
}

void FreeReplaced(UndoData& data)
{
    delete static_cast<tagAPERTUREREPLACED*>(data.ptr);
    data.ptr = nullptr;
}

// A custom definition added to the design's list: its slot and a copy of it.
struct tagCUSTOMADDED {
    int index = 0;
    CCustomAp copy;
};

// Undone: the slot is free again, as long as it still holds a definition of that name.
void RemoveCustom(UndoData& data)
{
    auto* r = static_cast<tagCUSTOMADDED*>(data.ptr);
    CApertureList* list = DesignApertures();
    const CCustomAp* held = r && list ? list->GetCustomApAt(r->index) : nullptr;
    if (!held || held->IsFree() || held->name != r->copy.name)
        return;
    list->DeleteCustomAp(r->index);
}

// Redone: the copy goes back into its slot while that is free (the list grows to hold it).
void PutCustomBack(UndoData& data)
{
    auto* r = static_cast<tagCUSTOMADDED*>(data.ptr);
    CApertureList* list = DesignApertures();
    if (!r || !list || r->index < 0)
        return;
    std::vector<CCustomAp*>& defs = list->Definitions();
    if (r->index < static_cast<int>(defs.size()) && defs[static_cast<std::size_t>(r->index)] &&
        !defs[static_cast<std::size_t>(r->index)]->IsFree())
        return;
    auto copy = std::make_unique<CCustomAp>(r->copy);
    // Slots the list grows by on the way are free definitions.
    while (static_cast<int>(defs.size()) < r->index)
        defs.push_back(new CCustomAp);
    if (static_cast<int>(defs.size()) == r->index)
        defs.push_back(copy.release());
    else if (CCustomAp*& slot = defs[static_cast<std::size_t>(r->index)]; slot)
        *slot = *copy;
    else
        slot = copy.release();
    list->SetModified(true);
}

void FreeCustom(UndoData& data)
{
    delete static_cast<tagCUSTOMADDED*>(data.ptr);
    data.ptr = nullptr;
}

// A custom definition deleted from the design's list is the reverse of one added: the same
// record with the two replays exchanged.
void PutDeletedCustomBack(UndoData& data) { PutCustomBack(data); }

void DeleteCustomAgain(UndoData& data) { RemoveCustom(data); }

// A step thickness record added to the design's list: its index and a copy of it.
struct tagSTEPADDED {
    int index = 0;
    CST_Data copy;
};

std::vector<CST_Data>* DesignStepThicknesses()
{
    CLayerTable* table = GetLayerTable();
    return table ? &table->stepThicknesses : nullptr;
}

// Undone: the record leaves the list, as long as its index still holds the same record.
void RemoveStepThickness(UndoData& data)
{
    auto* r = static_cast<tagSTEPADDED*>(data.ptr);
    std::vector<CST_Data>* list = DesignStepThicknesses();
    if (!r || !list || r->index < 0 || r->index >= static_cast<int>(list->size()))
        return;
    const auto at = list->begin() + r->index;
    if (at->FormatRecord() == r->copy.FormatRecord())
        list->erase(at);
}

// Redone: the copy goes back at its index while the list reaches that far.
void PutStepThicknessBack(UndoData& data)
{
    auto* r = static_cast<tagSTEPADDED*>(data.ptr);
    std::vector<CST_Data>* list = DesignStepThicknesses();
    if (!r || !list || r->index < 0 || r->index > static_cast<int>(list->size()))
        return;
    list->insert(list->begin() + r->index, r->copy);
}

void FreeStepThickness(UndoData& data)
{
    delete static_cast<tagSTEPADDED*>(data.ptr);
    data.ptr = nullptr;
}

// The offset the external nets moved by.
void ExternalNetsBack(UndoData& data)
{
    if (const auto* d = static_cast<const TPt<int>*>(data.ptr))
        OffsetExternalNets(-d->x, -d->y);
}

void ExternalNetsAgain(UndoData& data)
{
    if (const auto* d = static_cast<const TPt<int>*>(data.ptr))
        OffsetExternalNets(d->x, d->y);
}

void FreeExternalNetsOffset(UndoData& data)
{
    delete static_cast<TPt<int>*>(data.ptr);
    data.ptr = nullptr;
}

}  // namespace

static_assert(int{UNDO_ACTION_ORIGIN} == int{UNDO_DESIGN_ORIGIN} && int{UNDO_ACTION_VIRTUAL_PANEL} == int{UNDO_VIRTUAL_PANEL} &&
              int{UNDO_ACTION_LAYER_MAPPING} == int{UNDO_IMAGE_LAYER} && int{UNDO_ACTION_LAYER_TYPE} == int{UNDO_LAYER_TYPE} &&
              int{UNDO_ACTION_PART_PLACEMENT} == int{UNDO_PART_PLACEMENT} &&
              int{UNDO_ACTION_PART_BOM} == int{UNDO_PART_BOM} && int{UNDO_ACTION_MERGED_BOM} == int{UNDO_MERGED_BOM} &&
                  int{UNDO_ACTION_PART_DELETED} == int{UNDO_PART_DELETED} &&
                  int{UNDO_ACTION_PART_ADDED} == int{UNDO_PART_ADDED});

namespace {

void UndoAction(UndoData& data)
{
    if (data.ptr)
        static_cast<IUndoAction*>(data.ptr)->Undo();
}

void RedoAction(UndoData& data)
{
    if (data.ptr)
        static_cast<IUndoAction*>(data.ptr)->Redo();
}

void FreeAction(UndoData& data)
{
    delete static_cast<IUndoAction*>(data.ptr);
    data.ptr = nullptr;
}

}  // namespace

void OffsetExternalNetsWithUndo(int dx, int dy)
{
    if (!GetExternalNets() || (dx == 0 && dy == 0))
        return;
    OffsetExternalNets(dx, dy);
    AddUndoRecord(UNDO_EXTERNAL_NETS_MOVED, new TPt<int>(dx, dy));
}

void AddItemUndoKinds(tagUNDOKIND* kinds)
{
    kinds[UNDO_EXTERNAL_NETS_MOVED] =
        tagUNDOKIND{"external nets moved", ExternalNetsBack, ExternalNetsAgain, FreeExternalNetsOffset};
    kinds[UNDO_DESIGN_ORIGIN] = tagUNDOKIND{"design origin", UndoAction, RedoAction, FreeAction};
    kinds[UNDO_VIRTUAL_PANEL] = tagUNDOKIND{"virtual panel", UndoAction, RedoAction, FreeAction};
    kinds[UNDO_IMAGE_LAYER] = tagUNDOKIND{"image layer mapping", UndoAction, RedoAction, FreeAction};
    kinds[UNDO_LAYER_TYPE] = tagUNDOKIND{"layer type", UndoAction, RedoAction, FreeAction};
    kinds[UNDO_PART_PLACEMENT] = tagUNDOKIND{"part placement", UndoAction, RedoAction, FreeAction};
    kinds[UNDO_PART_BOM] = tagUNDOKIND{"part devices and populated flags", UndoAction, RedoAction, FreeAction};
    kinds[UNDO_MERGED_BOM] = tagUNDOKIND{"merged bill of materials", UndoAction, RedoAction, FreeAction};
    kinds[UNDO_PART_DELETED] = tagUNDOKIND{"parts deleted", UndoAction, RedoAction, FreeAction};
    kinds[UNDO_PART_ADDED] = tagUNDOKIND{"parts added", UndoAction, RedoAction, FreeAction};
    kinds[UNDO_ITEM_ADDED] = tagUNDOKIND{"item added", DeleteAgain, Restore, nullptr};
    kinds[UNDO_ITEM_MODIFIED] = tagUNDOKIND{"item modified", Exchange, Exchange, FreeCopy};
    kinds[UNDO_ITEM_DELETED] = tagUNDOKIND{"item deleted", Restore, DeleteAgain, nullptr};
    kinds[UNDO_SELECT_SET] = tagUNDOKIND{"selected", Unselect, Select, nullptr};
    kinds[UNDO_SELECT_CLEARED] = tagUNDOKIND{"unselected", Select, Unselect, nullptr};
    kinds[UNDO_APERTURE_ADDED] = tagUNDOKIND{"aperture added", RemoveAperture, PutApertureBack, FreeAperture};
    kinds[UNDO_CUSTOM_ADDED] = tagUNDOKIND{"custom definition added", RemoveCustom, PutCustomBack, FreeCustom};
    kinds[UNDO_CUSTOM_DELETED] =
        tagUNDOKIND{"custom definition deleted", PutDeletedCustomBack, DeleteCustomAgain, FreeCustom};
    kinds[UNDO_APERTURE_REPLACED] = tagUNDOKIND{"aperture replaced", ApertureBack, ApertureAgain, FreeReplaced};
    kinds[UNDO_NC_TOOL_ADDED] = tagUNDOKIND{"tool added", RemoveTool, PutToolBack, FreeTool};
    kinds[UNDO_STEP_THICKNESS_ADDED] =
        tagUNDOKIND{"step thickness added", RemoveStepThickness, PutStepThicknessBack, FreeStepThickness};
}

// ---------------------------------------------------------------------------------------
// the recorder port

void CUndoRecorder::BeginUndoFrame() { ::BeginUndoFrame(); }

void CUndoRecorder::EndUndoFrame(const char* label) { ::EndUndoFrame(label ? label : ""); }

void CUndoRecorder::AddUndoRecord(int kind, CLayer* layer, CItemSlot* slot, std::unique_ptr<tagITEMCOPYRECORD> copy)
{
    if (kind == UNDO_ITEM_MODIFIED) {
        if (copy)
            ::AddUndoRecord(kind, copy.release());
        return;
    }
    if (layer && slot && slot->item)
        AddUndoSlotRecord(kind, layer->ID, slot->item->GetStoreIndex());
}

void CUndoRecorder::AddApertureUndoRecord(int dcode, const CAperture& added)
{
    auto record = std::make_unique<tagAPERTUREADDED>();
    record->dcode = dcode;
    record->copy.reset(added.Clone());
    ::AddUndoRecord(UNDO_APERTURE_ADDED, record.release());
}

void CUndoRecorder::AddCustomUndoRecord(int index, const CCustomAp& added)
{
    auto record = std::make_unique<tagCUSTOMADDED>();
    record->index = index;
    record->copy = added;
    ::AddUndoRecord(UNDO_CUSTOM_ADDED, record.release());
}

void CUndoRecorder::AddCustomDeletedUndoRecord(int index, const CCustomAp& deleted)
{
    auto record = std::make_unique<tagCUSTOMADDED>();
    record->index = index;
    record->copy = deleted;
    ::AddUndoRecord(UNDO_CUSTOM_DELETED, record.release());
}

void CUndoRecorder::AddApertureChangeUndoRecord(int dcode, const CAperture& before, const CAperture& after)
{
    auto record = std::make_unique<tagAPERTUREREPLACED>();
    record->dcode = dcode;
    record->before.reset(before.Clone());
    record->after.reset(after.Clone());
    ::AddUndoRecord(UNDO_APERTURE_REPLACED, record.release());
}

void CUndoRecorder::AddStepThicknessUndoRecord(int index, const CST_Data& added)
{
    auto record = std::make_unique<tagSTEPADDED>();
    record->index = index;
    record->copy = added;
    ::AddUndoRecord(UNDO_STEP_THICKNESS_ADDED, record.release());
}

void CUndoRecorder::AddToolUndoRecord(CLayer& layer, int tool)
{
    CNCToolTable* table = layer.GetNCToolTable();
    const CNCTool* added = table ? table->FindTool(tool) : nullptr;
    if (!added)
        return;
    auto record = std::make_unique<tagTOOLADDED>();
    record->layerId = layer.ID;
    record->number = tool;
    record->copy = std::make_unique<CNCTool>(*added);
    ::AddUndoRecord(UNDO_NC_TOOL_ADDED, record.release());
}

void CUndoRecorder::AddActionUndoRecord(int kind, std::unique_ptr<IUndoAction> action)
{
    if (action && (kind == UNDO_ACTION_ORIGIN || kind == UNDO_ACTION_VIRTUAL_PANEL || kind == UNDO_ACTION_LAYER_MAPPING ||
                   kind == UNDO_ACTION_LAYER_TYPE || kind == UNDO_ACTION_PART_PLACEMENT ||
                   kind == UNDO_ACTION_PART_BOM || kind == UNDO_ACTION_MERGED_BOM || kind == UNDO_ACTION_PART_DELETED ||
                   kind == UNDO_ACTION_PART_ADDED))
        ::AddUndoRecord(kind, action.release());
}

void CUndoRecorder::ResetUndo() { ::ResetUndo(); }

bool CUndoRecorder::SetUndoRecording(bool on) { return ::SetUndoRecording(on); }

// An unknown kind is reported by every record, recording or not.
bool CUndoRecorder::RecordsAddedItems() const { return !FindUndoKind(UNDO_ITEM_ADDED) || ::IsUndoRecording(); }

void CUndoRecorder::DesignDataReset()
{
    CUndoStack* previous = &CurrentUndoStack();
    SetUndoStack(nullptr);
    if (GetDesignEnv().Undo == 1)
        ::ResetUndo();
    else
        ClearUndo();
    SetUndoStack(previous);
}
