/*
 * Adds test points by hand at picked positions. ShowAddTestPointDialog prepares the design and
 * asks for the options, then StartAddTestPoints installs AddTestPointViewProc, which turns clicks
 * and typed points into calls of AddTestPointPick until a cancel. EndAddTestPoints undoes the
 * set-up and reports the run's result as the macro status.
 */
#include "shell/AddTestPointCommand.h"

#include "appsvc/Env.h"
#include "appsvc/PromptLine.h"
#include "appsvc/ServicePorts.h"
#include "commands/add/AddTestPoint.h"
#include "commands/add/PointEntry.h"
#include "layers/LayerTable.h"
#include "macro/MacroRecorder.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"
#include "shell/ViewCommands.h"
#include "shell/WindowDialogs.h"
#include "view/ViewHost.h"
#include "view/ViewWindow.h"

bool IsCancelMessage(int message, unsigned long long wParam, long long lParam);

namespace {

constexpr const char* kAddTestPointTitle = "Add Test Point";
// The macro keyword the command records: its method and side, then a GO per pick.
constexpr int kKeywordTestPointAdd = 0xB04E;

// The point is recorded before the attempt, so a pick that adds nothing still appears in the
// macro. The view is redrawn only if something was added.
void AddTestPointPick(const TPt<int>& point)
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return;
    SetLastEnteredPoint(point.x, point.y);
    RecordMacroPoint(kKeywordTestPointAdd, false, point.x, point.y, 1);
    if (AddTestPointAt(*design, point) > 0)
        AutoRedraw();
}

}  // namespace

void ShowAddTestPointDialog()
{
    CLayerTable* design = GetLayerTable();
    if (!design || !PrepareAddTestPoints(*design, IsRecordingOnly()))
        return;
    {
        // The dialog lives in its own block, so it is destroyed before picking starts.
        CTPAddDlg dialog(*design);
        IWindowDialogs* dialogs = WindowDialogs();
        if (!dialogs || !dialogs->ShowAddTestPoints(dialog))
            return;
    }
    // While only recording, the dialog's choices are all that is needed and no picking follows.
    if (!IsRecordingOnly())
        StartAddTestPoints(0);
}

// The restart argument is ignored, so a restart goes through BeginAddTestPoints again. If that
// refuses, 0 is returned before the prompt, the active command or the input handler has been
// touched.
int StartAddTestPoints(std::intptr_t)
{
    CLayerTable* design = GetLayerTable();
    if (!design || !BeginAddTestPoints(*design))
        return 0;
    SetCurrentCommand(kCmdToolsTestPointAdd);
    RecordMacroCommand(kKeywordTestPointAdd);
    SetPrompt(kAddTestPointTitle, AddTestPointsByFlash() ? "select item..." : "select net...");
    SetActiveCommand(EndAddTestPoints, 0, StartAddTestPoints, 1);
    SetDrawingWndProc(AddTestPointViewProc);
    EnablePointEntry();
    GetEnvironment().ShowPickBox(true);
    return 1;
}

int AddTestPointViewProc(const tagVIEWEVENT& event)
{
    if (event.message == kMsgTypedPoint) {
        // A typed point carries no pixel position; its coordinates are read from AbsCoords,
        // already in design units, so PixelToWorld is not applied.
        AddTestPointPick(TPt<int>(GetDesignEnv().AbsCoords.x, GetDesignEnv().AbsCoords.y));
        return 0;
    }
    if (event.message == kMsgLButtonDown) {
        AddTestPointPick(PixelToWorld(event.x, event.y, true));
        return 0;
    }
    if (IsCancelMessage(event.message, static_cast<unsigned long long>(event.key), 0)) {
        EndActiveCommand();
        return 0;
    }
    return ProgramDrawingInput(event);
}

// The argument is ignored: each end, of whatever kind, does the whole clean-up and closes the
// macro command. EndAddTestPointRun therefore has to be paired with a BeginAddTestPoints that
// succeeded.
void EndAddTestPoints(std::intptr_t)
{
    RestoreDrawingWndProc();
    DisablePointEntry();
    GetEnvironment().ShowPickBox(false);
    SetPrompt(nullptr, nullptr);
    SetCurrentCommand(-1);
    EndMacroRecordCommand();
    MacroLibrary().SetStatus(static_cast<double>(EndAddTestPointRun()));
}

void RegisterAddTestPointCommand()
{
    RegisterCommandOperation(kCmdToolsTestPointAdd, [](int) { ShowAddTestPointDialog(); });
}
