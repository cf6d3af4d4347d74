/*
 * Staggers test points on the current test layer, either all at once or window by window. The
 * command checks the layers and shows the dialog, then BeginStagger reads the side's options and
 * either runs straight away or installs the window input. From then on the picking state lives in
 * one static record, which moves from no corner to first corner and back after each window, until
 * a cancel with no corner held ends the command.
 */
#include "shell/StaggerCommand.h"

#include <cstdint>

#include "appsvc/AbortCheck.h"
#include "appsvc/DefaultRecords.h"
#include "appsvc/Env.h"
#include "appsvc/PromptLine.h"
#include "commands/add/AddShapes.h"
#include "commands/add/PointEntry.h"
#include "core/TRct.h"
#include "layers/LayerTable.h"
#include "macro/MacroRecorder.h"
#include "netlist/testpoints/TestPointDialogs.h"
#include "netlist/testpoints/TestPointStagger.h"
#include "platform/Clock.h"
#include "shell/AddCommandSteps.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"
#include "shell/ViewCommands.h"
#include "shell/WindowDialogs.h"
#include "view/ViewInput.h"

namespace {

constexpr int kKeywordTestPointStagger = 0xB04F;

// The pick between two input events: points is 0 or 1, and first and firstMs mean something only
// while it is 1.
struct tagSTAGGERPICK {
    int points = 0;
    TPt<int> first{0, 0};
    std::uint64_t firstMs = 0;
    bool boxShown = false;
};

tagSTAGGERPICK& StaggerPick()
{
    static tagSTAGGERPICK state;
    return state;
}

// The end handler that BeginStagger installs. The rubber box has to be ended before the state is
// reset, because the reset clears the flag that says it is showing.
void StgEnd(std::intptr_t)
{
    tagSTAGGERPICK& s = StaggerPick();
    EraseCrossHair();
    if (s.boxShown)
        ViewCommandHost().EndRubberBox();
    s = tagSTAGGERPICK();
    RestoreDrawingWndProc();
    DisablePointEntry();
    SetPrompt(nullptr, nullptr);
    SetCurrentCommand(-1);
}

int StgWindowInput(const tagVIEWEVENT& e)
{
    tagSTAGGERPICK& s = StaggerPick();
    // Cancel works in two stages: with a first corner held it drops only that corner and asks
    // again, and without one it ends the command.
    if (IsCancelMessage(e.message, static_cast<unsigned long long>(e.key), 0)) {
        if (s.points == 0) {
            EndActiveCommand();
            return 0;
        }
        if (s.boxShown)
            ViewCommandHost().EndRubberBox();
        s = tagSTAGGERPICK();
        SetPromptText("enter first point...");
        return 0;
    }
    const bool up = e.message == kMsgLButtonUp;
    if (e.message != kMsgTypedPoint && e.message != kMsgLButtonDown && !up)
        return ProgramDrawingInput(e);
    const TPt<int> p = AddEventPoint(e);
    const std::uint64_t now = TickCount();
    if (s.points == 0) {
        // When a button press completes a window, its release arrives with no corner held.
        // Ignoring it here keeps it from starting the next window.
        if (up)
            return 0;
        s.first = p;
        s.firstMs = now;
        s.points = 1;
        SetPromptText("enter second point...");
        ViewCommandHost().BeginRubberBox(s.first);
        s.boxShown = true;
        return 0;
    }
    const bool macro = GetDesignEnv().MacroRunning != 0;
    // Lets a window be made by dragging or by two clicks. Press at (0,0) and release there: the
    // points are equal, so the corner stays held. A release or press at (100,50) completes the
    // window once the minimum interval has passed; a running macro does not wait.
    if (now - s.firstMs < (macro ? 0 : MinPointInterval()) || p == s.first)
        return 0;
    if (s.boxShown)
        ViewCommandHost().EndRubberBox();
    // s refers to the static record, so the corner is copied out before the reset wipes it.
    const TPt<int> first = s.first;
    s = tagSTAGGERPICK();
    RecordMacroCommand(kKeywordTestPointStagger);
    CloseMacroRecordCommand(true);
    TRct<int> window(first, p);
    // The corners may be picked in any order; this puts the edges in order for the stagger.
    window.Normalize();
    if (CLayerTable* design = GetLayerTable())
        StaggerTestPoints(*design, CurrentTestPointSettings().Layer, &window);
    AutoRedraw();
    SetPromptText("enter first point...");
    return macro ? 1 : 0;
}

}  // namespace

void BeginStagger()
{
    CLayerTable* design = GetLayerTable();
    tagTESTPOINTSETTINGS& s = CurrentTestPointSettings();
    TestSideSettings* side = nullptr;
    // Finds the side whose target layer is the current test layer, the top winning if both match.
    // With Layer 3, a top target of 1 and a bottom target of 3, the bottom side's options decide.
    // A negative layer matches neither.
    for (TestSideSettings* candidate : {&s.Top, &s.Bottom})
        if (s.Layer >= 0 && candidate->GetTargetLayer() == s.Layer) {
            side = candidate;
            break;
        }
    if (!design || !side)
        return;
    if (side->Options & kTestSideWindow) {
        SetCurrentCommand(kCmdToolsTestPointStagger);
        StaggerPick() = tagSTAGGERPICK();
        SetActiveCommand(StgEnd, 0, nullptr, 0);
        SetDrawingWndProc(StgWindowInput);
        EnablePointEntry();
        SetPrompt("Stagger", "enter first point...");
        return;
    }
    // The whole-layer run records its command here; in window mode the input handler records one
    // for each window instead.
    RecordMacroCommand(kKeywordTestPointStagger);
    CloseMacroRecordCommand(true);
    StartStagger(*design);
    AutoRedraw();
}

bool TestPointStaggerCommand()
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return false;
    tagTESTPOINTSETTINGS& settings = CurrentTestPointSettings();
    if (!CheckGeneratedLayers(*design, settings, IsRecordingOnly()))
        return false;
    if (!design->IsValidLayer(settings.Layer, false))
        SetCurrentTestSide(settings, false);
    {
        // The block destroys the dialog before any staggering or window picking starts.
        CStaggerDlg dialog(*design);
        if (!dialog.Open())
            return false;
        IWindowDialogs* dialogs = WindowDialogs();
        if (!dialogs || !dialogs->ShowStagger(dialog))
            return false;
    }
    // While only recording, the command is written to the macro and the design is left alone.
    if (IsRecordingOnly()) {
        RecordMacroCommand(kKeywordTestPointStagger);
        CloseMacroRecordCommand(true);
        return true;
    }
    BeginStagger();
    return true;
}

void RegisterStaggerCommand()
{
    RegisterCommandOperation(kCmdToolsTestPointStagger, [](int) { TestPointStaggerCommand(); });
}
