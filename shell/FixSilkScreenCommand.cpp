/*
 * Takes the silkscreen settings from the design environment by reference, lets the dialog work on
 * them, records them for a macro, then repairs at once or after a two-point pick. Both ways end in
 * RunFixSilkScreen, which reads the settings from the environment again, so only the window is
 * handed over.
 */
#include "shell/FixSilkScreenCommand.h"

#include "appsvc/Env.h"
#include "fab/silkscreen/FixSilkScreen.h"
#include "layers/LayerTable.h"
#include "macro/Macro.h"
#include "macro/MacroRecorder.h"
#include "shell/Dispatcher.h"
#include "shell/GerberCommands.h"
#include "shell/ShellOperations.h"
#include "shell/WindowDialogs.h"

namespace {

constexpr int kFixSsBlockKeyword = 0xB058;

// The dialog's settings as a FIXSS block from the settings recorder's rows, so that replaying it
// runs what the dialog ran.
void RecordFixSilkScreen()
{
    if (IsMacroRecordingOn())
        RecordDroppedCommand(kFixSsBlockKeyword);
}

}  // namespace

bool RunFixSilkScreen(const TRct<int>* window)
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return false;
    const tagFIXSSRUN run = FixSilkScreen(*design, GetDesignEnv().SilkscreenFix, window);
    // A run that changed nothing still returns its ran flag but leaves the design unmodified.
    if (run.changed > 0)
        GetDesignEnv().Modified = 1;
    AutoRedraw();
    return run.ran;
}

bool FixSilkScreenCommand()
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return false;
    tagSSFIX& settings = GetDesignEnv().SilkscreenFix;
    CFixSilkScreenDialog dialog(settings, *design);
    dialog.Open();
    IWindowDialogs* dialogs = WindowDialogs();
    if (!dialogs || !dialogs->ShowFixSilkScreen(dialog))
        return false;
    RecordFixSilkScreen();
    // Bit 0 alone decides: 1 or 3 asks for two points, 0 or 2 repairs without a window.
    if (settings.Window & 0x1)
        StartTwoPointInput("Fix SS", [](const TRct<int>& window) { RunFixSilkScreen(&window); });
    else
        RunFixSilkScreen(nullptr);
    return true;
}

void RegisterFixSilkScreenCommand()
{
    RegisterCommandOperation(kCmdFixSilkScreen, [](int) { FixSilkScreenCommand(); });
}
