/*
 * Moves whole layers so that an item picked on each lines up with a base item. AlignLayerViewInput
 * passes clicks and typed points to AlignAt: the first hit becomes the base, and each later hit on
 * another layer offers to align that layer. The base stays picked until a cancel, so several
 * layers can be aligned to it in turn. The session state keeps the base, the highlighted items and
 * the layer and D-code to restore at the end.
 */
#include "shell/AlignLayerCommand.h"

#include <cstdio>
#include <initializer_list>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/ServicePorts.h"
#include "commands/add/AlignLayer.h"
#include "commands/add/PointEntry.h"
#include "commands/edit/SelectFilter.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "macro/MacroRecorder.h"
#include "model/Browse.h"
#include "model/DbItem.h"
#include "model/Highlights.h"
#include "model/ItemStore.h"
#include "platform/UiPort.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"
#include "shell/ViewCommands.h"
#include "view/ViewHost.h"
#include "view/ViewWindow.h"

// The cancel test of interactive input (appsvc/AbortCheck.h, whose message names clash with the
// shell's own).
bool IsCancelMessage(int message, unsigned long long wParam, long long lParam);

namespace {

constexpr const char* kAlignTitle = "Align Layer";
constexpr const char* kSelectBase = "select base item...";
constexpr const char* kSelectAligned = "select item on layer to align...";
constexpr int kMacroKeywordAlign = 0x1099;  // ALIGNLAYERS
constexpr unsigned kAlignLayerMask = 0x6FFFFC8;

struct tagALIGNLAYER {
    bool basePicked = false;
    // Layer number and store index rather than a pointer, since a move replaces items.
    int baseLayer = -1;
    std::int64_t baseIndex = -1;
    TPt<int> basePoint{0, 0};
    // Picks since the base was chosen, the base and misses included. StartAlignLayer merely tests
    // it for more than zero, to show the right prompt after a restart.
    int count = 0;
    int savedLayer = 0;
    int savedDcode = 0;
    // What the view shows highlighted: the base, and while the question is asked the picked item.
    CDbSelectedList shown;
    int highlight = -1;
};

tagALIGNLAYER& Align()
{
    static CSessionValue<tagALIGNLAYER> state(SessionTier::Shell, "shell.alignLayer");
    return *state;
}

// Null for an invalid layer, an index out of range or an empty slot, so callers can tell that a
// remembered item has gone.
CDbItem* ItemAt(int layerNumber, std::int64_t index)
{
    CLayerTable* design = GetLayerTable();
    if (!design || !design->IsValidLayer(layerNumber, false) || index < 0)
        return nullptr;
    CLayer* layer = design->GetLayer(layerNumber);
    if (index >= layer->GetSlotCount())
        return nullptr;
    CItemSlot* slot = layer->GetSlot(index);
    return slot ? slot->item : nullptr;
}

CDbItem* PickAlignItem(const TPt<int>& point)
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return nullptr;
    return PickFilteredItem(*design, point);
}

// An item with a tool sets the current tool, and its D-code is looked at only if it has none. The
// layer and D-code changed here are the ones EndAlignLayer puts back from the saved values.
void MakeBaseItemCurrent(const CDbItem& base)
{
    CEnvironment& environment = GetEnvironment();
    environment.SetActiveLayer(base.GetLayerNumber(), true);
    if (base.GetTool() >= 0)
        environment.SetCurrentTool(base.GetTool(), true);
    else if (base.GetDCodeValue() >= 0)
        environment.SetCurrentDcode(base.GetDCodeValue(), true);
}

CDbSelectedItem SelectedItemOf(CDbItem& item)
{
    CLayer* layer = item.GetLayer();
    return CDbSelectedItem{0, layer ? layer->GetSlot(item.GetStoreIndex()) : nullptr};
}

// The items drawn highlighted (none: the highlight goes); the view is drawn again with them.
void ShowHighlighted(tagALIGNLAYER& s, std::initializer_list<CDbItem*> items)
{
    s.shown.clear();
    for (CDbItem* item : items)
        if (item)
            s.shown.push_back(SelectedItemOf(*item));
    // The highlight procedure is given the address of s.shown, so it is registered once and later
    // calls just change the list in place. An empty list takes the registration away and sets the
    // id back to -1, ready for the next one.
    IHighlights& table = Highlights();
    if (s.shown.empty()) {
        if (s.highlight >= 0)
            table.RemoveHighlightProc(s.highlight);
        s.highlight = -1;
    } else if (s.highlight < 0) {
        s.highlight =
            table.AddHighlightProc(table.StandardProc(HighlightKind::ItemList), &s.shown, &QueryHighlightColor());
    }
    AutoRedraw();
}

// The saved layer and D-code are left alone, because the command may go on and still has to
// restore them at its end.
void ForgetBase(tagALIGNLAYER& s)
{
    ShowHighlighted(s, {});
    s.basePicked = false;
    s.baseLayer = -1;
    s.baseIndex = -1;
    s.count = 0;
}

void AlignAt(const TPt<int>& point)
{
    tagALIGNLAYER& s = Align();
    RecordMacroPoint(kMacroKeywordAlign, true, point.x, point.y, -1);
    SetLastEnteredPoint(point.x, point.y);
    CDbItem* picked = PickAlignItem(point);
    if (!s.basePicked) {
        // A miss while seeking the base changes nothing in the state; the point has already been
        // recorded.
        if (!picked)
            return;
        s.basePicked = true;
        s.baseLayer = picked->GetLayerNumber();
        s.baseIndex = picked->GetStoreIndex();
        // The alignment starts from the point the user gave, not from a position read out of the
        // item.
        s.basePoint = point;
        ShowSelectedCount(1);
        ShowHighlighted(s, {picked});
        MakeBaseItemCurrent(*picked);
        SetPrompt(kAlignTitle, kSelectAligned);
        ++s.count;
        return;
    }
    ++s.count;
    if (!picked)
        return;
    ShowSelectedCount(1);
    // Looked up afresh for each pick; if the base has gone, the pick is ignored.
    CDbItem* base = ItemAt(s.baseLayer, s.baseIndex);
    if (!base)
        return;
    // The base's own layer cannot be aligned to itself; a beep is the only answer.
    if (picked->GetLayerNumber() == s.baseLayer) {
        ViewHost().Beep();
        return;
    }
    CLayerTable* design = GetLayerTable();
    CLayer* layer = design ? design->GetLayer(picked->GetLayerNumber()) : nullptr;
    if (!layer)
        return;
    bool align = true;
    // A macro aligns without asking.
    if (!GetDesignEnv().MacroRunning) {
        // The user sees which layer would move while answering.
        ShowHighlighted(s, {base, picked});
        char question[48];
        // Layer numbers count from 0 inside and from 1 for the user: number 4 is shown as "Align
        // layer 5?".
        std::snprintf(question, sizeof question, "Align layer %d?", picked->GetLayerNumber() + 1);
        align = ShowMessage(MsgYesNo | MsgIconQuestion, "Confirm", question) == IdYes;
        // The picked item leaves the highlight list before the move, because the list points at
        // slots of the layer about to be changed.
        ShowHighlighted(s, {base});
    }
    if (align && AlignLayerToBase(*base, s.basePoint, *layer, *picked, point) == AlignResult::CopyFailed)
        AddLogLine("Align Layer: an item of the layer could not be copied; the layer was not moved.", LOG_ERROR);
    // The move replaced the items: the base is the one now in its slot.
    ShowHighlighted(s, {ItemAt(s.baseLayer, s.baseIndex)});
    SetPrompt(kAlignTitle, kSelectAligned);
    AutoRedraw();
}

}  // namespace

// A fresh start saves the layer and D-code before the base can change them. A restart keeps the
// whole state, so a base picked earlier still holds and the prompt asks for the next layer.
int StartAlignLayer(std::intptr_t restart)
{
    tagALIGNLAYER& s = Align();
    SetPrompt(kAlignTitle, kSelectBase);
    if (!restart) {
        // This drops the highlight id, so no highlight may be registered any more; EndAlignLayer
        // sees to that through ForgetBase.
        s = tagALIGNLAYER();
        s.savedLayer = GetDesignEnv().ActiveLayer;
        s.savedDcode = GetDesignEnv().CurrentDcode;
    } else if (s.count > 0) {
        SetPrompt(kAlignTitle, kSelectAligned);
    }
    SetActiveCommand(EndAlignLayer, 0, StartAlignLayer, 1);
    SetDrawingWndProc(AlignLayerViewInput);
    EnablePointEntry();
    GetEnvironment().ShowPickBox(true);
    SetCurrentCommand(kCmdAlignLayer);
    return 1;
}

int AlignLayerViewInput(const tagVIEWEVENT& event)
{
    tagALIGNLAYER& s = Align();
    if (event.message == kMsgTypedPoint) {
        AlignAt(TPt<int>(GetDesignEnv().AbsCoords.x, GetDesignEnv().AbsCoords.y));
        return 0;
    }
    if (event.message == kMsgLButtonDown) {
        AlignAt(PixelToWorld(event.x, event.y, true));
        return 0;
    }
    if (IsCancelMessage(event.message, static_cast<unsigned long long>(event.key), 0)) {
        // With a base picked, a cancel only forgets it and the user may pick another; without one
        // it ends the command.
        if (s.basePicked) {
            ForgetBase(s);
            SetPrompt(kAlignTitle, kSelectBase);
        } else {
            EndActiveCommand();
        }
        return 0;
    }
    return ProgramDrawingInput(event);
}

void EndAlignLayer(std::intptr_t argument)
{
    tagALIGNLAYER& s = Align();
    // After a finished step the prompt, the command number, the base and its highlight stay for
    // the restart. The layer, the D-code and the input handler are put back in either case.
    if (argument != kEndStepFinished) {
        SetPrompt(nullptr, nullptr);
        SetCurrentCommand(-1);
    }
    CEnvironment& environment = GetEnvironment();
    environment.SetActiveLayer(s.savedLayer, true);
    environment.SetCurrentDcode(s.savedDcode, true);
    RestoreDrawingWndProc();
    DisablePointEntry();
    environment.ShowPickBox(false);
    if (argument != kEndStepFinished)
        ForgetBase(s);
}

void RegisterAlignLayerCommand()
{
    RegisterCommandOperation(kCmdAlignLayer, [](int) {
        if (!GetLayerTable() || !IsDesignOpen())
            return;
        // The filter is set up before the command starts, since PickAlignItem finds items through
        // it; cancelling it starts nothing.
        if (!ShowSelectFilter(
                CurrentSelectFilter(), kAlignTitle, kSelectItem,
                CSelectFilter::MakeKindArray({ITEM_FLASH, ITEM_DRAW, ITEM_DRILL, ITEM_MILL_PATH, ITEM_POLY}),
                kAlignLayerMask, IsRecordingOnly(), false))
            return;
        StartAlignLayer(0);
    });
}
