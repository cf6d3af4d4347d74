#include "shell/PartIdentificationCommand.h"

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "assembly/identify/PartIdentification.h"
#include "assembly/identify/PartInfoDialog.h"
#include "layers/LayerTable.h"
#include "layers/NavigatorUpdates.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"

void IdentifyUsingFootprintLibraryCommand(CLayerTable& design)
{
    SetPrompt(nullptr, "Initializing...");
    const CPartIdDlg& settings = LastPartIdSettings();
    // Each part found is asked about in "Part Information" unless the user said not to.
    const PartQuestion ask =
        settings.doNotPrompt ? PartQuestion() : PartInfoQuestion(design, true, true, settings.tolerance);
    const PartIdSummary summary = IdentifyPartsFromLibrary(design, settings, ask);
    if (summary.found > 0) {
        ReloadNavigator();
        AutoRedraw();
        SetDocumentModified(true);
    }
    SetPrompt(nullptr, nullptr);
    if (!GetDesignEnv().MacroRunning)
        ShowMessage(64, "Part Identification", summary.text);
}

void RegisterPartIdentificationCommands()
{
    RegisterCommandOperation(kCmdIdentifyUsingFootprintLibrary, [](int) {
        CLayerTable* design = GetLayerTable();
        if (!design || !IsDesignOpen())
            return;
        SetCurrentCommand(kCmdIdentifyUsingFootprintLibrary);
        IdentifyUsingFootprintLibraryCommand(*design);
        SetCurrentCommand(-1);
    });
}
