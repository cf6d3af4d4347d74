/*
 * Runs the three paste checks along one path: the dialog collects the settings, the confirmed
 * settings are written as a macro line, the check runs, and Finish reports the text and releases
 * the command. Recording comes before the run, so a session that only records stops after writing
 * the line. Each exit passes through Finish, which puts the current command back to -1.
 */
#include "shell/PasteCheckCommands.h"

#include <string>

#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "layers/LayerTable.h"
#include "macro/MacroRecorder.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"
#include "shell/WindowDialogs.h"
#include "stencil/paste/PasteCheckDialogs.h"
#include "stencil/paste/PasteChecks.h"

namespace {

constexpr int kKeywordPasteOnDrill = 0x10FA;
constexpr int kKeywordPasteToMask = 0x10FB;
constexpr int kKeywordPasteToPaste = 0x10FC;

// The macro form's side: 0 top, 1 bottom, 2 both.
std::string Side(bool top, bool bottom) { return top == bottom ? "2" : top ? "0" : "1"; }

// The confirmed check as its macro line, so that a replay runs the same check.
void RecordCheck(int keywordId, const std::string& arguments)
{
    // The arguments arrive already joined by commas; without an active recording nothing is
    // written.
    if (IsMacroRecordingActive())
        RecordMacroTextLine(keywordId, "\t" + arguments);
}

// Ends the command: the text (if any) reported under the title, the busy state left, no current
// command.
void Finish(const char* title, const std::string* text, bool busy)
{
    // A null text ends the command without a result to report, as after a cancelled dialog. busy
    // must be true only if the caller entered the busy state.
    FinishPasteAnalysis(title, text);
    if (busy)
        SetBusy(false, false);
    SetCurrentCommand(-1);
}

}  // namespace

int PasteOnDrillCommand()
{
    const char* title = "Paste On Drill";
    SetCurrentCommand(kCmdPasteOnDrill);
    SetPrompt(title, "Getting command options...");
    CLayerTable* design = GetLayerTable();
    IWindowDialogs* dialogs = WindowDialogs();
    // The dialog is built before the design is checked, so a null design gets a default context;
    // the test below then leaves before the dialog is shown.
    CPasteOnDrillDlg dialog(design ? tagPASTECHECKCONTEXT::Of(*design) : tagPASTECHECKCONTEXT());
    if (!design || !IsDesignOpen() || !dialogs || !dialogs->ShowPasteOnDrill(dialog)) {
        Finish(title, nullptr, false);
        return 0;
    }
    // The macro counts layers from 1: drill layer index 4 with only the top side checked gives 5,
    // the clearance, then 0.
    RecordCheck(kKeywordPasteOnDrill, std::to_string(dialog.drillLayer + 1) + ", " + FormatMacroNumber(dialog.clearance) +
                                          ", " + Side(dialog.top, dialog.bottom));
    // Returns 1 although no check ran, since the dialog was confirmed and the line is recorded.
    if (IsRecordingOnly()) {
        Finish(title, nullptr, false);
        return 1;
    }
    SetBusy(true, false);
    const tagPASTERESULT r = PasteOnDrillRun(*design, dialog.drillLayer, dialog.clearance, dialog.top, dialog.bottom);
    Finish(title, &r.text, true);
    // Only a run that found something calls for a redraw.
    if (r.count > 0)
        RunViewOperation(ViewOp::Redraw);
    return 1;
}

int PasteToMaskCommand()
{
    const char* title = "Paste To Mask";
    SetCurrentCommand(kCmdPasteToMask);
    CLayerTable* design = GetLayerTable();
    IWindowDialogs* dialogs = WindowDialogs();
    CPasteToMaskDlg dialog(design ? tagPASTECHECKCONTEXT::Of(*design) : tagPASTECHECKCONTEXT());
    // A closed design, a missing window side and a cancelled dialog all end the same way, with
    // nothing recorded and 0 returned.
    if (!design || !IsDesignOpen() || !dialogs || !dialogs->ShowPasteToMask(dialog)) {
        Finish(title, nullptr, false);
        return 0;
    }
    RecordCheck(kKeywordPasteToMask, FormatMacroNumber(dialog.clearance) + ", " + Side(dialog.top, dialog.bottom));
    if (IsRecordingOnly()) {
        Finish(title, nullptr, false);
        return 1;
    }
    SetBusy(true, false);
    const tagPASTERESULT r = PasteToMaskRun(*design, dialog.clearance, dialog.top, dialog.bottom);
    // The pointer is to a local result, which lives until the function returns.
    Finish(title, &r.text, true);
    return 1;
}

int PasteToPasteCommand()
{
    const char* title = "Paste To Paste";
    SetCurrentCommand(kCmdPasteToPaste);
    CLayerTable* design = GetLayerTable();
    IWindowDialogs* dialogs = WindowDialogs();
    CPasteToPasteDlg dialog(design ? tagPASTECHECKCONTEXT::Of(*design) : tagPASTECHECKCONTEXT());
    if (!design || !IsDesignOpen() || !dialogs || !dialogs->ShowPasteToPaste(dialog)) {
        Finish(title, nullptr, false);
        return 0;
    }
    // The line and the run take their values from this one copy of the parameters.
    tagPASTETOPASTE params = dialog.GetParameters();
    // The macro form has no error limit: a replay reports every error.
    RecordCheck(kKeywordPasteToPaste, FormatMacroNumber(params.withinSpacing) + ", " +
                                          FormatMacroNumber(params.betweenSpacing) + ", " +
                                          Side(params.checkTop != 0, params.checkBottom != 0));
    if (IsRecordingOnly()) {
        Finish(title, nullptr, false);
        return 1;
    }
    const tagPASTERESULT r = PasteToPasteRun(*design, params);
    // The busy state was not entered for this check, hence false.
    Finish(title, &r.text, false);
    return 1;
}

void RegisterPasteCheckCommands()
{
    RegisterCommandOperation(kCmdPasteOnDrill, [](int) { PasteOnDrillCommand(); });
    RegisterCommandOperation(kCmdPasteToMask, [](int) { PasteToMaskCommand(); });
    RegisterCommandOperation(kCmdPasteToPaste, [](int) { PasteToPasteCommand(); });
}
