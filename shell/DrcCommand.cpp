/*
 * Shows the analysis setup dialog and, when it ends with Run, starts the analysis at once or after
 * the user has drawn a window. The dialog works on the shared AnalysisSetup() object, whose flags
 * then decide between the two.
 */
#include "shell/DrcCommand.h"

#include "analysis/AnalysisSetup.h"
#include "analysis/DrcDialog.h"
#include "appsvc/ServicePorts.h"
#include "io/native/AnalysisFiles.h"
#include "layers/LayerTable.h"
#include "macro/MacroRecorder.h"
#include "netlist/external/ExternalNets.h"
#include "shell/CommandState.h"
#include "shell/GerberCommands.h"
#include "shell/ShellOperations.h"
#include "shell/WindowDialogs.h"

namespace {

// The macro language's "DRC" block.
constexpr int kDrcMacroKeyword = 0xA810;

}  // namespace

bool RunDrcCommand()
{
    CLayerTable* design = GetLayerTable();
    if (!design || !IsDesignOpen())
        return false;
    CAnalysisSetup& setup = AnalysisSetup();
    bool run = false;
    {
        // The inner block destroys the dialog model before the saved passes are checked and the
        // analysis starts.
        CDrcDialogModel dialog(setup, design, GetExternalNets() != nullptr);
        dialog.loadRuleFile = [design] { return LoadAnalysisRuleFile(*design); };
        IWindowDialogs* dialogs = WindowDialogs();
        run = dialogs && dialogs->ShowDrcDialog(dialog);
    }
    // A dialog that went without Run or Close (no window) leaves the passes as they were.
    if (setup.HasSavedPasses())
        setup.RestorePasses();
    if (!run)
        return false;
    if (HasUserInput())
        UserInput().PumpOnce();
    // Recorded only after Run, and before any window is drawn.
    RecordMacroCommand(kDrcMacroKeyword);
    // The callback captures nothing and fetches the setup itself once the window is complete.
    // Without window mode an all-zero rectangle is passed instead.
    if (setup.flags & CAnalysisSetup::kWindowMode)
        StartTwoPointInput("Analysis", [](const TRct<int>& window) { RunAnalysis(AnalysisSetup(), window); });
    else
        RunAnalysis(setup, TRct<int>(0, 0, 0, 0));
    return true;
}

void RegisterDrcCommand()
{
    RegisterCommandOperation(kCmdAnalysisDrc, [](int) { RunDrcCommand(); });
}
