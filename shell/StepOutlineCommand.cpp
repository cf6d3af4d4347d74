/*
 * Creates step outlines for items picked singly, by window or on whole paste layers.
 * CreateStepOutlinesCommand loads and confirms the settings, then StartStepOutlineSelection
 * follows the select filter's mode: layer mode does its work at once and changes over to item
 * picking, while the other modes install an input handler and wait. The settings object is shared
 * by the whole run and also carries the counts, which are reset before the first set and logged by
 * EndStepOutlines.
 */
#include "shell/StepOutlineCommand.h"

#include <cstdint>
#include <vector>

#include "appsvc/Env.h"
#include "appsvc/PromptLine.h"
#include "commands/add/AddShapes.h"
#include "commands/add/PointEntry.h"
#include "commands/edit/SelectFilter.h"
#include "core/Exceptions.h"
#include "core/Session.h"
#include "fab/PolyListItems.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/Browse.h"
#include "model/DbItem.h"
#include "platform/Clock.h"
#include "platform/UiPort.h"
#include "shell/AddCommandSteps.h"
#include "shell/Dispatcher.h"
#include "shell/SelectFilterBar.h"
#include "shell/ShellOperations.h"
#include "shell/ViewCommands.h"
#include "shell/WindowPick.h"
#include "stencil/steps/StepMarks.h"
#include "stencil/steps/StepOutlines.h"
#include "view/ViewHost.h"
#include "view/ViewInput.h"

namespace {

constexpr const char* kOutlineTitle = "Create Step Outlines...";

// The pick has to outlast single events, since its two corners arrive in separate calls of the
// input handler. It is renewed when the window form starts and dropped when the command ends.
tagWINDOWPICK& OutlineWindow()
{
    static CSessionValue<tagWINDOWPICK> state(SessionTier::Shell, "shell.stepOutlineWindow");
    return *state;
}

// The polygon engine's failures end the set with its report, never the program.
template <class Run>
void Guarded(Run run)
{
    // Only CZandroException is caught; other exceptions pass through. When one is thrown, the rest
    // of the run is skipped, including the lines that set Modified.
    try {
        run();
    } catch (const CZandroException& e) {
        ReportZandroException(e);
    }
}

void OutlineItemAt(const TPt<int>& point)
{
    CLayerTable* design = GetLayerTable();
    CDbItem* item = design ? PickFilteredItem(*design, point) : nullptr;
    // A click that hits nothing the filter accepts leaves the count and the prompt as they are.
    if (!item)
        return;
    ShowSelectedCount(1);
    Guarded([&] {
        if (CreateStepOutlinesForPick(*item, StepOutlineRunSettings()))
            GetDesignEnv().Modified = 1;
    });
    // Reached after a failure too, because Guarded has already handled the engine's exception.
    ShowSelectedCount(0);
    AutoRedraw();
    SetPromptText("select item...");
}

void OutlineWindowItems(const TRct<int>& window)
{
    CLayerTable* design = GetLayerTable();
    const std::vector<CDbItem*> items = design ? FilteredItemsIn(*design, window) : std::vector<CDbItem*>();
    if (!items.empty()) {
        ShowSelectedCount(static_cast<int>(items.size()));
        Guarded([&] {
            // The design counts as modified, and is redrawn, only when at least one outline was
            // made.
            if (CreateStepOutlinesForWindow(items, StepOutlineRunSettings()) > 0) {
                GetDesignEnv().Modified = 1;
                AutoRedraw();
            }
        });
        ShowSelectedCount(0);
    }
    // Set for an empty window as well, so the user can go straight on to the next one.
    SetPrompt(kOutlineTitle, "enter first point...");
}

void EndStepOutlines(std::intptr_t argument)
{
    DropWindowPick(OutlineWindow());
    // Ending without a finished step reports what the run made.
    if (argument == 0)
        StepOutlineRunSettings().LogResults();
    ClosePickCommand(argument);
}

// Shared by the item and window forms. The end step is registered with 0, the value for which
// EndStepOutlines logs the results, and the restart step with 1.
void BeginForm(ViewInputHandler handler, const char* prompt)
{
    SetActiveCommand(EndStepOutlines, 0, StartStepOutlineSelection, 1);
    SetDrawingWndProc(handler);
    EnablePointEntry();
    SetPrompt(kOutlineTitle, prompt);
}

// An empty layer filter takes the shown paste layers.
void TakePasteLayersWhenNone(CLayerTable& design)
{
    CSelectFilter& filter = CurrentSelectFilter();
    if (filter.HasLayers())
        return;
    std::vector<int> layers;
    // Takes at most one layer per side, the first visible one in table order. With neither side
    // visible, the filter stays empty.
    for (int type : {LT_PASTE_TOP, LT_PASTE_BOT})
        for (int i = 0; i < design.GetCount(); ++i)
            if (CLayer* l = design.GetLayer(i); l && l->Type == type && l->Visibility != 0) {
                layers.push_back(i);
                break;
            }
    if (!layers.empty()) {
        // The list is closed with -1: paste layers at 3 and 8 give 3, 8, -1.
        layers.push_back(-1);
        filter.SetLayersFromList(layers);
    }
}

}  // namespace

CStepOutlineSettings& StepOutlineRunSettings()
{
    static CSessionValue<CStepOutlineSettings> v(SessionTier::Shell, "shell.stepOutlineSettings");
    return *v;
}

int StartStepOutlineSelection(std::intptr_t)
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return 0;
    SetCurrentCommand(kCmdStepOutlines);
    SetPrompt(kOutlineTitle, " ");
    const std::uint32_t mode = CurrentSelectFilter().mode;
    // Layer mode is tested first, so it wins when window bits are set as well.
    if (mode & kSelectLayer) {
        Guarded([&] {
            if (CreateStepOutlinesOnPasteLayers(*design, StepOutlineRunSettings()) > 0) {
                GetDesignEnv().Modified = 1;
                AutoRedraw();
            }
        });
        ShowSelectedCount(0);
        CSelectFilter& filter = CurrentSelectFilter();
        // The layer bit must go before the function calls itself, or the layers would be outlined
        // again without end. With the window bits cleared too, the second call always takes the
        // item form.
        filter.mode = (filter.mode & ~static_cast<std::uint32_t>(kSelectLayer | kSelectGroup | kSelectWindow |
                                                                  kSelectWindowXing)) |
                      kSelectItem;
        UpdateSelectFilterBar();
        return StartStepOutlineSelection(1);
    }
    if (mode & (kSelectWindow | kSelectWindowXing)) {
        OutlineWindow() = tagWINDOWPICK();
        BeginForm(StepOutlineWindowViewInput, "enter first point...");
    } else {
        GetEnvironment().ShowPickBox(true);
        BeginForm(StepOutlineItemViewInput, "select item...");
    }
    return 1;
}

bool CreateStepOutlinesCommand()
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return false;
    if (!HasSteppedData(*design)) {
        UiPort().ShowMessage(MsgOk | MsgIconInformation, "Note", "Stepped stencil data does not exist.");
        return false;
    }
    CStepOutlineSettings& settings = StepOutlineRunSettings();
    // Loaded before the dialog so that it opens with the stored values; they are saved again only
    // after it is confirmed.
    settings.Load();
    if (!ShowStepOutlineDialog(settings))
        return false;
    settings.Save();
    settings.ResetCounts();
    TakePasteLayersWhenNone(*design);
    // A macro skips the filter and starts with the mode already set. For a user, a false result
    // from the filter returns true without starting a selection here.
    if (!GetDesignEnv().MacroRunning &&
        !ShowSelectFilter(CurrentSelectFilter(), "Create Step Outlines",
                          kSelectItem | kSelectWindow | kSelectWindowXing | kSelectLayer,
                          CSelectFilter::MakeKindArray({ITEM_POLY}), 0x2FFFFC8, false, false))
        return true;
    return StartStepOutlineSelection(0) != 0;
}

int StepOutlineItemViewInput(const tagVIEWEVENT& event)
{
    if (IsCancelEvent(event)) {
        EndActiveCommand();
        return 0;
    }
    // Typed coordinates and mouse clicks take the same path through AddEventPoint.
    if (event.message == kMsgTypedPoint || event.message == kMsgLButtonDown) {
        OutlineItemAt(AddEventPoint(event));
        return 0;
    }
    // Other events keep their normal effect in the drawing while the command waits for an item.
    return ProgramDrawingInput(event);
}

int StepOutlineWindowViewInput(const tagVIEWEVENT& event)
{
    const tagWINDOWPICKED picked =
        TakeWindowPick(OutlineWindow(), event, GetDesignEnv().MacroRunning, /*refuseSameCorner=*/true);
    // A dropped window has nothing selected, so the count shown goes back to 0.
    if (picked.step == WindowPickStep::Dropped)
        ShowSelectedCount(0);
    if (picked.step == WindowPickStep::Complete)
        OutlineWindowItems(picked.window);
    return picked.result;
}

void RegisterStepOutlineCommand()
{
    RegisterCommandOperation(kCmdStepOutlines, [](int) {
        if (GetLayerTable() && IsDesignOpen())
            CreateStepOutlinesCommand();
    });
}
