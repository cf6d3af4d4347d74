#include "shell/NetlistCompareCommand.h"

#include <optional>
#include <utility>

#include "appsvc/CommandSettings.h"
#include "layers/LayerTable.h"
#include "netlist/NetFollowUps.h"
#include "netlist/external/ExternalNets.h"
#include "netlist/external/NetlistCompareDialog.h"
#include "netlist/external/NetlistCompareRun.h"
#include "shell/ShellOperations.h"
#include "shell/WindowDialogs.h"

bool NetlistCompareCommand()
{
    CExternalNets* nets = GetExternalNets();
    if (!nets) {
        // The run words the warning and logs it.
        RunNetlistCompare();
        return false;
    }
    bool run = false;
    {
        // No test-point layers are proposed: their generation from external nets is not here yet.
        CNetlistCompareDialog dialog(CommandSettingsRecords().NetlistCompare, GetLayerTable(), std::nullopt,
                                     nets->HasAccessData());
        IWindowDialogs* dialogs = WindowDialogs();
        run = dialogs && dialogs->ShowNetlistCompare(dialog);
    }
    if (!run)
        return false;
    RunNetlistCompare();
    return true;
}

void RegisterNetlistCompareCommands()
{
    RegisterCommandOperation(kCmdAnalysisNetCompare, [](int) { NetlistCompareCommand(); });
    RegisterCommandOperation(kCmdToolsNetlistApplyNames, [](int) { ApplyExternalNetNames(false); });
}
