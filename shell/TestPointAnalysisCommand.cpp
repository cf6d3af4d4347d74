#include "shell/TestPointAnalysisCommand.h"

#include "layers/LayerTable.h"
#include "macro/MacroRecorder.h"
#include "netlist/testpoints/TestPointAnalysis.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"

namespace {
constexpr int kKeywordTestPointAnalysis = 0x1092;
}

void ToolsTestPointAnalysis()
{
    // Dropped into the macro editor: the keyword alone, nothing runs.
    if (IsRecordingOnly())
        return;
    CLayerTable* design = GetLayerTable();
    if (!design)
        return;
    bool started = false;
    RunTestPointAnalysis(*design, [&] {
        started = true;
        SetCurrentCommand(kCmdToolsTestPointAnalysis);
        RecordMacroCommand(kKeywordTestPointAnalysis);
        CloseMacroRecordCommand(true);
    });
    if (started)
        SetCurrentCommand(-1);
}

void RegisterTestPointAnalysisCommand()
{
    RegisterCommandOperation(kCmdToolsTestPointAnalysis, [](int) { ToolsTestPointAnalysis(); });
}
