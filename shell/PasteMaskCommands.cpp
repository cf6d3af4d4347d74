/*
 * Generates or optimizes the paste mask through one routine, PmcRun, which both menu commands
 * enter with a flag. The dialog is shown first; on OK its settings go back into the default
 * records, the macro block is recorded and then the run starts on the open design. Without an open
 * design or a dialog host nothing happens and the result is 0.
 */
#include "shell/PasteMaskCommands.h"

#include "appsvc/DefaultRecords.h"
#include "fab/mask/Mask.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "macro/MacroRecorder.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"
#include "shell/WindowDialogs.h"
#include "stencil/paste/PasteMaskDialog.h"
#include "stencil/paste/PasteMaskRun.h"

namespace {

constexpr int kKeywordPasteMask = 0xB074;

// The confirmed settings as a PASTEMASK block; its GO names the run (0 generates, 1 optimizes),
// so that a replay does the same one.
void PmcRecord(bool generate)
{
    if (!IsMacroRecordingActive())
        return;
    RecordMacroCommand(kKeywordPasteMask);
    RecordMacroNumber(generate ? 0 : 1);
    CloseMacroRecordCommand(false);
}

// Both layers are looked up by type, so the answer follows the layer table as it stands when the
// command starts.
bool PmcDrawn(CLayerTable& design, int pasteType, int copperType)
{
    return CMask::IsDrawnMaskLayer(design.FindLayerByType(pasteType), design.FindLayerByType(copperType));
}

int PmcRun(bool generate)
{
    CLayerTable* design = GetLayerTable();
    IWindowDialogs* dialogs = WindowDialogs();
    if (!design || !IsDesignOpen() || !dialogs)
        return 0;
    CPasteMask& settings = DefaultRecords().PasteMask;
    settings.Generate = generate;
    const CPasteMaskDlg::Context context = CPasteMaskDlg::ContextOf(
        *design, PmcDrawn(*design, LT_PASTE_TOP, LT_TOP), PmcDrawn(*design, LT_PASTE_BOT, LT_BOTTOM));
    CPasteMaskDlg dialog(settings, generate, context);
    if (!dialogs->ShowPasteMask(dialog))
        return 0;
    CopyPasteMaskSettings(settings, dialog.settings);
    // Recorded before the recording-only exit: such a session still gets its block and returns 1,
    // but the design is not touched.
    PmcRecord(generate);
    if (IsRecordingOnly())
        return 1;
    const bool redraw = generate ? RunPasteMaskGeneration(*design, settings) : RunPasteMaskOptimization(*design, settings);
    // The run's result only decides the redraw; the command returns 1 either way.
    if (redraw)
        RunViewOperation(ViewOp::Redraw);
    return 1;
}

}  // namespace

int PasteMaskGenerateCommand() { return PmcRun(true); }

int PasteMaskOptimizeCommand() { return PmcRun(false); }

void RegisterPasteMaskCommands()
{
    RegisterCommandOperation(kCmdPasteMaskGenerate, [](int) { PasteMaskGenerateCommand(); });
    RegisterCommandOperation(kCmdPasteMaskOptimize, [](int) { PasteMaskOptimizeCommand(); });
}
