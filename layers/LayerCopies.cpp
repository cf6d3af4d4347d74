// Copies of a layer's items onto another layer, plain or moved and transformed, and the purge of
// deleted items from a design.
#include <memory>
#include <string>

#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "core/Transform.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/MacroCommands.h"
#include "layers/NcTools.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/NcItems.h"
#include "model/UndoRecorder.h"
#include "platform/UiPort.h"

namespace {

// The number the tool table maps a tool to; -1 when the table lacks the tool.
int MappedTool(INcToolTable* table, int tool)
{
    if (!table || !table->HasTool(tool))
        return -1;
    for (const auto& [number, mapped] : table->RenumberedTools())
        if (number == tool)
            return mapped;
    return tool;
}

bool HasDeletedSlots(const CLayer& layer)
{
    for (int64_t i = 0, n = layer.GetSlotCount(); i < n; ++i) {
        const CItemSlot* s = layer.GetSlot(i);
        if (s && (!s->item || !s->IsLive()))
            return true;
    }
    return false;
}

}  // namespace

bool CLayer::CopyTransformedFrom(const CLayer& source, const TPt<int>& offset, const CTransform& transform)
{
    if (!m_items)
        Init(false);
    if (!source.m_items)
        return true;
    INcToolTable* sourceTools = const_cast<CLayer&>(source).GetToolTableEntry();
    for (int64_t i = 0, n = source.m_items->GetCount(); i < n; ++i) {
        CItemSlot* s = source.m_items->SlotAt(i);
        if (!s || !s->HasLiveItem() || (s->item->GetFlags() & (IF_PILOT_HOLE | IF_PERFORATION_HOLE)))
            continue;
        std::unique_ptr<CDbItem> clone(s->item->Clone());
        clone->Offset(offset);
        clone->Transform(transform);
        if (clone->IsGerber() && m_apertures) {
            const int d = clone->GetDCodeValue();
            if (d >= 0 && d < kDCodeCount) {
                const int mapped = m_apertures->MapDCode(d);
                if (mapped > 0)
                    static_cast<CDbGerber*>(clone.get())->SetDCode(mapped);
            }
        } else if (clone->IsNC()) {
            NcItems().SetItemTool(clone.get(), MappedTool(sourceTools, clone->GetTool()));
        }
        if (!AddItem(clone.get(), s->state & SLOT_STATE_MASK & ~SLOT_SELECTED, false, true))
            return false;
    }
    return true;
}

bool CLayer::PurgeDeletedItems()
{
    if (!m_items)
        return true;
    CLayer temp(LF_TEMPORARY, m_owner, 0);
    temp.Type = Type;
    temp.m_apertures = m_apertures;
    temp.m_toolTable = m_toolTable;
    temp.flags |= LF_REDLINE;  // no redline layer for the copy
    temp.Init(false);
    temp.flags &= ~LF_REDLINE;
    if (!temp.CopyItemsFrom(*this, true)) {
        temp.Clear(true);
        return false;
    }
    // Only the storage is renewed: unlike a cleared layer, this one keeps its id, type, name,
    // comments, aperture list name, redline layer and what other subsystems hold for it.
    const STRID apList = ApList;
    std::vector<std::string> comments = m_comments;
    {
        std::lock_guard<std::recursive_mutex> lock(m_owner->StorageLock());
        for (int64_t i = 0, n = m_items->GetCount(); i < n; ++i)
            UnhookSlot(m_items->SlotAt(i));
    }
    FreeStorage();
    Init(false);
    ApList = apList;
    m_comments = std::move(comments);
    const bool ok = CopyItemsFrom(temp, true);
    temp.Clear(true);
    return ok;
}

bool PurgeDeletedItems(CLayerTable* table)
{
    if (!table)
        return false;
    if (ShowMessage(0x34, "Warning",
                    "Purge will DESTROY current UNDO/REDO information and\nPURGE deleted items from all layers!\n"
                    "Continue?") != IdYes)
        return false;
    MacroCommands().RecordMacroCommand(MACRO_COMMAND_PURGE);
    return PurgeDeletedItemsNow(table);
}

bool PurgeDeletedItemsNow(CLayerTable* table)
{
    if (!table)
        return false;
    SetPrompt("Purge", "working...");
    UiPort().SetBusy(true, false);
    // The undo records name items by their slots, which the purge renumbers.
    if (GetDesignEnv().Undo)
        UndoRecorder().ResetUndo();
    CEnvironment& env = GetEnvironment();
    const bool ncUpdate = env.NcUpdate;
    env.NcUpdate = false;
    bool ok = true;
    for (int n = 0; n < table->GetCount(); ++n) {
        CLayer* layer = table->GetLayer(n);
        if (!layer || layer->GetSlotCount() == 0 || !HasDeletedSlots(*layer))
            continue;
        if (!layer->PurgeDeletedItems()) {
            // The layer keeps its items, deleted ones included.
            AddLogLine(
                "Purge: the items of layer " + layer->GetLabel() + " could not be copied; the layer is unchanged.", 3);
            ok = false;
            break;
        }
    }
    env.NcUpdate = ncUpdate;
    UiPort().SetBusy(false, false);
    SetPrompt(nullptr, nullptr);
    return ok;
}

int FirstFlaggedLayer(const CLayerTable& table)
{
    for (int n = 0; n < table.GetCount(); ++n) {
        CLayer* layer = table.GetLayer(n);
        if (layer && layer->loaded && !layer->IsEmpty(true))
            return n;
    }
    return -1;
}
