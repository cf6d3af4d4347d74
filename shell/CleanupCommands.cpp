/*
 * Runs three clean-up jobs on the open design, each after its dialog has been confirmed. The
 * commands share one pattern: open the dialog model, show it, run the job with settings kept
 * outside the dialog, then redraw. Out of memory and, in the two longer jobs, an abort are caught
 * here, so the command still returns true once the job has begun.
 */
#include "shell/CleanupCommands.h"

#include <new>
#include <string>
#include <vector>

#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "core/Exceptions.h"
#include "fab/FillClosedPolylines.h"
#include "fab/SnapToGolden.h"
#include "fab/VectorConsolidate.h"
#include "layers/LayerTable.h"
#include "platform/UiPort.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"
#include "shell/WindowDialogs.h"

namespace {

void CleanupOutOfMemory()
{
    ReportError("Memory allocation failure.", -2);
    AddLogLine("Memory allocation failure.", LOG_ERROR);
}

// A stop under the abort check: the user's own is not shown again; the frame closed already.
void CleanupAborted(const CCommandAbortException& e)
{
    // The reason may be null. An empty one makes the stop silent, while a user's abort with a
    // reason is logged but not shown.
    const std::string reason = e.GetReason() ? e.GetReason() : "";
    if (!reason.empty())
        AddLogLine(reason, e.GetLogType());
    if (!reason.empty() && !e.IsUserAbort())
        ShowMessage(MsgOk | MsgIconWarning, e.GetTitle() ? e.GetTitle() : "Warning", reason);
}

// Prompt and busy state of a clean-up run, ended on every way out.
class CCleanupRunState {
public:
    // The destructor undoes these calls in reverse order.
    explicit CCleanupRunState(const char* command)
    {
        SetPrompt(command, "working...");
        SetBusy(true, false);
        BeginAbortCheck(true);
    }
    ~CCleanupRunState()
    {
        EndAbortCheck();
        SetBusy(false, false);
        SetPrompt(nullptr, nullptr);
    }
    // A copy would end the abort check and the busy state a second time.
    CCleanupRunState(const CCleanupRunState&) = delete;
    CCleanupRunState& operator=(const CCleanupRunState&) = delete;
};

}  // namespace

bool ConsolidateVectoredItemsCommand()
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return false;
    CConsolidateVectoredItemsDialog dialog(*design);
    dialog.Open();
    IWindowDialogs* dialogs = WindowDialogs();
    // Without a window there is no one to confirm, so the command counts as cancelled.
    if (!dialogs || !dialogs->ShowConsolidateVectoredItems(dialog))
        return false;
    const tagCONSOLIDATEVECTORED& s = ConsolidateSettings();
    const std::vector<int> layers = ConsolidateLayerList(*design, s.layers);
    try {
        // Declared inside the try: unwinding destroys it before a handler runs, so messages appear
        // with the busy state and abort check already ended.
        CCleanupRunState state("Consolidate Vectored Items");
        ConsolidateVectoredItems(*design, layers, s.tolerance, s.combine);
    } catch (const std::bad_alloc&) {
        CleanupOutOfMemory();
    } catch (const CMallocException&) {
        CleanupOutOfMemory();
    } catch (const CCommandAbortException& e) {
        CleanupAborted(e);
    }
    // Also reached after a caught failure, since a job that stopped halfway may have changed
    // items.
    GetDesignEnv().Modified = 1;
    AutoRedraw();
    return true;
}

bool SnapPadsCommand()
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return false;
    // A reference to the environment's own settings, which both the dialog and the run are given.
    tagSNAPTOGOLDEN& settings = GetDesignEnv().SnapToGolden;
    CSnapToGoldDialog dialog(settings, *design);
    dialog.Open();
    IWindowDialogs* dialogs = WindowDialogs();
    if (!dialogs || !dialogs->ShowSnapToGold(dialog))
        return false;
    try {
        // Unlike the other two commands, this marks the design modified only when pads were in
        // fact snapped.
        if (SnapPadsToGolden(*design, settings).snapped)
            GetDesignEnv().Modified = 1;
    } catch (const std::bad_alloc&) {
        CleanupOutOfMemory();
    } catch (const CMallocException&) {
        CleanupOutOfMemory();
    }
    AutoRedraw();
    return true;
}

bool FillClosedPolylinesCommand()
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return false;
    CFillClosedPolylinesDialog dialog(*design);
    dialog.Open();
    IWindowDialogs* dialogs = WindowDialogs();
    if (!dialogs || !dialogs->ShowFillClosedPolylines(dialog))
        return false;
    const tagFILLCLOSEDPOLYLINES& options = FillClosedPolylinesOptions();
    if (options.consolidate) {
        // The second dialog starts from the layers chosen in the first, and cancelling it calls
        // off the fill as well.
        CConsolidateVectoredItemsDialog consolidate(*design, options.layers);
        consolidate.Open();
        if (!dialogs->ShowConsolidateVectoredItems(consolidate))
            return false;
    }
    try {
        CCleanupRunState state("Fill Closed Polylines");
        RunFillClosedPolylines(*design);
    } catch (const std::bad_alloc&) {
        CleanupOutOfMemory();
    } catch (const CMallocException&) {
        CleanupOutOfMemory();
    } catch (const CCommandAbortException& e) {
        CleanupAborted(e);
    }
    GetDesignEnv().Modified = 1;
    // While a macro runs, the redraw is left out.
    if (!GetDesignEnv().MacroRunning)
        AutoRedraw();
    return true;
}

void RegisterCleanupCommands()
{
    RegisterCommandOperation(kCmdConsolidateVectoredItems, [](int) { ConsolidateVectoredItemsCommand(); });
    RegisterCommandOperation(kCmdSnapPads, [](int) { SnapPadsCommand(); });
    RegisterCommandOperation(kCmdFillClosedPolylines, [](int) { FillClosedPolylinesCommand(); });
}
