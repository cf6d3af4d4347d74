#include "shell/NetlistCompareCommand.h"

#include <optional>
#include <utility>

#include "appsvc/CommandSettings.h"
#include "layers/LayerTable.h"
#include "netlist/NetFollowUps.h"
#include "netlist/external/ExternalNets.h"
#include "netlist/external/NetlistCompareDialog.h"
#include "netlist/external/NetlistCompareRun.h"
#include "netlist/testpoints/ExtNetTestPoints.h"
#include "appsvc/PromptLine.h"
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
        std::optional<std::pair<int, int>> proposal;
        int top = -1, bottom = -1;
        if (CLayerTable* design = GetLayerTable(); design && ChooseExtNetTestLayers(*design, top, bottom))
            proposal = std::make_pair(top, bottom);
        CNetlistCompareDialog dialog(CommandSettingsRecords().NetlistCompare, GetLayerTable(), proposal,
                                     nets->HasAccessData());
        IWindowDialogs* dialogs = WindowDialogs();
        run = dialogs && dialogs->ShowNetlistCompare(dialog);
    }
    if (!run)
        return false;
    RunNetlistCompare();
    return true;
}

bool TestPointsFromExtNetsCommand()
{
    bool ok = false;
    {
        CTPFromExtNetsDialog dialog(CommandSettingsRecords().NetlistCompare, GetLayerTable());
        IWindowDialogs* dialogs = WindowDialogs();
        ok = dialogs && dialogs->ShowTestPointsFromExtNets(dialog);
    }
    if (!ok)
        return false;
    SetPrompt(nullptr, "Test Points");
    CreateTestPointsFromExtNets(kCmdToolsTestPointFromExtNets);
    SetPrompt(nullptr, nullptr);
    return true;
}

void RegisterNetlistCompareCommands()
{
    RegisterCommandOperation(kCmdToolsTestPointFromExtNets, [](int) { TestPointsFromExtNetsCommand(); });
    RegisterCommandOperation(kCmdAnalysisNetCompare, [](int) { NetlistCompareCommand(); });
    RegisterCommandOperation(kCmdToolsNetlistApplyNames, [](int) { ApplyExternalNetNames(false); });
}
