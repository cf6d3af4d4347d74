/*
 * Runs the pad removal, stacked pad search and undersize tools, each as a dialog followed by a run
 * under the standard catch. Accepted removal settings are stored in the design environment first,
 * because the run functions read them from there. A run covers the whole design at once or waits
 * for two picked points, in which case the command function returns before any pad is processed.
 */
#include "shell/PadToolsCommands.h"

#include "appsvc/Env.h"
#include "appsvc/StandardCatch.h"
#include "layers/LayerTable.h"
#include "shell/Dispatcher.h"
#include "shell/GerberCommands.h"
#include "shell/ShellOperations.h"
#include "shell/WindowDialogs.h"
#include "stencil/pads/IsolatedPads.h"
#include "stencil/pads/PadUndersize.h"
#include "stencil/pads/StackedPads.h"

namespace {

// A null window means the whole design. The design is looked up again here because a windowed run
// starts later, from the point input's callback.
void RunIsolatedPads(const TRct<int>* window)
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return;
    RunWithStandardCatch("Isolated Pad Removal", [&] {
        // The design is marked modified only when the count is above zero, so a run that removes
        // nothing leaves the flag as it was.
        if (IsolatedPadRemoval(*design, GetDesignEnv().PadRemoval, PadRemovalThruHoleLayer(), window).removed > 0)
            GetDesignEnv().Modified = 1;
    });
    AutoRedraw();
}

// Finding and removing share one routine; the flag selects the caption and is passed on to
// StackedPadRemoval.
void RunStackedPads(const TRct<int>* window, bool find)
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return;
    RunWithStandardCatch(find ? "Find Stacked Pads" : "Stacked Pad Removal", [&] {
        if (StackedPadRemoval(*design, GetDesignEnv().PadRemoval, window, find).removed > 0)
            GetDesignEnv().Modified = 1;
    });
    AutoRedraw();
}

}  // namespace

bool IsolatedPadRemovalCommand()
{
    CLayerTable* design = GetLayerTable();
    IWindowDialogs* dialogs = WindowDialogs();
    if (!design || !dialogs)
        return false;
    // The dialog works on a copy: Cancel leaves the design's settings alone.
    tagPADREMV work = GetDesignEnv().PadRemoval;
    int thruHole = PadRemovalThruHoleLayer();
    CIsolatedPadDialog dialog(work, *design, thruHole);
    dialog.Open();
    if (!dialogs->ShowIsolatedPads(dialog))
        return false;
    GetDesignEnv().PadRemoval = work;
    // The layer is kept apart from the PadRemoval record, so it is written back on its own through
    // the returned reference.
    PadRemovalThruHoleLayer() = thruHole;
    // Only the lowest bit decides: 1 or 3 asks for a window, 0 or 2 runs on everything.
    if (work.Window & 0x1)
        StartTwoPointInput("Isolated Pad Removal", [](const TRct<int>& window) { RunIsolatedPads(&window); });
    else
        RunIsolatedPads(nullptr);
    return true;
}

bool StackedPadCommand(bool find)
{
    CLayerTable* design = GetLayerTable();
    IWindowDialogs* dialogs = WindowDialogs();
    if (!design || !dialogs)
        return false;
    tagPADREMV work = GetDesignEnv().PadRemoval;
    CStackedPadDialog dialog(work, *design, find);
    dialog.Open();
    if (!dialogs->ShowStackedPads(dialog))
        return false;
    GetDesignEnv().PadRemoval = work;
    // The flag is captured by value since this function has returned by the time the second point
    // is picked.
    if (work.Window & 0x1)
        StartTwoPointInput(dialog.Caption(), [find](const TRct<int>& window) { RunStackedPads(&window, find); });
    else
        RunStackedPads(nullptr, find);
    return true;
}

bool PadUndersizeCommand()
{
    CLayerTable* design = GetLayerTable();
    IWindowDialogs* dialogs = WindowDialogs();
    if (!design || !dialogs)
        return false;
    tagPADUNDERSIZE& settings = PadUndersizeSettings();
    CPasteUndersizeDialog dialog(settings, *design);
    dialog.Open();
    // The layer is checked after the dialog because it is chosen there; an invalid one ends the
    // command before anything is resized.
    if (!dialogs->ShowPadUndersize(dialog) || !design->IsValidLayer(settings.layer, false))
        return false;
    RunWithStandardCatch("Dcode Undersize", [&] {
        if (UndersizePads(*design, settings).changed > 0)
            GetDesignEnv().Modified = 1;
    });
    AutoRedraw();
    return true;
}

void RegisterPadToolsCommands()
{
    RegisterCommandOperation(kCmdIsolatedPadRemoval, [](int) { IsolatedPadRemovalCommand(); });
    RegisterCommandOperation(kCmdStackedPadRemoval, [](int) { StackedPadCommand(false); });
    RegisterCommandOperation(kCmdFindStackedPads, [](int) { StackedPadCommand(true); });
    RegisterCommandOperation(kCmdDcodeUndersize, [](int) { PadUndersizeCommand(); });
}
