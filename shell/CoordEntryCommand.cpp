/*
 * Opens the coordinate entry box and, for callers that want it, forwards the typed point to the
 * view.
 */
#include "shell/CoordEntryCommand.h"

#include "appsvc/Env.h"
#include "appsvc/ViewCoords.h"
#include "commands/add/CoordEntryDialog.h"
#include "shell/CommandState.h"
#include "shell/ShellOperations.h"
#include "shell/WindowDialogs.h"

namespace {

constexpr int kActionAbsoluteEntry = 5;
constexpr int kActionRelativeEntry = 7;

}  // namespace

bool RunCoordEntryDialog(int mode)
{
    CCoordEntryDlg dialog(mode);
    dialog.InitCoordEntryDialog();
    IWindowDialogs* dialogs = WindowDialogs();
    return dialogs && dialogs->ShowCoordEntry(dialog);
}

bool ShowCoordEntryDialog(int mode)
{
    if (!RunCoordEntryDialog(mode))
        return false;
    // The event carries zeros because the typed point is in the environment record.
    if (GetDesignEnv().AbsCoords.Window)
        ForwardViewInput(tagVIEWEVENT{kMsgTypedPoint, 0, 0, 0, 0, 1});
    return true;
}

void RegisterCoordEntryCommands()
{
    // Uses RunCoordEntryDialog because the hot-key switch hands the point over itself;
    // ShowCoordEntryDialog would send it a second time.
    RegisterHotKeyOperation(kActionAbsoluteEntry, [] { return RunCoordEntryDialog(kCoordEntryAbsolute) ? 1 : 0; });
    RegisterHotKeyOperation(kActionRelativeEntry, [] { return RunCoordEntryDialog(kCoordEntryRelative) ? 1 : 0; });
}
