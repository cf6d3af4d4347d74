#include "shell/TeardropCommand.h"

#include "appsvc/Env.h"
#include "fab/tools/Teardrop.h"
#include "fab/tools/TeardropDialog.h"
#include "layers/LayerTable.h"
#include "macro/Macro.h"
#include "macro/MacroRecorder.h"
#include "shell/Dispatcher.h"
#include "shell/GerberCommands.h"
#include "shell/ShellOperations.h"
#include "shell/WindowDialogs.h"

namespace {

constexpr int kTeardropKeyword = 0xB047;

// The dialog's settings as a TEARDROPS block from the settings recorder's rows, so that replaying it
// runs what the dialog ran.
void RecordTeardrops()
{
    if (IsMacroRecordingOn())
        RecordDroppedCommand(kTeardropKeyword);
}

}  // namespace

bool RunTeardropCommand(const TRct<int>* window)
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return false;
    const TeardropRunResult run = RunTeardrops(*design, GetDesignEnv().Teardrop, window);
    if (!run.ran)
        return false;
    SetMacroStatus(run.macroStatus);
    if (run.teardrops > 0 || GetDesignEnv().Teardrop.DeleteExisting)
        GetDesignEnv().Modified = 1;
    AutoRedraw();
    return true;
}

bool TeardropCommand()
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return false;
    tagTEARDROP& settings = GetDesignEnv().Teardrop;
    CTearDropDialog dialog(settings, *design);
    dialog.Open();
    IWindowDialogs* dialogs = WindowDialogs();
    if (!dialogs || !dialogs->ShowTeardrops(dialog))
        return false;
    RecordTeardrops();
    if (MacroRecorderState().parametersOnly)
        return true;
    if (settings.Window & 0x1)
        StartTwoPointInput("Teardrop", [](const TRct<int>& window) { RunTeardropCommand(&window); });
    else
        RunTeardropCommand(nullptr);
    return true;
}

void RegisterTeardropCommand()
{
    RegisterCommandOperation(kCmdTeardrops, [](int) { TeardropCommand(); });
}
