/*
 * Lets a command collect pads by pointing at them and keeps them as layer number and store index
 * pairs. StartPadPickMode and EndPadPickMode bracket the mode; in between, PadPickInput turns view
 * events into the caller's callbacks. The pads vector belongs to the caller and is changed by
 * toggling, cancelling and advancing.
 */
#include "shell/PadPick.h"

#include <algorithm>

#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/PromptLine.h"
#include "appsvc/ViewCoords.h"
#include "assembly/parts/FlashIndex.h"
#include "commands/add/PointEntry.h"
#include "core/TRct.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/NavigatorUpdates.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"
#include "shell/ViewCommands.h"
#include "view/ViewWindow.h"

CDbFlash* ResolvePickedPad(const PickedPad& pad)
{
    CLayerTable* design = GetLayerTable();
    CLayer* layer = design ? design->GetLayer(pad.layer) : nullptr;
    CItemSlot* slot = layer ? layer->GetSlot(pad.index) : nullptr;
    // The slot may since have been emptied or refilled with another kind of item, so the type is
    // checked before the downcast.
    if (!slot || !slot->HasLiveItem() || slot->item->GetType() != ITEM_FLASH)
        return nullptr;
    return static_cast<CDbFlash*>(slot->item);
}

void StartPadPickMode(CommandEndCallback end, CommandRestartCallback restart, ViewInputHandler input)
{
    EnablePointEntry();
    GetEnvironment().ShowPickBox(true);
    SetActiveCommand(end, 0, restart, 1);
    SetDrawingWndProc(input);
}

void EndPadPickMode()
{
    RestoreDrawingWndProc();
    DisablePointEntry();
    GetEnvironment().ShowPickBox(false);
    SetPrompt(nullptr, nullptr);
    SetCurrentCommand(-1);
    AutoRedraw();
}

bool TogglePickedPad(CLayer& layer, const TPt<int>& at, std::vector<PickedPad>& pads)
{
    const CFlashIndex index(&layer, false);
    // The query rectangle has no extent: a pick at (500, 200) asks for (500, 200, 500, 200).
    const std::vector<CDbFlash*> hit = index.Query(TRct<int>(at.x, at.y, at.x, at.y));
    if (hit.empty())
        return false;
    // Where several flashes overlap, only the first hit counts, so one pick changes one entry.
    const PickedPad pad{layer.GetNumber(), hit.front()->GetStoreIndex()};
    if (const auto it = std::find(pads.begin(), pads.end(), pad); it != pads.end())
        pads.erase(it);
    else
        pads.push_back(pad);
    return true;
}

int PadPickInput(const tagVIEWEVENT& event, const PadPickHandlers& h)
{
    if (event.message == kMsgTypedPoint) {
        h.pick(TPt<int>(GetDesignEnv().AbsCoords.x, GetDesignEnv().AbsCoords.y));
        return 0;
    }
    if (event.message == kMsgLButtonDown) {
        h.pick(PixelToWorld(event.x, event.y, false));
        return 0;
    }
    if (event.message == kMsgKeyUp && event.key == h.endKey) {
        h.complete();
        return 0;
    }
    if (IsCancelMessage(event.message, static_cast<unsigned long long>(event.key), 0)) {
        // With three pads held, cancelling leaves two and prompts again; the command ends only
        // once the list is already empty.
        if (h.pads->empty()) {
            EndActiveCommand();
            return 0;
        }
        h.pads->pop_back();
        h.prompt();
        return 0;
    }
    return ProgramDrawingInput(event);
}

void AdvancePadPick(bool made, std::vector<PickedPad>& pads, const std::function<bool()>& next,
                    const std::function<void()>& prompt)
{
    // Emptied even when no part was made; next() is then not called, so the prompt repeats for the
    // same target.
    pads.clear();
    if (made) {
        SetDocumentModified(true);
        UpdateNavigatorPartsAndNets();
        AutoRedraw();
        if (!next()) {
            EndActiveCommand();
            return;
        }
    }
    prompt();
}
