/*
 * Turns drawn pads into flashes from an example the user or a macro gives. ConvertDrawnPadsCommand
 * shows the select filter and calls StartConvertDrawnPads, which converts a selected group at once
 * or installs the pick or window handler according to the filter's mode. Both handlers pass their
 * points to ConvertDrawnPadsAt, which runs the dialog and one of two engines and adds to a
 * session-held total. EndConvertDrawnPads reports that total as the macro status. The steps share
 * the DrawToFlash settings of the design environment.
 */
#include "shell/ConvertDrawnPadsCommand.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "commands/add/AddShapes.h"
#include "commands/add/PointEntry.h"
#include "commands/edit/SelectFilter.h"
#include "core/Session.h"
#include "fab/DrawToFlash.h"
#include "fab/drawn/DpConvert.h"
#include "fab/drawn/DpConvertDialog.h"
#include "layers/LayerTable.h"
#include "macro/Macro.h"
#include "macro/MacroRecorder.h"
#include "platform/Clock.h"
#include "platform/Settings.h"
#include "shell/AddCommandSteps.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/DrawnPadSelection.h"
#include "shell/SelectFilterBar.h"
#include "shell/ShellOperations.h"
#include "shell/ViewCommands.h"
#include "shell/WindowPick.h"
#include "view/ViewHost.h"
#include "view/ViewInput.h"

namespace {

constexpr const char* kDrawnPadsTitle = "Convert Drawn Pads";
constexpr int kDrawnPadsKeyword = 0xB05F;
// Visible layers of every type but passive-add and external-net.
constexpr unsigned kDrawnPadsLayerMask = 0x2FFFFC8;

// The corner state of the window form, and the pads converted since the last start or restart.
struct tagDRAWNPADSWINDOW {
    tagWINDOWPICK pick;
    int total = 0;
};

tagDRAWNPADSWINDOW& DrawnPadsState()
{
    static CSessionValue<tagDRAWNPADSWINDOW> state(SessionTier::Shell, "shell.convertDrawnPads");
    return *state;
}

void EndConvertDrawnPads(std::intptr_t argument)
{
    DropWindowPick(DrawnPadsState().pick);
    const int total = DrawnPadsState().total;
    SetDrawToFlashPattern(GetDesignEnv().DrawToFlash, nullptr);
    SetMacroStatus(total);
    // After a finished step the filter is left alone, because a restart reads its mode again to
    // choose the handler.
    if (argument != kEndStepFinished) {
        CurrentSelectFilter().SelectOneLayer(false, 0);
        UpdateSelectFilterBar();
    }
    ClosePickCommand(argument);
    // ConvertDrawnPadsAt does not clear temporary nets itself, so those its runs leave stay until
    // the command or step ends here.
    if (CLayerTable* design = GetLayerTable())
        ClearTemporaryNets(*design);
}

// Names StartConvertDrawnPads as the restart, so that a finished step can begin the next one with
// the handler the filter then calls for.
void BeginDrawnPadsForm(ViewInputHandler handler, const char* prompt, bool pickBox)
{
    SetActiveCommand(EndConvertDrawnPads, 0, StartConvertDrawnPads, 1);
    SetDrawingWndProc(handler);
    EnablePointEntry();
    GetEnvironment().ShowPickBox(pickBox);
    SetPrompt(kDrawnPadsTitle, prompt);
}

// A block holds two points in either form: a pick at (100, 200) is recorded as that point twice, a
// window as its two corners.
void RecordDrawnPadsPoints(const TPt<int>& a, const TPt<int>& b)
{
    RecordMacroPoint(kDrawnPadsKeyword, false, a.x, a.y, -1);
    RecordMacroPoint(kDrawnPadsKeyword, false, b.x, b.y, -1);
    EndMacroRecordCommand();
}

}  // namespace

int ConvertDrawnPadsTotal() { return DrawnPadsState().total; }

bool ConvertDrawnPadsDialog()
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return false;
    // A macro being played uses the settings as they stand; one that is only being recorded still
    // shows the dialog.
    if (GetDesignEnv().MacroRunning && !IsRecordingOnly())
        return true;
    IDpConvertWindow* window = GetDpConvertWindow();
    if (!window)
        return false;
    tagDPC& settings = GetDesignEnv().DrawToFlash;
    // The stored whole number is in hundredths: the default 400 becomes 4.0.
    const double percent = AppSettings().GetInt("Settings", "C2I_D2F_Tolerance", 400) / 100.0;
    CDpConvertDialog dialog(settings, *design->GetApertureList(), percent);
    if (!window->Run(dialog) || !dialog.Accepted())
        return false;
    // A tolerance of zero or less is not saved, so the previous setting stays.
    if (dialog.IntrinsicTolerance() > 0)
        AppSettings().PutInt("Settings", "C2I_D2F_Tolerance", dialog.IntrinsicTolerance());
    return true;
}

// An empty selection returns before any dialog opens. The highlight is cleared on Cancel as well
// as before the conversion, so it never outlasts this call.
int ConvertDrawnPadsAt(const TPt<int>& a, const TPt<int>& b)
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return 0;
    CDrawnPadSelection selection(*design, a, b);
    if (selection.Count() == 0)
        return 0;
    if (!GetDesignEnv().MacroRunning && !ConvertDrawnPadsDialog()) {
        selection.ClearHighlight();
        return 0;
    }
    selection.ClearHighlight();
    SetPromptText("working...");
    SetBusy(true, false);
    int converted = 0;
    if (GetDesignEnv().DrawToFlash.UseNets) {
        converted = RunNetDrawnPadConversion(*design);
    } else {
        bool replaced = false;
        converted = RunDrawnPadConversion(*design, &replaced);
        // The count stands only if the engine reports a replacement. With 5 returned and replaced
        // still false, the total grows by 0 and the design is not marked modified.
        if (!replaced)
            converted = 0;
    }
    SetBusy(false, false);
    DrawnPadsState().total += converted;
    if (converted > 0) {
        GetDesignEnv().Modified = 1;
        AutoRedraw();
    }
    return converted;
}

int StartConvertDrawnPads(std::intptr_t)
{
    if (!GetLayerTable())
        return 0;
    SetCurrentCommand(kCmdConvertDrawnPads);
    DrawnPadsState().total = 0;
    SetPrompt(kDrawnPadsTitle, " ");
    CSelectFilter& filter = CurrentSelectFilter();
    // A selected group needs no points, so it is converted at once with zero points and recorded
    // by its keyword alone. The mode has to change from group to window before the function calls
    // itself, or the call would come back to this branch without end.
    if (filter.mode & kSelectGroup) {
        ConvertDrawnPadsAt(TPt<int>(0, 0), TPt<int>(0, 0));
        RecordMacroCommand(kDrawnPadsKeyword);
        EndMacroRecordCommand();
        filter.mode = (filter.mode & ~static_cast<std::uint32_t>(kSelectGroup)) | kSelectWindow;
        UpdateSelectFilterBar();
        return StartConvertDrawnPads(1);
    }
    if (filter.mode & (kSelectWindow | kSelectWindowXing)) {
        // A fresh pick, so that a corner left from an earlier run is not taken as the first one.
        DrawnPadsState().pick = tagWINDOWPICK();
        BeginDrawnPadsForm(ConvertDrawnPadsWindowViewInput, "enter first point...", false);
    } else {
        BeginDrawnPadsForm(ConvertDrawnPadsPickViewInput, "select item...", true);
    }
    return 1;
}

void ConvertDrawnPadsCommand()
{
    if (!GetLayerTable() || !IsDesignOpen())
        return;
    CSelectFilter& filter = CurrentSelectFilter();
    const auto kinds = CSelectFilter::MakeKindArray({ITEM_FLASH, ITEM_DRAW, ITEM_ARC, ITEM_POLY});
    constexpr unsigned kModes = kSelectItem | kSelectWindow | kSelectWindowXing | kSelectGroup;
    // While a macro is only being recorded, the dialog and the filter are shown but no conversion
    // starts.
    if (IsRecordingOnly()) {
        ConvertDrawnPadsDialog();
        ShowSelectFilter(filter, kDrawnPadsTitle, kModes, kinds, kDrawnPadsLayerMask, true, false);
        return;
    }
    filter.TakeLayerWhenNone(GetDesignEnv().ActiveLayer);
    tagDPC& settings = GetDesignEnv().DrawToFlash;
    // Keeping the low 31 bits means the stamp never turns negative as an int: a tick count of
    // 0x80000005 gives 5.
    settings.RunStamp = static_cast<int>(TickCount() & 0x7FFFFFFF);
    std::fill(settings.NetStamps.begin(), settings.NetStamps.end(), 0);
    // The block's GO starts at once on its own selection (the select group too); nets built by
    // an earlier run are not taken for this one's.
    if (GetDesignEnv().MacroRunning) {
        StartConvertDrawnPads(0);
        return;
    }
    // A group mode left from earlier would convert at once, so the filter opens on window instead.
    // Group is still among the offered modes, and choosing it there takes effect in
    // StartConvertDrawnPads.
    if (filter.mode & kSelectGroup)
        filter.mode = (filter.mode & ~static_cast<std::uint32_t>(kSelectGroup)) | kSelectWindow;
    if (!ShowSelectFilter(filter, kDrawnPadsTitle, kModes, kinds, kDrawnPadsLayerMask, false, false))
        return;
    StartConvertDrawnPads(0);
}

// A pick is a window of no size: the same point serves as both corners.
int ConvertDrawnPadsPickViewInput(const tagVIEWEVENT& event)
{
    if (IsCancelEvent(event)) {
        EndActiveCommand();
        return 0;
    }
    if (event.message == kMsgTypedPoint || event.message == kMsgLButtonDown) {
        const TPt<int> p = AddEventPoint(event);
        ConvertDrawnPadsAt(p, p);
        RecordDrawnPadsPoints(p, p);
        SetPrompt(kDrawnPadsTitle, "select item...");
        // Under a macro the step ends after this one example; otherwise the handler stays
        // installed for the next pick.
        if (GetDesignEnv().MacroRunning)
            FinishCommandStep();
        return 0;
    }
    return ProgramDrawingInput(event);
}

int ConvertDrawnPadsWindowViewInput(const tagVIEWEVENT& event)
{
    // A second click at the anchor or within the click interval is ignored.
    const tagWINDOWPICKED picked =
        TakeWindowPick(DrawnPadsState().pick, event, GetDesignEnv().MacroRunning, /*refuseSameCorner=*/true);
    tagDPC& settings = GetDesignEnv().DrawToFlash;
    // The first corner is kept in both design and screen coordinates. DragCount stays 1 while the
    // window is open and returns to 0 when the second corner completes it.
    if (picked.step == WindowPickStep::FirstCorner) {
        settings.AnchorX = picked.first.x;
        settings.AnchorY = picked.first.y;
        settings.AnchorScreenX = event.x;
        settings.AnchorScreenY = event.y;
        settings.DragCount = 1;
        return 0;
    }
    // With no corner taken, the result of TakeWindowPick is passed on unchanged.
    if (picked.step != WindowPickStep::Complete)
        return picked.result;
    settings.DragCount = 0;
    ConvertDrawnPadsAt(picked.first, picked.second);
    RecordDrawnPadsPoints(picked.first, picked.second);
    SetPrompt(kDrawnPadsTitle, "enter first point...");
    if (GetDesignEnv().MacroRunning)
        FinishCommandStep();
    return 0;
}

void RegisterConvertDrawnPadsCommand()
{
    RegisterCommandOperation(kCmdConvertDrawnPads, [](int) { ConvertDrawnPadsCommand(); });
}
