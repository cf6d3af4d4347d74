#include "shell/EditItemCommand.h"

#include <optional>
#include <vector>

#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/PromptLine.h"
#include "commands/add/PointEntry.h"
#include "commands/edit/ItemEditor.h"
#include "commands/edit/SelectFilter.h"
#include "commands/edit/Undo.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/Browse.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "shell/Dispatcher.h"
#include "shell/QueryItemCommand.h"
#include "shell/ShellOperations.h"
#include "shell/ViewCommands.h"
#include "shell/WindowDialogs.h"
#include "view/ItemQuery.h"
#include "view/ViewInput.h"
#include "view/ViewWindow.h"

namespace {

constexpr unsigned kEditItemLayerMask = 0x2FFFFC8;
constexpr int kEditItemKeyN = 'N', kEditItemKeyP = 'P';

std::vector<int> EditItemKinds()
{
    return CSelectFilter::MakeKindArray({ITEM_FLASH, ITEM_DRAW, ITEM_ARC, ITEM_POLY, ITEM_TEXT, ITEM_DRILL, ITEM_SLOT,
                                         ITEM_INSTANCE, ITEM_DRILLED_CIRCLE, ITEM_DRILLED_TEXT, ITEM_MILL_PATH,
                                         ITEM_MILL_CIRCLE});
}

bool& EditorOpen()
{
    static CSessionValue<bool> open(SessionTier::Shell, "shell.itemEditorOpen", false);
    return *open;
}

void RefreshWindow()
{
    if (IWindowDialogs* w = WindowDialogs())
        w->RefreshItemEditor();
}

void FillFromQuery(int layer, int64_t index, const std::optional<TPt<int>>&)
{
    CLayerTable* design = GetLayerTable();
    if (!design || !design->IsValidLayer(layer, true))
        return;
    CLayer* l = design->GetLayer(layer);
    CItemSlot* slot = l->HasStorage() && index >= 0 && index < l->GetSlotCount() ? l->GetSlot(index) : nullptr;
    if (slot && slot->HasLiveItem())
        ItemEditor().Fill(*l, *slot->item);
    RefreshWindow();
}

int ActiveLayerOr(int layer)
{
    CLayerTable* design = GetLayerTable();
    if (design && design->IsValidLayer(layer, true))
        return layer;
    return GetDesignEnv().ActiveLayer;
}

void GoToIndex(int64_t index)
{
    CItemEditor& ed = ItemEditor();
    CDbItem* item = ed.Current();
    if (item && index == ed.CurrentIndex()) {
        ed.Reset();
        RefreshWindow();
        return;
    }
    const int layer = item ? item->GetLayerNumber() : GetDesignEnv().ActiveLayer;
    PickQueryItem(QueryPick::GoTo, {}, index, layer, nullptr);
}

}  // namespace

int StartEditItem(std::intptr_t restart)
{
    if (!restart || !EditorOpen()) {
        SetQueryItemCallback(FillFromQuery);
        ResetQueryTarget();
        ItemEditor().Init();
        if (IWindowDialogs* w = WindowDialogs())
            w->OpenItemEditor(ItemEditor());
        EditorOpen() = true;
    }
    SetPrompt("Edit Item", "select item...(N)ext, (P)rev");
    SetActiveCommand(EndEditItem, 0, StartEditItem, 1);
    SetDrawingWndProc(EditItemViewInput);
    EnablePointEntry();
    GetEnvironment().ShowPickBox(true);
    SetCurrentCommand(kCmdEditItem);
    return 1;
}

int EditItemViewInput(const tagVIEWEVENT& event)
{
    if (event.message == kMsgTypedPoint || event.message == kMsgLButtonDown) {
        const tagDESIGNENV& env = GetDesignEnv();
        const TPt<int> point = event.message == kMsgTypedPoint ? TPt<int>(env.AbsCoords.x, env.AbsCoords.y)
                                                               : PixelToWorld(event.x, event.y, true);
        PickQueryItem(QueryPick::AtPoint, point, 0, 0, nullptr);
        return 0;
    }
    if (event.message == kMsgKeyDown && !(event.modifiers & (kModShift | kModCtrl | kModAlt))) {
        const int key = event.key >= 'a' && event.key <= 'z' ? event.key - 'a' + 'A' : event.key;
        if (key == kEditItemKeyN || key == kEditItemKeyP) {
            EditItemStep(key == kEditItemKeyN);
            return 0;
        }
    }
    if (IsCancelMessage(event.message, static_cast<unsigned long long>(event.key), 0)) {
        EndActiveCommand();
        return 0;
    }
    return ProgramDrawingInput(event);
}

void EndEditItem(std::intptr_t argument)
{
    if (GetDesignEnv().DesignLoaded)
        ClearItemQuery();
    RestoreDrawingWndProc();
    DisablePointEntry();
    if (argument != kEndStepFinished) {
        if (IWindowDialogs* w = WindowDialogs())
            w->CloseItemEditor();
        EditorOpen() = false;
        SetQueryItemCallback(nullptr);
        SetCurrentCommand(-1);
    }
    GetEnvironment().ShowPickBox(false);
    SetPrompt(nullptr, nullptr);
    RunViewOperation(ViewOp::Redraw);
}

void EditItemOf(CDbItem& item)
{
    const int layer = item.GetLayerNumber();
    const int64_t index = item.GetStoreIndex();
    if (IsCommandActive())
        EndActiveCommand();
    ShowSelectFilter(CurrentSelectFilter(), "Edit Item", kSelectItem, EditItemKinds(), kEditItemLayerMask, false,
                     false);
    StartEditItem(0);
    CLayerTable* design = GetLayerTable();
    if (design && design->IsValidLayer(layer, true))
        if (CItemSlot* slot = design->GetLayer(layer)->GetSlot(index); slot && slot->HasLiveItem())
            PickQueryItem(QueryPick::Given, {}, 0, 0, slot->item);
}

void EditItemGoTo()
{
    CItemEditor& ed = ItemEditor();
    const std::optional<int64_t> index = ParseSequenceNumber(ed.seqNo);
    const long typed = std::strtol(ed.layerText.c_str(), nullptr, 10);
    const int layer = ActiveLayerOr(static_cast<int>(typed - 1));
    ed.layerText = std::to_string(layer + 1);
    if (!index)
        return;
    CDbItem* item = ed.Current();
    if (item && item->GetLayerNumber() == layer && *index == ed.CurrentIndex()) {
        ed.Reset();
        RefreshWindow();
        return;
    }
    PickQueryItem(QueryPick::GoTo, {}, *index, layer, nullptr);
}

void EditItemStep(bool next)
{
    CItemEditor& ed = ItemEditor();
    CDbItem* item = ed.Current();
    const int layer = item ? item->GetLayerNumber() : GetDesignEnv().ActiveLayer;
    const int64_t index = item ? ed.CurrentIndex() : 0;
    PickQueryItem(next ? QueryPick::Next : QueryPick::Previous, {}, index, layer, nullptr);
}

void EditItemFindNext(EditItemFind what)
{
    CItemEditor& ed = ItemEditor();
    if (what == EditItemFind::Point) {
        if (const std::optional<TPt<int>> p = ed.TypedPoint()) {
            GetDesignEnv().AbsCoords.x = p->x;
            GetDesignEnv().AbsCoords.y = p->y;
            CurrentViewInputHandler()(tagVIEWEVENT{kMsgTypedPoint, 0, 0, 0, 0, 1});
        }
        return;
    }
    const int64_t found = what == EditItemFind::Number ? ed.FindByNumber()
        : what == EditItemFind::Net                    ? ed.FindByNet()
                                                       : ed.FindByUserData();
    if (found >= 0)
        GoToIndex(found);
}

void EditItemApply()
{
    CItemEditor& ed = ItemEditor();
    ed.Apply();
    if (CDbItem* item = ed.Current())
        PickQueryItem(QueryPick::GoTo, {}, ed.CurrentIndex(), item->GetLayerNumber(), nullptr);
    else
        ClearItemQuery();
    RunViewOperation(ViewOp::Redraw);
    RefreshWindow();
}

void EditItemUndo()
{
    UndoLast(true);
    RunViewOperation(ViewOp::Redraw);
    CItemEditor& ed = ItemEditor();
    if (CDbItem* item = ed.Current())
        PickQueryItem(QueryPick::GoTo, {}, ed.CurrentIndex(), item->GetLayerNumber(), nullptr);
    else {
        ed.canApply = false;
        RefreshWindow();
    }
}

void EditItemRedraw()
{
    RunViewOperation(ViewOp::Redraw);
    CItemEditor& ed = ItemEditor();
    if (CDbItem* item = ed.Current())
        PickQueryItem(QueryPick::GoTo, {}, ed.CurrentIndex(), item->GetLayerNumber(), nullptr);
}

void EditItemClose()
{
    if (IsCommandActive() && GetActiveEndCallback() == EndEditItem)
        EndActiveCommand();
}

void RegisterEditItemCommand()
{
    RegisterCommandOperation(kCmdEditItem, [](int) {
        if (!GetLayerTable() || !IsDesignOpen())
            return;
        if (!ShowSelectFilter(CurrentSelectFilter(), "Edit Item", kSelectItem, EditItemKinds(), kEditItemLayerMask,
                              IsRecordingOnly(), false))
            return;
        StartEditItem(0);
    });
}
