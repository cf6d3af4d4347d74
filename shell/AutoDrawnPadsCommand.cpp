/*
 * Converts drawn pads to flashes inside a rectangle, which is either the control layer's extents,
 * done at once, or a window picked with two points. The menu command validates the layers, shows
 * the dialog, checks the control layer and then hands over to the run. For picked windows the run
 * installs an input handler that converts one window after another until it is cancelled. The
 * click count, first corner and box flag are session state shared by the start, input and end
 * functions.
 */
#include "shell/AutoDrawnPadsCommand.h"

#include <algorithm>
#include <cstdint>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "commands/add/AddShapes.h"
#include "commands/add/PointEntry.h"
#include "core/Session.h"
#include "fab/drawn/AutoDrawToFlash.h"
#include "fab/drawn/AutoDrawToFlashDialog.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "macro/MacroRecorder.h"
#include "platform/Clock.h"
#include "platform/UiPort.h"
#include "shell/AddCommandSteps.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"
#include "shell/ViewCommands.h"
#include "view/ViewHost.h"
#include "view/ViewInput.h"

namespace {

constexpr const char* kAutoPadsTitle = "Automatic Draw Conversion";

// The value of clicks is the pick's state: 0 waits for the first corner, 1 means first and firstMs
// are valid and the second corner is awaited.
struct tagAUTOPADSWINDOW {
    int clicks = 0;
    TPt<int> first{0, 0};
    std::uint64_t firstMs = 0;
    bool boxShown = false;
};

tagAUTOPADSWINDOW& AutoPadsState()
{
    static CSessionValue<tagAUTOPADSWINDOW> state(SessionTier::Shell, "shell.autoDrawnPads");
    return *state;
}

// The boxShown flag pairs each begin with one end, so callers may switch the box off without
// knowing whether it is up. The first corner must be stored before switching it on, as the box
// starts there.
void ShowAutoPadsBox(bool on)
{
    tagAUTOPADSWINDOW& w = AutoPadsState();
    if (on && !w.boxShown)
        ViewCommandHost().BeginRubberBox(w.first);
    else if (!on && w.boxShown)
        ViewCommandHost().EndRubberBox();
    w.boxShown = on;
}

// Handed to SetActiveCommand as the end procedure of the window pick. It also clears the command
// number, which AutoDrawnPadsGo leaves set while picking goes on.
void EndAutoDrawnPads(std::intptr_t argument)
{
    ShowAutoPadsBox(false);
    AutoPadsState().clicks = 0;
    ClosePickCommand(argument);
    SetPrompt(nullptr, nullptr);
    SetCurrentCommand(-1);
}

// A picked window and the control layer's extents are both recorded as two points under one
// keyword, followed by the end of the command.
void RecordAutoPadsPoints(const TPt<int>& a, const TPt<int>& b)
{
    RecordMacroPoint(kAutoDrawnPadsKeyword, false, a.x, a.y, -1);
    RecordMacroPoint(kAutoDrawnPadsKeyword, false, b.x, b.y, -1);
    EndMacroRecordCommand();
}

void RunAutoPads(CLayerTable& design, const TRct<int>& window)
{
    // The design is marked modified only when the conversion reports a count above zero; the
    // redraw happens either way.
    if (AutoDrawToFlash(design, window) > 0)
        GetDesignEnv().Modified = 1;
    AutoRedraw();
}

int StartAutoDrawnPadsWindow(std::intptr_t)
{
    AutoPadsState().clicks = 0;
    SetActiveCommand(EndAutoDrawnPads, 0, StartAutoDrawnPadsWindow, 1);
    SetDrawingWndProc(AutoDrawnPadsWindowViewInput);
    EnablePointEntry();
    SetPrompt(kAutoPadsTitle, "enter first point...");
    return 1;
}

}  // namespace

bool AutoDrawnPadsDialog()
{
    CLayerTable* design = GetLayerTable();
    IAutoDrawToFlashWindow* window = GetAutoDrawToFlashWindow();
    if (!design || !window)
        return false;
    tagAUTODPC& settings = GetDesignEnv().AutoDrawToFlash;
    // The conversion layers are checked against the design before the dialog is built on the
    // settings.
    ValidateConversionLayers(*design, settings);
    CDrawToFlashAutoDlg dialog(*design, settings, GetDesignEnv().ActiveLayer);
    if (!dialog.Open())
        return false;
    return window->Run(dialog);
}

void AutoDrawnPadsGo()
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return;
    SetCurrentCommand(kCmdAutoConvertDrawnPads);
    const tagAUTODPC& settings = GetDesignEnv().AutoDrawToFlash;
    // The pick outlives this call, so the command number must stay set on return; the extents path
    // finishes here and clears it itself.
    if (settings.Window) {
        StartAutoDrawnPadsWindow(0);
        return;
    }
    if (IsAutoDrawControlLayer(*design, settings.ControlLayer)) {
        const TRct<int> box = design->GetLayer(settings.ControlLayer)->GetExtents(false);
        RecordAutoPadsPoints(TPt<int>(box.x1, box.y1), TPt<int>(box.x2, box.y2));
        RunAutoPads(*design, box);
    }
    SetCurrentCommand(-1);
}

void AutoDrawnPadsCommand()
{
    CLayerTable* design = GetLayerTable();
    if (!design || !IsDesignOpen())
        return;
    tagAUTODPC& settings = GetDesignEnv().AutoDrawToFlash;
    ValidateConversionLayers(*design, settings);
    if (!AutoDrawnPadsDialog())
        return;
    // Checked after the dialog, which works on these same settings and so may have changed the
    // layer. While a macro runs the warning goes only to the log, so no box halts it.
    if (!IsAutoDrawControlLayer(*design, settings.ControlLayer)) {
        const char* text = "Invalid control layer specified, command aborting.";
        AddLogLine(text, LOG_WARNING);
        if (!GetDesignEnv().MacroRunning)
            ShowMessage(MsgOk | MsgIconWarning, "Warning", text);
        return;
    }
    AutoDrawnPadsGo();
}

int AutoDrawnPadsWindowViewInput(const tagVIEWEVENT& event)
{
    tagAUTOPADSWINDOW& w = AutoPadsState();
    // Cancel works in two stages: with a first corner set it only drops that corner and asks
    // again, and with none it ends the command.
    if (IsCancelEvent(event)) {
        if (w.clicks > 0) {
            ShowAutoPadsBox(false);
            w.clicks = 0;
            SetPrompt(kAutoPadsTitle, "enter first point...");
        } else {
            EndActiveCommand();
        }
        return 0;
    }
    const bool typed = event.message == kMsgTypedPoint;
    if (w.clicks == 0 && (typed || event.message == kMsgLButtonDown)) {
        w.first = AddEventPoint(event);
        w.firstMs = TickCount();
        w.clicks = 1;
        ShowAutoPadsBox(true);
        SetPromptText("enter second point...");
        return 0;
    }
    if (w.clicks == 1 && (typed || event.message == kMsgLButtonDown || event.message == kMsgLButtonUp)) {
        // A press and its release arrive as two events, so a second corner counts only after the
        // minimum interval. If that were 200 ms, a press at 1000 and a release at 1150 would be
        // ignored, while a release at 1400 after a drag would close the window. Typed points skip
        // the test, and the check against firstMs keeps the unsigned subtraction from wrapping.
        const std::uint64_t now = TickCount();
        // the button's release after the first press is not the second corner
        if (!typed && (now < w.firstMs || now - w.firstMs < MinPointInterval()))
            return 0;
        const TPt<int> p = AddEventPoint(event);
        ShowAutoPadsBox(false);
        // Back to waiting for a first corner before the conversion runs, so the command stays
        // active for another window.
        w.clicks = 0;
        const TPt<int> a = w.first;
        RecordAutoPadsPoints(a, p);
        // The corners may be picked in any order: (50, 10) and (20, 40) become the rectangle 20,
        // 10 to 50, 40.
        if (CLayerTable* design = GetLayerTable())
            RunAutoPads(*design, TRct<int>(std::min(a.x, p.x), std::min(a.y, p.y), std::max(a.x, p.x),
                                           std::max(a.y, p.y)));
        SetPrompt(kAutoPadsTitle, "enter first point...");
        if (GetDesignEnv().MacroRunning)
            FinishCommandStep();
        return 0;
    }
    return ProgramDrawingInput(event);
}

void RegisterAutoDrawnPadsCommand()
{
    RegisterCommandOperation(kCmdAutoConvertDrawnPads, [](int) { AutoDrawnPadsCommand(); });
}
