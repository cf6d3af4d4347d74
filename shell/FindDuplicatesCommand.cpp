/*
 * Needs a layer table, an open design and installed window dialogs before it asks anything; the
 * dialog's answer then becomes layer numbers, the search runs over them, and one redraw follows.
 */
#include "shell/FindDuplicatesCommand.h"

#include "appsvc/StandardCatch.h"
#include "commands/edit/FindDuplicatesDialog.h"
#include "fab/Duplicates.h"
#include "layers/LayerTable.h"
#include "shell/CommandState.h"
#include "shell/ShellOperations.h"
#include "shell/WindowDialogs.h"

bool RunFindDuplicatesCommand()
{
    CLayerTable* table = GetLayerTable();
    IWindowDialogs* dialogs = WindowDialogs();
    if (!table || !IsDesignOpen() || !dialogs)
        return false;
    CFDupDlg dialog;
    if (!dialogs->ShowFindDuplicates(dialog))
        return false;
    const std::vector<int> layers = dialog.Layers(*table);
    RunWithStandardCatch("Find Duplicates", [&] { FindDuplicates(*table, layers); });
    RunViewOperation(ViewOp::Redraw);
    // True means the dialog was accepted; it says nothing of what the search found.
    return true;
}

void RegisterFindDuplicatesCommand()
{
    RegisterCommandOperation(kCmdFindDuplicates, [](int) { RunFindDuplicatesCommand(); });
}
