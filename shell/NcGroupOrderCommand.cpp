/*
 * Runs the group order command: a dialog and a select filter set it up, then clicks and keys drive
 * a COrderItemsRun that does the numbering. The session keeps one tagORDERCMD, which the input
 * handler, the begin step and the end step share. BeginOrderItems installs OrderInput, which sorts
 * events into cancel, point and key; EndOrderItems undoes this, and keeps the run alive when only
 * a step has finished so that the command can resume. The run's state steers everything: 0 waits
 * for the starting item, 1 for the next item or a first corner, 2 for the second corner.
 */
#include "shell/NcGroupOrderCommand.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/PromptLine.h"
#include "commands/add/AddShapes.h"
#include "commands/add/PointEntry.h"
#include "commands/edit/SelectFilter.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/Browse.h"
#include "model/DbItem.h"
#include "model/Highlights.h"
#include "model/ItemStore.h"
#include "nc/NcGroupOrder.h"
#include "platform/Clock.h"
#include "shell/AddCommandSteps.h"
#include "shell/CommandKeys.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"
#include "shell/ViewCommands.h"
#include "shell/WindowDialogs.h"
#include "shell/WindowPick.h"
#include "view/Highlights.h"
#include "view/ViewInput.h"
#include "view/ViewWindow.h"
#include "view/ZoomPan.h"

namespace {

constexpr int kCmdSetNcOrder = 2350;
constexpr const char* kOrderTitle = "Order Items";

struct tagORDERCMD {
    std::shared_ptr<COrderItemsRun> run;  // shared: the session resets by copying
    std::uint32_t layerId = 0;  // the order layer, by id: the run must not outlive it
    tagWINDOWPICK pick;
    bool ignoreRelease = false;
    bool started = false;  // the keys are added on the first beginning only
    // The display setting found at the beginning, put back by EndOrderItems.
    int savedOrderNumbers = 0;
};

tagORDERCMD& OrderCmd()
{
    static CSessionValue<tagORDERCMD> state(SessionTier::Shell, "shell.ncGroupOrder");
    return *state;
}

bool OrderMacro() { return GetDesignEnv().MacroRunning != 0; }

// Crossing is tested first and wins if both window bits are set; with neither bit the mode is item
// by item.
int OrderMode()
{
    const std::uint32_t mode = CurrentSelectFilter().mode;
    if (mode & kSelectWindowXing)
        return COrderItemsRun::kWindowCrossing;
    return (mode & kSelectWindow) ? COrderItemsRun::kWindow : COrderItemsRun::kItem;
}

// The order layer while it is still the one the run was made for.
CLayer* OrderLayer()
{
    CLayerTable* design = GetLayerTable();
    tagORDERCMD& s = OrderCmd();
    if (!design || !s.run)
        return nullptr;
    // A negative number means that no layer has this id any more; the callers then stop the
    // command.
    const int n = design->LayerNumberFromId(s.layerId);
    return n >= 0 ? design->GetLayer(n) : nullptr;
}

void OrderPrompt()
{
    tagORDERCMD& s = OrderCmd();
    if (!s.run)
        return;
    const int mode = OrderMode();
    SetPrompt(kOrderTitle, s.run->Prompt(mode).c_str());
    // The starting item is picked by a click in every mode, so state 0 always shows the pick box.
    // In state 1 only item mode picks again; the window modes wait for a corner.
    GetEnvironment().ShowPickBox(s.run->State() == 0 || (s.run->State() == 1 && mode == COrderItemsRun::kItem));
}

// Takes null, so callers can pass Highlighted() unchecked.
void ShowOrderItem(CDbItem* item, bool highlighted)
{
    if (item)
        HighlightItem(item, highlighted ? 0 : kHighlightItemColours, 1, kHighlightCopyRop);
}

// After F, L, N, P or G: the item carrying the number comes into view and is highlighted.
void ShowNumberedItem(CDbItem* before)
{
    CDbItem* item = OrderCmd().run->Highlighted();
    if (!item || item == before)
        return;
    // An item outside the view is brought to its centre. Only when the view stays put is the
    // previous item's highlight taken off by hand.
    if (!item->GetExtents().Intersect(NormalizedRect(ViewWindow()))) {
        EraseCrossHair();
        ViewCommandHost().ViewChanging();
        const TPt<int> at = item->GetLocation();
        CenterViewAt(at.x, at.y);
    } else {
        ShowOrderItem(before, false);
    }
    ShowOrderItem(item, true);
}

bool OrderKey(const tagVIEWEVENT& e)
{
    if (e.message != kMsgKeyDown)
        return false;
    // A key with Shift, Ctrl or Alt never reaches the run. It counts as handled here, or
    // OrderInput would pass it to the program's own input a second time.
    if (e.modifiers & (kModShift | kModCtrl | kModAlt)) {
        ProgramDrawingInput(e);
        OrderPrompt();
        return true;
    }
    tagORDERCMD& s = OrderCmd();
    // Read before Key(), which may move the run to another item; ShowNumberedItem compares the
    // two.
    CDbItem* before = s.run->Highlighted();
    if (!s.run->Key(static_cast<char>(e.key)))
        return false;
    ShowNumberedItem(before);
    OrderPrompt();
    return true;
}

void OrderCancel()
{
    tagORDERCMD& s = OrderCmd();
    s.ignoreRelease = true;
    // Cancel() may change the state, so the old one is kept to tell an open window from a
    // highlighted item. When Cancel() returns false there is nothing left to step back from and
    // the command ends.
    const int state = s.run->State();
    if (!s.run->Cancel()) {
        EndActiveCommand();
        return;
    }
    if (state == 2) {
        EraseCrossHair();
        DropWindowPick(s.pick);
    } else {
        ShowOrderItem(s.run->Highlighted(), false);
    }
    OrderPrompt();
}

void OrderPoint(const tagVIEWEVENT& e)
{
    tagORDERCMD& s = OrderCmd();
    CLayerTable* design = GetLayerTable();
    const bool up = e.message == kMsgLButtonUp;
    // A click that has already been acted on sets ignoreRelease, so that its button release is not
    // taken as a new point. Any other point event clears the flag, so it can't swallow the release
    // of a later click.
    if (up && s.ignoreRelease) {
        s.ignoreRelease = false;
        return;
    }
    s.ignoreRelease = false;
    const TPt<int> p = AddEventPoint(e);
    const int mode = OrderMode();
    COrderItemsRun& run = *s.run;
    switch (run.State()) {
    case 0: {
        if (up)
            return;
        CDbItem* item = design ? PickFilteredItem(*design, p) : nullptr;
        if (!item)
            return;
        run.PickItem(item, mode);
        ShowOrderItem(run.Highlighted(), true);
        s.ignoreRelease = true;
        break;
    }
    case 1:
        if (up)
            return;
        ShowOrderItem(run.Highlighted(), false);
        if (mode == COrderItemsRun::kItem) {
            CDbItem* item = design ? PickFilteredItem(*design, p) : nullptr;
            // A miss goes to the run as null as well; only the drawing below depends on a hit.
            run.PickItem(item, mode);
            if (item) {
                EraseCrossHair();
                HighlightItem(item, GetDesignEnv().BkColor, 1, kHighlightCopyRop);
                ShowOrderItem(item, false);
                AutoRedraw();
                s.ignoreRelease = true;
            }
        } else {
            // ignoreRelease stays off here: the release of this press arrives in state 2, so a
            // window can be dragged as well as clicked. Released on the same point, it is ignored
            // and the second click completes the window.
            run.FirstCorner();
            s.pick.first = p;
            s.pick.firstMs = TickCount();
            s.pick.points = 1;
            ShowWindowPickBox(s.pick, true);
        }
        break;
    default: {
        // A second click within the click delay, or on the first corner, is the first's double.
        if (TickCount() - s.pick.firstMs < (OrderMacro() ? 0 : MinPointInterval()) || p == s.pick.first)
            return;
        EraseCrossHair();
        const TRct<int> window = NormalizedRectangle(s.pick.first, p);
        DropWindowPick(s.pick);
        // Without a layer table the list is empty, but the run is still told, so that it doesn't
        // stay waiting for a corner.
        run.CompleteWindow(design ? FilteredItemsIn(*design, window) : std::vector<CDbItem*>());
        AutoRedraw();
        s.ignoreRelease = true;
        break;
    }
    }
    OrderPrompt();
}

int OrderInput(const tagVIEWEVENT& e)
{
    tagORDERCMD& s = OrderCmd();
    // Comes before anything else touches the run, which was built on a layer that may have been
    // deleted meanwhile.
    if (!s.run || !OrderLayer()) {
        EndActiveCommand();
        return 0;
    }
    if (IsCancelMessage(e.message, static_cast<unsigned long long>(e.key), 0)) {
        OrderCancel();
        return 0;
    }
    if (e.message == kMsgTypedPoint || e.message == kMsgLButtonDown || e.message == kMsgLButtonUp) {
        OrderPoint(e);
        return 0;
    }
    if (OrderKey(e))
        return 0;
    return ProgramDrawingInput(e);
}

void EndOrderItems(std::intptr_t argument)
{
    tagORDERCMD& s = OrderCmd();
    // A half-drawn window is given up first, so that a resumed run doesn't wait for the second
    // corner of a window whose pick is dropped below.
    if (s.run && s.run->State() == 2)
        s.run->Cancel();
    EraseCrossHair();
    DropWindowPick(s.pick);
    ShowOrderItem(s.run ? s.run->Highlighted() : nullptr, false);
    RestoreDrawingWndProc();
    DisablePointEntry();
    GetEnvironment().ShowPickBox(false);
    // Restored at every end, because BeginOrderItems saves the setting again on resuming. With a
    // setting of 0, leaving the 1 in place would make the next beginning save 1 and lose the
    // user's 0.
    GetDesignEnv().DisplayNC.OrderNumbers = s.savedOrderNumbers;
    // After a finished step the run, its keys and `started` stay for BeginOrderItems to take up
    // again; any other ending clears them.
    if (argument != kEndStepFinished) {
        SetPrompt(nullptr, nullptr);
        SetCurrentCommand(-1);
        RemoveCommandKeys();
        s.run.reset();
        s.started = false;
        RedrawView(false);
    }
}

// Serves both the first start and the resume. Returns 0 without changing anything when the order
// layer is gone, 1 once the command is set up.
int BeginOrderItems(std::intptr_t /*restart*/)
{
    tagORDERCMD& s = OrderCmd();
    CLayer* layer = OrderLayer();
    if (!layer)
        return 0;
    SetCurrentCommand(kCmdSetNcOrder);
    tagDESIGNENV& env = GetDesignEnv();
    s.savedOrderNumbers = env.DisplayNC.OrderNumbers;
    env.DisplayNC.OrderNumbers = 1;
    // If the numbers were already on display, nothing changes and no redraw is needed.
    if (!s.savedOrderNumbers)
        RedrawView(false);
    SetActiveCommand(EndOrderItems, 0, BeginOrderItems, 1);
    SetDrawingWndProc(OrderInput);
    EnablePointEntry();
    if (!s.started) {
        s.started = true;
        AddCommandKey("First Item\tF", kMsgKeyDown, 'F', 0);
        AddCommandKey("Last Item\tL", kMsgKeyDown, 'L', 0);
        AddCommandKey("Next Item\tN", kMsgKeyDown, 'N', 0);
        AddCommandKey("Previous Item\tP", kMsgKeyDown, 'P', 0);
        AddCommandKey("Goto Item\tG", kMsgKeyDown, 'G', 0);
    }
    s.pick = tagWINDOWPICK();
    s.ignoreRelease = false;
    OrderPrompt();
    return 1;
}

// True only when the filter was accepted and a command should really run; when only recording, the
// filter step is gone through but the result is false.
bool OrderFilter(int layer)
{
    CSelectFilter& f = CurrentSelectFilter();
    f.SetKinds({ITEM_DRILL, ITEM_SLOT, ITEM_DRILLED_CIRCLE, ITEM_DRILLED_TEXT, ITEM_MILL_PATH, ITEM_MILL_CIRCLE,
                ITEM_INSTANCE});
    f.SetLayers({layer, -1});
    const bool recording = IsRecordingOnly();
    return ShowSelectFilter(f, kOrderTitle, kSelectItem | kSelectWindow | kSelectWindowXing,
                            CSelectFilter::MakeKindArray({ITEM_DRILL, ITEM_SLOT, ITEM_DRILLED_CIRCLE,
                                                          ITEM_DRILLED_TEXT, ITEM_MILL_PATH, ITEM_MILL_CIRCLE,
                                                          ITEM_INSTANCE}),
                            LFM_NC, recording, false) &&
           !recording;
}

void StartOrderItems()
{
    CLayerTable* design = GetLayerTable();
    if (!design || !IsDesignOpen())
        return;
    tagNC_INFO& settings = GetDesignEnv().NcInfo;
    COrderItemsDialog dialog(*design, settings);
    IWindowDialogs* w = WindowDialogs();
    if (!w || !w->ShowOrderNcItems(dialog, settings))
        return;
    // Read after the dialog, which works on these same settings and may have changed the layer.
    CLayer* layer = design->GetLayer(settings.OrderLayer);
    if (!layer || layer->Type != LT_NC || !OrderFilter(settings.OrderLayer))
        return;
    // Must come before the new run is stored: if this same command is active, its end step resets
    // s.run and would throw the new run away.
    if (IsCommandActive())
        EndActiveCommand();
    tagORDERCMD& s = OrderCmd();
    s.run = std::make_shared<COrderItemsRun>(*layer, settings);
    s.layerId = layer->ID;
    s.started = false;
    BeginOrderItems(0);
}

}  // namespace

void RegisterNcGroupOrderCommand()
{
    RegisterCommandOperation(kCmdSetNcOrder, [](int) { StartOrderItems(); });
}
