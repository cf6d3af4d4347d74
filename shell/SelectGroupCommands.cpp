/*
 * Adds items to the select group or removes them, as one command with several input modes. The
 * start functions store the direction in shared state, and the group filter's mode then decides
 * which prompt, input handler and end callback are installed. The handlers turn points into an
 * item, a net or a window's contents and pass them to ApplyToSelectGroup under a descriptive
 * label. The restart callback is the start function of the stored direction, so a changed filter
 * leads back through the same choice of mode.
 */
#include "shell/SelectGroupCommands.h"

#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/PromptLine.h"
#include "commands/add/PointEntry.h"
#include "commands/edit/RubberBands.h"
#include "commands/edit/SelectFilter.h"
#include "commands/edit/SelectGroup.h"
#include "core/Log.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "macro/MacroRecorder.h"
#include "model/Browse.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "platform/Clock.h"
#include "shell/AddCommandSteps.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/ViewCommands.h"
#include "view/ViewHost.h"
#include "view/ViewInput.h"
#include "view/ViewWindow.h"

namespace {

constexpr int kCmdViewSelections = 2970;

// What the start functions leave for the input handlers: the direction and the window being drawn.
struct tagGROUPCOMMAND {
    bool add = true;
    CSelectGroupWindow window;
};

tagGROUPCOMMAND& State()
{
    static CSessionValue<tagGROUPCOMMAND> state(SessionTier::Shell, "shell.selectGroupCommand");
    return *state;
}

void RecordPoint(const TPt<int>& p)
{
    RecordMacroLine("SELECTGROUP");
    RecordMacroPoint(-1, false, p.x, p.y, -1);
}

// Reads the direction at the moment of the call, so it must be stored before a callback is
// installed.
CommandRestartCallback Restart() { return State().add ? StartGroupAdd : StartGroupRemove; }

// ---- item and net modes ----------------------------------------------------------------------

void EndSelectGroupPick(std::intptr_t)
{
    RestoreDrawingWndProc();
    DisablePointEntry();
    SetPrompt(nullptr, nullptr);
    SetCurrentCommand(-1);
    GetEnvironment().ShowPickBox(false);
}

// Shared by item and net mode, which differ in prompt and handler. A pick does not end the
// command, so further ones can follow until it is cancelled.
void StartPick(const char* prompt, ViewInputHandler input)
{
    SetPrompt("Select Group", prompt);
    SetActiveCommand(EndSelectGroupPick, 0, Restart(), 0);
    SetDrawingWndProc(input);
    EnablePointEntry();
    GetEnvironment().ShowPickBox(true);
}

// The item a press picks among the group filter's items not yet in the group (add) or in it
// (remove); several hits go to the choice among them, whose Cancel picks nothing.
CDbItem* PickItem(const TPt<int>& point, bool add, bool anyItem)
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return nullptr;
    RefreshAllGrids(design);
    // Net mode scans with the plain filter: an item already in the group can still lead to a net
    // with members to add, so the group test is left to CollectGroupNet.
    CDbBrowse browse = anyItem ? CDbBrowse(GroupSelectFilter()) : GroupBrowser(GroupSelectFilter(), add);
    // The filter may name no design; the browse then works on the current one.
    if (!browse.owner)
        browse.owner = design;
    // Zero or less means that nothing was hit or the choice was cancelled.
    if (browse.PickScan(point, nullptr, true) <= 0)
        return nullptr;
    return browse.GetPickedItem();
}

int PickInput(const tagVIEWEVENT& event, bool net)
{
    if (event.message == kMsgTypedPoint || event.message == kMsgLButtonDown) {
        const TPt<int> point = AddEventPoint(event);
        // Recorded before the item is looked up, so points that hit nothing are in the macro as
        // well.
        RecordPoint(point);
        const bool add = State().add;
        CDbItem* item = PickItem(point, add, net);
        if (!item)
            return 0;
        if (!net) {
            ApplyToSelectGroup(add, {CDbSelectedItem{0, item->GetLayer()->GetSlot(item->GetStoreIndex())}},
                               "Select Group Item");
            return 0;
        }
        ApplyToSelectGroup(add, CollectGroupNet(GroupSelectFilter(), add, item->GetNet()), "Select Group Net");
        return 0;
    }
    if (IsCancelEvent(event)) {
        EndActiveCommand();
        return 0;
    }
    return ProgramDrawingInput(event);
}

// ---- window mode -------------------------------------------------------------------------------

void EraseBox()
{
    tagRUBBERBAND& band = State().window.Band();
    DrawRubberBox(CurrentOverlayPort(), 0, 0, kRubberErase, &band);
}

void EndSelectGroupWindow(std::intptr_t)
{
    tagGROUPCOMMAND& state = State();
    // The band and the cross hair need removing only after a first corner. The box is erased
    // before the band is popped and the window cancelled, because erasing draws from that band.
    if (state.window.HasFirstCorner()) {
        EraseCrossHair();
        EraseBox();
        PopRubberBand();
        state.window.Cancel();
    }
    RestoreDrawingWndProc();
    DisablePointEntry();
    SetPrompt(nullptr, nullptr);
    SetCurrentCommand(-1);
}

int StartSelectGroupWindow()
{
    // Forgets a corner left from before, so the next press counts as the first one.
    State().window.Cancel();
    SetPrompt("Select Group", "enter first point...");
    SetActiveCommand(EndSelectGroupWindow, 0, Restart(), 0);
    SetDrawingWndProc(SelectGroupWindowInput);
    EnablePointEntry();
    return 1;
}

// Works at once on the item the filter's browse already gives as picked: no point is awaited and
// no input handler is installed.
void SelectGroupItemIndex()
{
    const bool add = State().add;
    CDbBrowse browse(GroupSelectFilter());
    if (!browse.owner)
        browse.owner = GetLayerTable();
    CDbItem* item = browse.GetPickedItem();
    if (!item || !item->GetLayer())
        return;
    ApplyToSelectGroup(add, {CDbSelectedItem{0, item->GetLayer()->GetSlot(item->GetStoreIndex())}},
                       "Select Group Item Index");
}

int StartInMode(std::intptr_t argument, bool add)
{
    // Stored first, since Restart and the handlers read it. The modes below are tested in a fixed
    // order, so with several bits set the first match wins: window, net, user data, item, index.
    State().add = add;
    const uint32_t mode = GroupSelectFilter().mode;
    if (mode & (kSelectWindow | kSelectWindowXing))
        return StartSelectGroupWindow();
    if (mode & kSelectNet) {
        StartPick("select Net...", SelectGroupNetInput);
        return 1;
    }
    if (mode & kSelectUserData) {
        RecordMacroLine("SELECTGROUP");
        SelectGroupUserData(GroupSelectFilter(), add);
        // The dialog was cancelled: item mode from now on, and the command goes on in it.
        GroupSelectFilter().mode = kSelectItem;
        SelectFilterBar().Refresh(GetLayerTable(), GetDesignEnv().MacroRunning != 0, GetEnvironment().SelectGroupCount);
        SelectFilterViews().ShowBar(true);
        // The mode is now item alone, so this call ends in the item branch and goes no deeper.
        return StartInMode(argument, add);
    }
    if (mode & kSelectItem) {
        StartPick("select item...", SelectGroupItemInput);
        return 1;
    }
    if (mode & kSelectIndex) {
        SelectGroupItemIndex();
        return 1;
    }
    if (add)
        LogAssume("Selgrp.cpp", __LINE__);
    return 0;
}

// ---- the dispatcher's operations ---------------------------------------------------------------

class CProgramSelectionCommands final : public ISelectionCommands {
public:
    bool ShowSelectFilter(const tagSELECTREQUEST& request) override
    {
        CSelectFilter& filter = request.groupFilter ? GroupSelectFilter() : CurrentSelectFilter();
        filter.mode &= ~request.clearModeBits;
        // The list of kinds becomes an array of flags indexed by kind; a number outside the range,
        // such as -1, is skipped.
        std::vector<int> types(kFilterKinds, 0);
        for (int kind : request.kinds)
            if (kind >= 0 && kind < kFilterKinds)
                types[static_cast<size_t>(kind)] = 1;
        // The leading :: reaches the free function; without it the name would mean this method.
        return ::ShowSelectFilter(filter, request.title, static_cast<uint32_t>(request.mode), types, request.layerMask,
                                  request.recordingOnly, false);
    }
    void ClearSelectGroup() override { ::ClearSelectGroup(GetLayerTable()); }
    void AddSelectionToGroup() override { StartGroupAdd(0); }
    void RemoveSelectionFromGroup() override { StartGroupRemove(0); }
};

}  // namespace

int StartGroupAdd(std::intptr_t argument)
{
    SetCurrentCommand(kCmdSelectAdd);
    ShowSelectGroupHighlight();
    return StartInMode(argument, true);
}

int StartGroupRemove(std::intptr_t argument)
{
    SetCurrentCommand(kCmdSelectRemove);
    return StartInMode(argument, false);
}

int RestartGroupCommand(int number) { return number == kCmdSelectAdd ? StartGroupAdd(0) : StartGroupRemove(0); }

int SelectGroupItemInput(const tagVIEWEVENT& event) { return PickInput(event, false); }
int SelectGroupNetInput(const tagVIEWEVENT& event) { return PickInput(event, true); }

int SelectGroupWindowInput(const tagVIEWEVENT& event)
{
    tagGROUPCOMMAND& state = State();
    const bool press = event.message == kMsgTypedPoint || event.message == kMsgLButtonDown;
    // Presses and releases both go to Click, which decides from the point, the time and the kind
    // of event whether it is a corner, a finished window or nothing.
    if (press || event.message == kMsgLButtonUp) {
        const TPt<int> point = AddEventPoint(event);
        // During a macro the time threshold is 0, because replayed points can follow each other
        // without delay.
        const uint64_t minTicks = GetDesignEnv().MacroRunning ? 0 : kWindowMinTicks;
        switch (state.window.Click(point, TickCount(), !press, minTicks)) {
        case CSelectGroupWindow::Step::Ignored:
            return 0;
        case CSelectGroupWindow::Step::FirstCorner: {
            tagRUBBERBAND& band = state.window.Band();
            const tagVIEWCOORDS view = CurrentViewCoords();
            // The band is fitted to the current view before it is pushed.
            ReanchorRubberBand(DrawRubberBox, &band, view);
            PushRubberBand(DrawRubberBox, &band);
            SetPromptText("enter second point...");
            return 0;
        }
        case CSelectGroupWindow::Step::Window: {
            const TRct<int> window = state.window.Rect();
            // Recorded only when the window is complete, so a cancelled one leaves no line. The
            // first corner comes from the band, the second is the point just entered.
            RecordMacroLine("SELECTGROUP");
            RecordMacroPoint(-1, false, state.window.Band().first.x, state.window.Band().first.y, -1);
            RecordMacroPoint(-1, false, point.x, point.y, -1);
            // The cross hair and the box come off the overlay before the group is changed.
            EraseCrossHair();
            EraseBox();
            PopRubberBand();
            ApplyToSelectGroup(state.add, CollectGroupWindow(GroupSelectFilter(), state.add, window),
                               "Select Group Window");
            SetPromptText("enter first point...");
            return 0;
        }
        }
    }
    if (IsCancelEvent(event)) {
        // The first cancel only drops the pending corner and asks for it again; without one, the
        // command ends.
        if (state.window.HasFirstCorner()) {
            EraseCrossHair();
            EraseBox();
            PopRubberBand();
            state.window.Cancel();
            SetPromptText("enter first point...");
        } else {
            EndActiveCommand();
        }
        return 0;
    }
    return ProgramDrawingInput(event);
}

bool SelectGroupWindowHasFirstCorner() { return State().window.HasFirstCorner(); }

ISelectionCommands& ProgramSelectionCommands()
{
    static CProgramSelectionCommands commands;
    return commands;
}

void RegisterSelectGroupCommands()
{
    // Inverting runs at once and never becomes the active command, so it closes its macro record
    // itself.
    RegisterCommandOperation(kCmdSelectInvert, [](int) {
        if (!GetLayerTable() || !IsDesignOpen())
            return;
        RecordMacroLine("SELECTGROUP");
        InvertSelectGroup(GetLayerTable());
        EndMacroRecordCommand();
    });
    RegisterCommandOperation(kCmdViewSelections, [](int) {
        tagDESIGNENV& env = GetDesignEnv();
        env.Selections = env.Selections ? 0 : 1;
        RunViewOperation(ViewOp::Redraw);
    });
}
