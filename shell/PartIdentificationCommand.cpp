#include "shell/PartIdentificationCommand.h"

#include <cstdio>
#include <string>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "assembly/identify/PartIdCompletion.h"
#include "assembly/identify/PartIdDialog.h"
#include "assembly/identify/PartIdentification.h"
#include "assembly/identify/PartInfoDialog.h"
#include "layers/LayerTable.h"
#include "layers/NavigatorUpdates.h"
#include "macro/MacroRecorder.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"
#include "shell/TwoPinSelectionCommand.h"
#include "shell/WindowDialogs.h"

namespace {
constexpr const char* kPartIdTitle = "Part Identification";
}  // namespace

void RecordPartIdBlock(int keywordId, const CPartIdDlg& s)
{
    if (!IsMacroRecordingActive())
        return;
    char tolerance[32];
    std::snprintf(tolerance, sizeof tolerance, "%.7g", s.tolerance / 2540000.0);
    const auto yesNo = [](bool on) { return std::string(on ? "$$YES" : "$$NO"); };
    RecordMacroGoBlock(keywordId, {{"Run2Pin", yesNo(s.twoPinCheck), false},
                                   {"UseSilkScreen", yesNo(s.silkCheck), false},
                                   {"Tolerance", tolerance, false},
                                   {"ReportUnidentifiedPads", yesNo(s.reportUnidentifiedPads), false}});
}

bool IdentifyUsingFootprintLibraryCommand(CLayerTable& design)
{
    // The window asks for the run's settings; a macro runs on the stored ones.
    if (!GetDesignEnv().MacroRunning) {
        CPartIdDialogModel dialog(PartIdMode::Library, design);
        dialog.Open();
        IWindowDialogs* windows = WindowDialogs();
        const bool ok = windows ? windows->ShowPartIdentification(dialog)
                                : RunPartIdDialog(dialog, [](CPartIdDialogModel&) { return true; }, 1);
        if (!ok)
            return false;
        LastPartIdSettings() = dialog.RunSettings();
        RecordPartIdBlock(kKeywordPartIdByLib, LastPartIdSettings());
    }
    SetPrompt(nullptr, "Initializing...");
    const CPartIdDlg& settings = LastPartIdSettings();
    // Each part found is asked about in "Part Information" unless the user said not to.
    const PartQuestion ask =
        settings.doNotPrompt ? PartQuestion() : PartInfoQuestion(design, true, true, settings.tolerance);
    // Nobody picks while a macro runs: the two-pin question offers Interactive only to the user.
    const bool interactive = !GetDesignEnv().MacroRunning;
    PartIdSummary summary = IdentifyPartsFromLibrary(design, settings, ask, interactive);
    if (summary.found > 0) {
        ReloadNavigator();
        AutoRedraw();
        SetDocumentModified(true);
    }
    // The pick finishes the run and shows the summary when it ends.
    if (summary.interactivePending) {
        if (StartTwoPinSelection(design, kCmdIdentifyUsingFootprintLibrary))
            return true;
        summary = FinishPendingPartIdentification(design, kPartIdTitle, false);
    }
    SetPrompt(nullptr, nullptr);
    ShowPartIdSummaryBox(kPartIdTitle, summary.text);
    return false;
}

void RegisterPartIdentificationCommands()
{
    RegisterCommandOperation(kCmdIdentifyUsingFootprintLibrary, [](int) {
        CLayerTable* design = GetLayerTable();
        if (!design || !IsDesignOpen())
            return;
        SetCurrentCommand(kCmdIdentifyUsingFootprintLibrary);
        // A pick that goes on owns the current command until it ends.
        if (!IdentifyUsingFootprintLibraryCommand(*design))
            SetCurrentCommand(-1);
    });
}
