/*
 * Takes the Davazi settings from the dialog to a run on the design, either over whole layers or
 * over a window picked afterwards. Accepted settings are recorded for macros first, so they are
 * kept even when no run follows.
 */
#include "shell/DavaziCommand.h"

#include "appsvc/Env.h"
#include "fab/tools/Davazi.h"
#include "fab/tools/DavaziDialog.h"
#include "layers/LayerTable.h"
#include "macro/Macro.h"
#include "macro/MacroRecorder.h"
#include "shell/Dispatcher.h"
#include "shell/GerberCommands.h"
#include "shell/ShellOperations.h"
#include "shell/WindowDialogs.h"
#include "view/ViewHost.h"

namespace {

constexpr int kDavaziKeyword = 0xB046;

// The dialog's settings as a DAVAZI block from the settings recorder's rows, so that replaying it
// runs what the dialog ran.
void RecordDavazi()
{
    if (IsMacroRecordingOn())
        RecordDroppedCommand(kDavaziKeyword);
}
}  // namespace

void RunDavaziCommand(const TRct<int>* window)
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return;
    const int status = RunDavaziOnDesign(*design, window);
    // The status goes out only during a macro run, so an interactive run leaves the macro status
    // untouched.
    if (GetDesignEnv().MacroRunning)
        SetMacroStatus(status);
    AutoRedraw();
}

int BeginDavaziWindowPick()
{
    // The run happens later, from the callback; the window's address is used only for the length
    // of that call.
    StartTwoPointInput("Davazi", [](const TRct<int>& window) { RunDavaziCommand(&window); });
    return 1;
}

bool DavaziCommand()
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return false;
    tagDESIGNENV& env = GetDesignEnv();
    CDavaziDialog dialog(env.Davazi, *design, env.ActiveLayer);
    dialog.Open();
    IWindowDialogs* dialogs = WindowDialogs();
    if (!dialogs || !dialogs->ShowDavazi(dialog))
        return false;
    RecordDavazi();
    // In this recorder mode the command ends once the settings are recorded: the design is not
    // changed, yet the result is true.
    if (MacroRecorderState().parametersOnly)
        return true;
    // Bit 0 of Window selects the window mode; other bits have no say here.
    if (env.Davazi.Window & 1)
        BeginDavaziWindowPick();
    else
        RunDavaziCommand(nullptr);
    return true;
}

void RegisterDavaziCommand()
{
    RegisterCommandOperation(kCmdDavazi, [](int) { DavaziCommand(); });
}
