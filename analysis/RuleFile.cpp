/*
 * Asks for the kind of rule file and a path, renders the analysis setup as text and puts it on
 * disk. SaveAnalysisRuleFile runs the dialogs and keeps the folder setting, then hands the path to
 * WriteRuleFile. That function can also be called alone with a known path; it reports a failed
 * write in the log and in a message box.
 */
#include "analysis/RuleFile.h"

#include <optional>

#include "analysis/AnalysisSection.h"
#include "analysis/AnalysisSetup.h"
#include "appsvc/LogList.h"
#include "appsvc/MessageBoxEx.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "platform/AtomicFile.h"
#include "platform/Settings.h"

std::string RuleFileFilter() { return BuildFileFilter("Analysis Rule Files", "rul"); }

bool WriteRuleFile(const CAnalysisSetup& setup, const CLayerTable* table, const std::string& path, bool dynamicLayers)
{
    const std::string text =
        WriteAnalysisSection(setup, nullptr, table, dynamicLayers, dynamicLayers && Options().dynamicDrcRulesAnyPlane);
    std::string error;
    if (WriteFileAtomically(path, text, &error))
        return true;
    AddLogLine(error, LOG_ERROR);
    ShowMessage(48, "Warning", "Could not create rule file '" + path + "'");
    return false;
}

bool SaveAnalysisRuleFile(const CAnalysisSetup& setup, const CLayerTable* table, const std::function<void()>& beforeWrite)
{
    CMessageBoxEx box("Confirm", "Create dynamic rule file by abstracting layer numbers to layer types?",
                      {"Save Normal...", "Save Dynamic...", "Cancel"}, false, false);
    const int answer = box.DoModal();
    // Any answer but the two save buttons counts as a cancel.
    if (answer != kBoxSlotIds[0] && answer != kBoxSlotIds[1])
        return false;
    const bool dynamicLayers = answer == kBoxSlotIds[1];
    const std::string folder = AppSettings().GetString("Analysis", "Rule Path", ".");
    std::string chosenFolder;
    const std::optional<std::string> path =
        RunFileDialog("Save Analysis Rule File", folder, RuleFileFilter(), "", "rul", kFileDialogSave, &chosenFolder);
    if (!path)
        return false;
    if (!chosenFolder.empty())
        AppSettings().PutString("Analysis", "Rule Path", chosenFolder);
    // Runs only once a path is chosen, so a cancel leaves the setup alone, and before the write,
    // so the file holds what it stored.
    if (beforeWrite)
        beforeWrite();
    return WriteRuleFile(setup, table, *path, dynamicLayers);
}
