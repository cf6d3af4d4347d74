/*
 * Runs stencil generation, the non-part pad search, the pad to pad analysis and the shape setup,
 * and ties their command numbers to these handlers. The first three leave at once without an open
 * design. Where a dialog supplies the options, the run follows only its confirmation, bracketed by
 * SetCurrentCommand with the command's number and then -1. Generation also writes its options to
 * the macro recording before it runs, so a session that only records stops there.
 */
#include "shell/StencilGenerationCommands.h"

#include <string>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "core/StringTable.h"
#include "layers/LayerTable.h"
#include "macro/MacroRecorder.h"
#include "platform/UiPort.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"
#include "shell/WindowDialogs.h"
#include "stencil/generation/NonPartPads.h"
#include "stencil/generation/PadToPad.h"
#include "stencil/generation/StencilGeneration.h"
#include "stencil/generation/StencilGenerationDialog.h"
#include "stencil/dialogs/StencilShapesDialog.h"
#include "stencil/steps/StepMarks.h"

namespace {

constexpr int kKeywordGeneratePaste = 0xB020;

// The options as a GENERATEPASTE block, so that a replay generates the same openings.
void RecordGeneratePaste(const tagPASTEGENERATION& o)
{
    if (!IsMacroRecordingActive())
        return;
    const auto yesNo = [](bool on) { return std::string(on ? "$$YES" : "$$NO"); };
    // Layer indices start at 0 in the options and at 1 in the macro, where 0 stands for no layer:
    // index 0 is written as 1, 4 as 5 and -1 as 0.
    const auto layer = [](int n) { return std::to_string(n >= 0 ? n + 1 : 0); };
    RecordMacroGoBlock(kKeywordGeneratePaste, {{"ShapeSet", o.ShapeSet ? StringPtr(o.ShapeSet) : "", true},
                                               {"Top", yesNo(o.PasteTop), false},
                                               {"Bottom", yesNo(o.PasteBot), false},
                                               {"UsePinShape", yesNo(o.UsePinShape), false},
                                               {"Update", yesNo(o.Update), false},
                                               {"TopRefLyr", layer(o.TopSaveLayer), false},
                                               {"BotRefLyr", layer(o.BottomSaveLayer), false}});
}

// A design without a footprint library gives the same answer as one whose library holds no sets.
bool HasShapeSets(CLayerTable& design)
{
    const CFootPrintLibrary* library = FindFootPrintLibrary(design);
    return library && !library->shapeSets.empty();
}

}  // namespace

bool GenerateStencilsCommand()
{
    CLayerTable* design = GetLayerTable();
    IWindowDialogs* dialogs = WindowDialogs();
    if (!design || !IsDesignOpen() || !dialogs)
        return false;
    // The same test runs again after the library dialog, because the user can close it without
    // defining a set.
    if (!HasShapeSets(*design)) {
        if (ShowMessage(MsgOkCancel | MsgIconWarning, "Warning",
                        "Stencil Shape Sets must be defined before stencils can be generated.\n\nDefine Shape Sets now?") !=
            IdOk)
            return false;
        dialogs->OpenFootPrintLibraryDialog();
        if (!HasShapeSets(*design))
            return false;
    }
    CStencilGenerationDlg dialog(*design);
    if (!dialogs->ShowStencilGeneration(dialog))
        return false;
    tagPASTEGENERATION options;
    dialog.GetOptions(options);
    RecordGeneratePaste(options);
    // While only recording, the block written above is the whole result: no openings are generated
    // and no summary is logged.
    if (IsRecordingOnly())
        return true;
    SetCurrentCommand(kCmdGenerateStencils);
    const bool ran = GenerateStencils(*design, options);
    // Cleared before the result is tested, so a failed run does not stay the current command
    // either.
    SetCurrentCommand(-1);
    if (!ran)
        return false;
    std::string text, detail;
    const bool errors = GetStencilGenerationSummary(text, detail);
    AddLogLine(text, errors ? LOG_WARNING : LOG_INFORMATION);
    // A replay gets just the log line, since a message box would wait for an answer. The detail
    // text appears in the box and not in the log.
    if (!GetDesignEnv().MacroRunning)
        ShowMessage(MsgOk | (errors ? MsgIconWarning : MsgIconInformation), errors ? "Warning" : "Note", text + detail);
    RunViewOperation(ViewOp::Redraw);
    return true;
}

void FindNonPartPadsCommand()
{
    CLayerTable* design = GetLayerTable();
    if (!design || !IsDesignOpen())
        return;
    SetCurrentCommand(kCmdFindNonPartPads);
    RunNonPartPadSearch(*design);
    SetCurrentCommand(-1);
}

bool Pad2PadCommand()
{
    CLayerTable* design = GetLayerTable();
    IWindowDialogs* dialogs = WindowDialogs();
    if (!design || !IsDesignOpen() || !dialogs)
        return false;
    CAnalysisP2PDialog dialog;
    if (!dialogs->ShowPadToPad(dialog))
        return false;
    SetCurrentCommand(kCmdPadToPad);
    RunPadToPad(*design, dialog.Settings());
    SetCurrentCommand(-1);
    return true;
}

bool SetupStencilShapesCommand()
{
    // Needs no open design here, unlike the commands above; the layer table goes to the dialog run
    // as it was found.
    CStencilShapesDialog dialog(false, false, 0, nullptr, nullptr, nullptr);
    return RunStencilShapesDialog(dialog, GetLayerTable());
}

void RegisterStencilGenerationCommands()
{
    RegisterCommandOperation(kCmdGenerateStencils, [](int) { GenerateStencilsCommand(); });
    RegisterCommandOperation(kCmdFindNonPartPads, [](int) { FindNonPartPadsCommand(); });
    RegisterCommandOperation(kCmdPadToPad, [](int) { Pad2PadCommand(); });
    RegisterCommandOperation(kCmdSetupStencilShapes, [](int) { SetupStencilShapesCommand(); });
    RegisterCommandOperation(kCmdViewSteppedAreas, [](int) {
        // Both tests stand here because ToggleStepAreaView takes a reference and so needs an
        // existing table.
        if (CLayerTable* design = GetLayerTable(); design && IsDesignOpen())
            ToggleStepAreaView(*design);
    });
}
