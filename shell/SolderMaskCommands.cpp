/*
 * Runs solder mask generation and optimization through one routine that differs by a flag. It
 * checks the netlist, shows the dialog, keeps the confirmed settings as the new defaults, and then
 * works through the ticked sides under the abort check and the standard catch. Findings are
 * reported side by side, and the clean-up after the run is shared by success and failure.
 */
#include "shell/SolderMaskCommands.h"

#include "appsvc/AbortCheck.h"
#include "appsvc/DefaultRecords.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/StandardCatch.h"
#include "appsvc/StatusServices.h"
#include "fab/mask/Mask.h"
#include "fab/mask/SolderMaskDialog.h"
#include "fab/mask/SolderMaskGenerator.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "netlist/NetlistCheck.h"
#include "shell/CommandState.h"
#include "shell/ShellOperations.h"
#include "shell/WindowDialogs.h"

namespace {

// Tells whether the side's mask layer counts as drawn, judged together with the copper layer of
// the same side.
bool SmcDrawn(CLayerTable& design, int maskType, int copperType)
{
    return CMask::IsDrawnMaskLayer(design.FindLayerByType(maskType), design.FindLayerByType(copperType));
}

// Returns 0 without a design or dialogs, on cancel, and when the run failed; 1 means that the run
// came through.
int SmcRun(bool generate)
{
    CLayerTable* design = GetLayerTable();
    IWindowDialogs* dialogs = WindowDialogs();
    if (!design || !IsDesignOpen() || !dialogs)
        return 0;
    const bool macro = GetDesignEnv().MacroRunning != 0;
    // The netlist tells the checks which traces belong to a pad's net; its answer does not stop
    // the command.
    EnsureNetlist(*design, generate ? kCmdSolderMaskGenerate : kCmdSolderMaskOptimize, true, macro ? 1 : -1, false);
    const CSolderMaskDlg::Context context =
        CSolderMaskDlg::ContextOf(*design, SmcDrawn(*design, LT_MASK_TOP, LT_TOP), SmcDrawn(*design, LT_MASK_BOT, LT_BOTTOM));
    CSolderMaskDlg dialog(DefaultRecords().SolderMask, generate, context);
    if (!dialogs->ShowSolderMask(dialog))
        return 0;
    // Stored before the run, so the confirmed settings stay the defaults even if the run then
    // fails or is aborted.
    DefaultRecords().SolderMask = dialog.settings;

    CSolderMaskGenerator generator(dialog.settings, design);
    generator.generate = generate;
    generator.convertDrawnMask = dialog.convertDrawnMask;
    bool fixed = false;
    BeginAbortCheck(true);
    const bool ok = RunWithStandardCatch(generate ? "SolderMask Generation" : "SolderMask Optimization", [&] {
        const struct {
            bool ticked;
            int type;
        } sides[] = {{dialog.top, LT_TOP}, {dialog.bottom, LT_BOTTOM}};
        for (const auto& side : sides) {
            // An unticked side and a ticked side without a copper layer both end up null and are
            // skipped. With only the top ticked, the bottom layer is not even looked up.
            CLayer* copper = side.ticked ? design->FindLayerByType(side.type) : nullptr;
            if (!copper)
                continue;
            if (generate)
                generator.GenerateSide(*copper);
            else
                generator.OptimizeSide(*copper);
            // ReportErrors stands first in the expression so that it runs for each side; with the
            // operands swapped, a true result from the top would skip the report for the bottom.
            fixed = generator.ReportErrors() || fixed;
        }
    });
    // What a failed or aborted run found so far still reaches the navigator.
    if (!ok)
        fixed = generator.ReportErrors() || fixed;
    generator.Reset();
    // Generation redraws whenever a side was ticked, even after a failure, since part of the mask
    // may already exist. Optimization redraws only if a report returned true.
    if (generate ? dialog.top || dialog.bottom : fixed)
        RunViewOperation(ViewOp::Redraw);
    EndAbortCheck();
    SetBusy(false, false);
    ClearPrompt();
    return ok ? 1 : 0;
}

}  // namespace

int SolderMaskGenerateCommand() { return SmcRun(true); }

int SolderMaskOptimizeCommand() { return SmcRun(false); }

void RegisterSolderMaskCommands()
{
    RegisterCommandOperation(kCmdSolderMaskGenerate, [](int) { SolderMaskGenerateCommand(); });
    RegisterCommandOperation(kCmdSolderMaskOptimize, [](int) { SolderMaskOptimizeCommand(); });
}
