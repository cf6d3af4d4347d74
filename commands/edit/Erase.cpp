#include "commands/edit/Erase.h"

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "commands/edit/Undo.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/Dimensions.h"
#include "model/PartLinks.h"
#include "platform/UiPort.h"

namespace {

int& DeletedCountValue()
{
    static CSessionValue<int> count(SessionTier::Commands, "commands.eraseCount", 0);
    return *count;
}

void DropDimensions(CDbItem& item)
{
    if (item.GetFlags() & IF_DIMENSION_ANCHOR)
        Dimensions().DeleteItemDimensions(&item);
}

CLayer* LayerOfItem(CLayerTable& design, const CDbItem& item)
{
    return design.IsValidLayer(item.GetLayerNumber(), false) ? design.GetLayer(item.GetLayerNumber()) : nullptr;
}

}  // namespace

tagERASEPROMPTS& ErasePrompts()
{
    static CSessionValue<tagERASEPROMPTS> prompts(SessionTier::Commands, "commands.erasePrompts");
    return *prompts;
}

const char* GetPromptToggleText() { return ErasePrompts().prompts ? "Disable Prompts" : "Enable Prompts"; }

void TogglePrompts()
{
    ErasePrompts().prompts = !ErasePrompts().prompts;
    SetStatusButtonText(GetPromptToggleText());
}

void ApplyErasePromptMode(bool restart)
{
    tagERASEPROMPTS& p = ErasePrompts();
    const tagDESIGNENV& env = GetDesignEnv();
    if (env.MacroRunning) {
        if (!restart && !p.saved) {
            p.saved = true;
            p.savedPrompts = p.prompts;
            p.savedButtonMode = p.buttonMode;
        }
        p.prompts = false;
        p.buttonMode = false;
    } else if (env.Undo) {
        p.buttonMode = true;
    } else {
        p.buttonMode = false;
        p.prompts = true;
    }
    if (!StatusButtonText().empty()) {
        if (p.buttonMode)
            SetStatusButtonText(GetPromptToggleText());
        else
            ShowStatusButton(nullptr, nullptr);
    }
}

void RestoreErasePromptMode()
{
    tagERASEPROMPTS& p = ErasePrompts();
    if (!p.saved)
        return;
    p.prompts = p.savedPrompts;
    p.buttonMode = p.savedButtonMode;
    p.saved = false;
}

int& DeletedItemCount() { return DeletedCountValue(); }

bool DeleteOneItem(CLayer& layer, CDbItem& item)
{
    CUndoFrameScope frame("Delete Item");
    DropDimensions(item);
    if (!layer.DeleteItem(&item, true, false, false))
        return false;
    ++DeletedCountValue();
    return true;
}

int DeleteWorkList(CLayerTable& design, const std::vector<CDbItem*>& items, bool group)
{
    SetPromptText("working...");
    // Ask about part pins before anything changes, so that No leaves everything in place.
    bool pins = false;
    for (CDbItem* item : items)
        if (item && item->GetType() == ITEM_FLASH && PartLinks().PartAffected(&design, item)) {
            pins = true;
            break;
        }
    if (pins && ShowMessage(MsgYesNo | MsgIconQuestion, "Confirm", kPartPinQuestion) != IdYes)
        return -1;
    std::vector<CDbItem*> instances, others;
    for (CDbItem* item : items)
        if (item)
            (item->GetType() == ITEM_INSTANCE && PartLinks().IsPartInstance(item) ? instances : others).push_back(item);
    int deleted = 0;
    {
        const CPartPinConsentGiven asked;
        CUndoFrameScope frame(group ? "Delete Group" : "Delete Window");
        // Part instances first: their parts go with them.
        for (CDbItem* item : instances)
            if (CLayer* layer = LayerOfItem(design, *item); layer && layer->DeleteItem(item, true, false, true))
                ++deleted;
        for (CDbItem* item : others) {
            CLayer* layer = LayerOfItem(design, *item);
            if (!layer)
                continue;
            DropDimensions(*item);
            if (layer->DeleteItem(item, true, false, true))
                ++deleted;
        }
        if (!instances.empty())
            SetPromptText("Updating navigator...");
    }
    DeletedCountValue() += deleted;
    return deleted;
}
