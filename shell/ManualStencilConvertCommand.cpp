/*
 * Converts drawn pads and flashes to stencil shapes from an example the user picks, by single
 * item, window or group, and registers the automatic conversion beside it. The command first shows
 * the selection filter, and the mode chosen there decides which view input handler is installed.
 * Both handlers end in the same conversion step, record two macro points and then prompt for the
 * next pick, so one start can serve many examples. The half-made window is session state shared by
 * the start, the window handler and the end routine.
 */
#include "shell/ManualStencilConvertCommand.h"

#include <cstdint>
#include <vector>

#include "appsvc/Env.h"
#include "appsvc/PromptLine.h"
#include "appsvc/ServicePorts.h"
#include "commands/add/AddShapes.h"
#include "commands/add/PointEntry.h"
#include "commands/edit/SelectFilter.h"
#include "core/Session.h"
#include "fab/DrawToFlash.h"
#include "layers/LayerTable.h"
#include "macro/MacroRecorder.h"
#include "platform/Clock.h"
#include "shell/AddCommandSteps.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/DrawnPadSelection.h"
#include "shell/SelectFilterBar.h"
#include "shell/ShellOperations.h"
#include "shell/ViewCommands.h"
#include "shell/WindowPick.h"
#include "stencil/StencilConvert.h"
#include "stencil/dialogs/AutoStencilConvert.h"
#include "stencil/dialogs/HomePlateConvert.h"
#include "view/ViewHost.h"
#include "view/ViewInput.h"

namespace {

constexpr const char* kManualTitle = "Manual Stencil Conversion";
constexpr int kConvertStencilsKeyword = 0xB073;
// Visible layers of every type, as the edit commands offer them.
constexpr unsigned kManualLayerMask = 0x2FFFFC8;

// Kept per session because the two corners arrive in separate view events.
tagWINDOWPICK& ManualWindow()
{
    static CSessionValue<tagWINDOWPICK> state(SessionTier::Shell, "shell.manualStencilWindow");
    return *state;
}

// One selection step: the example, then the stencil branch on it.
void ConvertStencilExample(const TPt<int>& a, const TPt<int>& b)
{
    // The design is fetched again for each pick, and without one the step does nothing.
    CLayerTable* design = GetLayerTable();
    if (!design)
        return;
    CDrawnPadSelection selection(*design, a, b);
    // An empty pick ends here, before the conversion runs, and the command stays active for
    // another try.
    if (selection.Count() == 0)
        return;
    const int converted = RunHomePlateConversion(*design, selection.Count());
    selection.ClearHighlight();
    // A result of zero or less leaves the modified flag and the view alone, so a cancelled or
    // fruitless conversion does not mark the design as changed.
    if (converted > 0) {
        GetDesignEnv().Modified = 1;
        AutoRedraw();
    }
}

void EndManualStencilConvert(std::intptr_t argument)
{
    DropWindowPick(ManualWindow());
    // A finished step keeps the flash pattern, the stencil info list and the filter's layer
    // choice; any other ending resets them.
    if (argument != kEndStepFinished) {
        SetDrawToFlashPattern(GetDesignEnv().DrawToFlash, nullptr);
        FinishStencilInfoList(nullptr);
        CurrentSelectFilter().SelectOneLayer(false, 0);
        UpdateSelectFilterBar();
    }
    ClosePickCommand(argument);
}

void BeginManualForm(ViewInputHandler handler, const char* prompt, bool pickBox)
{
    // Registers the end routine together with the start routine, which is handed 1 as its
    // argument; the start ignores that value.
    SetActiveCommand(EndManualStencilConvert, 0, StartManualStencilConvert, 1);
    SetDrawingWndProc(handler);
    EnablePointEntry();
    GetEnvironment().ShowPickBox(pickBox);
    SetPrompt(kManualTitle, prompt);
}

}  // namespace

int StartManualStencilConvert(std::intptr_t)
{
    if (!GetLayerTable())
        return 0;
    SetCurrentCommand(kCmdManualStencilConvert);
    MacroLibrary().SetStatus(0);
    SetPrompt(kManualTitle, " ");
    CSelectFilter& filter = CurrentSelectFilter();
    // A group needs no pick, so it is converted at once with both corners at 0,0. The group bit is
    // then swapped for the window bit and the start is called again; as the bit is gone, this
    // recurses only once and goes on to window picking.
    if (filter.mode & kSelectGroup) {
        ConvertStencilExample(TPt<int>(0, 0), TPt<int>(0, 0));
        filter.mode = (filter.mode & ~static_cast<std::uint32_t>(kSelectGroup)) | kSelectWindow;
        UpdateSelectFilterBar();
        return StartManualStencilConvert(1);
    }
    if (filter.mode & (kSelectWindow | kSelectWindowXing)) {
        // Clears a first corner left from an earlier pick, which would otherwise pair with the
        // next click.
        ManualWindow() = tagWINDOWPICK();
        BeginManualForm(ManualStencilWindowViewInput, "enter first point...", false);
    } else {
        BeginManualForm(ManualStencilPickViewInput, "select item...", true);
    }
    return 1;
}

void ManualStencilConvertCommand()
{
    if (!GetLayerTable() || !IsDesignOpen())
        return;
    CSelectFilter& filter = CurrentSelectFilter();
    // Runs before the filter is shown, so that it opens with the active layer if no layer was
    // chosen.
    filter.TakeLayerWhenNone(GetDesignEnv().ActiveLayer);
    if (!ShowSelectFilter(filter, kManualTitle, kSelectItem | kSelectWindow | kSelectWindowXing | kSelectGroup,
                          CSelectFilter::MakeKindArray({ITEM_FLASH, ITEM_DRAW}), kManualLayerMask, IsRecordingOnly(),
                          false))
        return;
    StartManualStencilConvert(0);
}

int ManualStencilPickViewInput(const tagVIEWEVENT& event)
{
    if (IsCancelEvent(event)) {
        EndActiveCommand();
        return 0;
    }
    if (event.message == kMsgTypedPoint || event.message == kMsgLButtonDown) {
        const TPt<int> p = AddEventPoint(event);
        ConvertStencilExample(p, p);
        // The point is recorded twice so that a single pick has the same two-point form as a
        // window: a pick at 100,200 gives 100,200 and 100,200.
        RecordMacroPoint(kConvertStencilsKeyword, false, p.x, p.y, -1);
        RecordMacroPoint(kConvertStencilsKeyword, false, p.x, p.y, -1);
        EndMacroRecordCommand();
        SetPrompt(kManualTitle, "select item...");
        // Under a running macro one example finishes the step; otherwise this handler stays
        // installed and the next click converts again.
        if (GetDesignEnv().MacroRunning)
            FinishCommandStep();
        return 0;
    }
    return ProgramDrawingInput(event);
}

int ManualStencilWindowViewInput(const tagVIEWEVENT& event)
{
    const tagWINDOWPICKED picked =
        TakeWindowPick(ManualWindow(), event, GetDesignEnv().MacroRunning, /*refuseSameCorner=*/true);
    // Until the second corner is in, the pick's own result is passed back and nothing is converted
    // or recorded.
    if (picked.step != WindowPickStep::Complete)
        return picked.result;
    ConvertStencilExample(picked.first, picked.second);
    RecordMacroPoint(kConvertStencilsKeyword, false, picked.first.x, picked.first.y, -1);
    RecordMacroPoint(kConvertStencilsKeyword, false, picked.second.x, picked.second.y, -1);
    EndMacroRecordCommand();
    SetPrompt(kManualTitle, "enter first point...");
    if (GetDesignEnv().MacroRunning)
        FinishCommandStep();
    return 0;
}

void RegisterManualStencilConvertCommand()
{
    // Both command numbers run the same operation.
    for (int command : {kCmdManualStencilConvert, kCmdManualStencilConvertMenu})
        RegisterCommandOperation(command, [](int) { ManualStencilConvertCommand(); });
    RegisterCommandOperation(kCmdAutoStencilConvert, [](int) {
        CLayerTable* design = GetLayerTable();
        if (!design || !IsDesignOpen())
            return;
        // Works on the whole command without a view handler, so the design is marked and redrawn
        // here, and only when something was converted.
        if (AutomaticStencilConversionCommand(*design) > 0) {
            GetDesignEnv().Modified = 1;
            AutoRedraw();
        }
    });
}
