#include "shell/PackageIdentificationCommand.h"

#include <memory>

#include "appsvc/PromptLine.h"
#include "assembly/identify/PackageDefs.h"
#include "assembly/identify/PackageIdRun.h"
#include "assembly/identify/PartIdCompletion.h"
#include "assembly/identify/PartIdDialog.h"
#include "layers/LayerTable.h"
#include "layers/NavigatorUpdates.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"
#include "shell/WindowDialogs.h"

void IdentifyUsingPackageDefinitionsCommand(CLayerTable& design)
{
    PackageIdPorts ports;
    ports.dialog = [&design](PackageDefinitionSet& set, CPartIdDlg& settings) {
        CPartIdDialogModel model(PartIdMode::Package, design, &set.lines);
        model.Open();
        IWindowDialogs* windows = WindowDialogs();
        const bool ok = windows ? windows->ShowPartIdentification(model)
                                : RunPartIdDialog(model, [](CPartIdDialogModel&) { return true; }, 1);
        if (ok)
            settings = model.RunSettings();
        return ok;
    };
    const auto result = IdentifyPartsByPackageDefinitions(design, ports);
    if (!result)
        return;
    if (result->summary.found > 0) {
        ReloadNavigator();
        AutoRedraw();
        SetDocumentModified(true);
    }
    ShowPartIdSummaryBox("Package Identification", result->summary.text);
    SetPrompt(nullptr, nullptr);
}

void RegisterPackageIdentificationCommand()
{
    RegisterCommandOperation(kCmdIdentifyUsingPackageDefinitions, [](int) {
        CLayerTable* design = GetLayerTable();
        if (!design || !IsDesignOpen())
            return;
        SetCurrentCommand(kCmdIdentifyUsingPackageDefinitions);
        IdentifyUsingPackageDefinitionsCommand(*design);
        SetCurrentCommand(-1);
    });
}
