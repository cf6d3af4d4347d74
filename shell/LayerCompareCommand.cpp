/*
 * Collects layer pairs from the dialog, or from the design's settings while a macro runs, and
 * compares them at once or after the user has given a window.
 */
#include "shell/LayerCompareCommand.h"

#include "analysis/LayerCompare.h"
#include "analysis/LayerCompareDialogs.h"
#include "appsvc/Env.h"
#include "core/Session.h"
#include "shell/CommandTable.h"
#include "shell/GerberCommands.h"
#include "shell/ShellOperations.h"
#include "shell/WindowDialogs.h"

namespace {

constexpr int kCmdLayerCompare = 2260;

}  // namespace

tagLAYERCOMPAREWINDOWRUN& LayerCompareWindowRun()
{
    static CSessionValue<tagLAYERCOMPAREWINDOWRUN> run(SessionTier::Shell, "shell.layerCompareWindowRun");
    return *run;
}

void RunLayerCompareCommand()
{
    CCompareMultipleLayersDialog dialog(nullptr);
    if (GetDesignEnv().MacroRunning) {
        const tagLayerCompareType& s = GetDesignEnv().LayerCompare;
        // A macro compares exactly one pair, built from the stored settings.
        dialog.Entries() = {{s.Layer1, s.Layer2, s.Tolerance, s.Value}};
    } else {
        IWindowDialogs* dialogs = WindowDialogs();
        if (!dialogs || !dialogs->ShowLayerCompare(dialog))
            return;
    }
    if (dialog.WindowOption()) {
        // The choices are copied into the session value before the input starts, because this
        // function returns and its dialog is gone by the time the window is given. The callback
        // captures nothing and reads them from there.
        LayerCompareWindowRun() = {dialog.EntriesToCompare(), true, dialog.SelectGroupOption()};
        StartTwoPointInput("Layer Compare", [](const TRct<int>& window) {
            const tagLAYERCOMPAREWINDOWRUN& run = LayerCompareWindowRun();
            RunLayerCompareEntries(run.entries, run.window, run.selectGroup, &window);
        });
        return;
    }
    RunLayerCompareEntries(dialog.EntriesToCompare(), false, dialog.SelectGroupOption(), nullptr);
}

void RegisterLayerCompareCommand()
{
    RegisterCommandOperation(kCmdLayerCompare, [](int) { RunLayerCompareCommand(); });
}
