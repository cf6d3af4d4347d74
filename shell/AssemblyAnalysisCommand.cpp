/*
 * Runs the device-spacing analysis as one modal command: the dialog works on the design's stored
 * set-up, and the run then reads that same set-up and fills a new error list. The command number
 * is set before the dialog and cleared to -1 whether or not the analysis ran.
 */
#include "shell/AssemblyAnalysisCommand.h"

#include <ctime>

#include "analysis/AnalysisError.h"
#include "analysis/assembly/AssemblyDialog.h"
#include "analysis/assembly/AssemblyRun.h"
#include "analysis/assembly/AssemblySetup.h"
#include "core/StringTable.h"
#include "layers/LayerTable.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"
#include "shell/WindowDialogs.h"

namespace {
constexpr int kCmdAssemblyAnalysis = 3196;
}  // namespace

bool AssemblyAnalysisCommand()
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return false;
    SetCurrentCommand(kCmdAssemblyAnalysis);
    bool run = false;
    {
        // The inner block destroys the dialog before the run starts. With no window to show it,
        // run stays false and nothing is analysed.
        CAssemblyAnalysisDlg dialog(DesignAssemblySetup(), *design);
        IWindowDialogs* dialogs = WindowDialogs();
        run = dialogs && dialogs->ShowAssemblyAnalysis(dialog);
    }
    if (run) {
        auto* list = new CAnalysisErrorList;
        list->name = StringId("Assembly Analysis");
        list->startTime = std::time(nullptr);
        RunAssemblySetup(DesignAssemblySetup(), *design, *list);
        FinishAssemblyRun(list);
    }
    SetCurrentCommand(-1);
    return run;
}

void RegisterAssemblyAnalysisCommand()
{
    RegisterCommandOperation(kCmdAssemblyAnalysis, [](int) { AssemblyAnalysisCommand(); });
}
