/*
 * Runs part identification from package definitions, with the settings dialog supplied to the run
 * as a callback. The run either finishes here with a summary box or passes to the two-pin pick,
 * which then owns the current command. The bool result tells the menu handler which of the two
 * happened.
 */
#include "shell/PackageIdentificationCommand.h"

#include <memory>

#include "appsvc/Env.h"
#include "appsvc/PromptLine.h"
#include "assembly/identify/PackageDefs.h"
#include "assembly/identify/PackageIdRun.h"
#include "assembly/identify/PartIdCompletion.h"
#include "assembly/identify/PartIdDialog.h"
#include "layers/LayerTable.h"
#include "layers/NavigatorUpdates.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/PartIdentificationCommand.h"
#include "shell/ShellOperations.h"
#include "shell/TwoPinSelectionCommand.h"
#include "shell/WindowDialogs.h"

bool IdentifyUsingPackageDefinitionsCommand(CLayerTable& design)
{
    PackageIdPorts ports;
    ports.dialog = [&design](PackageDefinitionSet& set, CPartIdDlg& settings) {
        CPartIdDialogModel model(PartIdMode::Package, design, &set.lines);
        model.Open();
        IWindowDialogs* windows = WindowDialogs();
        const bool ok = windows ? windows->ShowPartIdentification(model)
                                : RunPartIdDialog(model, [](CPartIdDialogModel&) { return true; }, 1);
        // Settings are copied out and recorded for macros only after an OK, so a cancelled dialog
        // leaves the caller's settings untouched.
        if (ok) {
            settings = model.RunSettings();
            RecordPartIdBlock(kKeywordPartIdByPackage, settings);
        }
        return ok;
    };
    // Nobody picks while a macro runs: the two-pin question offers Interactive only to the user.
    ports.offerInteractive = !GetDesignEnv().MacroRunning;
    auto result = IdentifyPartsByPackageDefinitions(design, ports);
    if (!result)
        return false;
    // Parts found so far are shown even when a pick is still pending, because the design has
    // already changed by then.
    if (result->summary.found > 0) {
        ReloadNavigator();
        AutoRedraw();
        SetDocumentModified(true);
    }
    // The pick finishes the run and shows the summary when it ends.
    if (result->summary.interactivePending) {
        if (StartTwoPinSelection(design, kCmdIdentifyUsingPackageDefinitions))
            return true;
        // Reached when the pick could not start: the pending run is finished here, and its summary
        // replaces the earlier one before the box is shown.
        result->summary = FinishPendingPartIdentification(design, "Package Identification", false);
    }
    ShowPartIdSummaryBox("Package Identification", result->summary.text);
    SetPrompt(nullptr, nullptr);
    return false;
}

void RegisterPackageIdentificationCommand()
{
    RegisterCommandOperation(kCmdIdentifyUsingPackageDefinitions, [](int) {
        CLayerTable* design = GetLayerTable();
        if (!design || !IsDesignOpen())
            return;
        SetCurrentCommand(kCmdIdentifyUsingPackageDefinitions);
        // A pick that goes on owns the current command until it ends.
        if (!IdentifyUsingPackageDefinitionsCommand(*design))
            SetCurrentCommand(-1);
    });
}
