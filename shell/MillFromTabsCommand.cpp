/*
 * Cuts across the tab gaps of one layer's mill paths and puts the cuts on another layer. The two
 * layers come from a dialog or, in a macro, from the dialog object's own proposals; both are
 * checked before CreateMillPathsFromTabs runs. The outcome goes to the log and, outside a macro,
 * also to a message box.
 */
#include "shell/MillFromTabsCommand.h"

#include <cstdio>
#include <string>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "nc/millpath/MillFromTabs.h"
#include "shell/CommandState.h"
#include "shell/ShellOperations.h"
#include "shell/WindowDialogs.h"

namespace {

bool TabsMacroRuns() { return GetDesignEnv().MacroRunning != 0; }

}  // namespace

int MillPathsFromTabsCommand()
{
    CLayerTable* table = GetLayerTable();
    if (!table || !IsDesignOpen())
        return -1;
    CCreateMillPathsFromTabsDlg dlg(*table);
    // A macro takes the proposed layers.
    IWindowDialogs* w = TabsMacroRuns() ? nullptr : WindowDialogs();
    // A null w skips the question and goes on; a cancelled dialog leaves here with nothing logged.
    if (w && !w->ShowMillPathsFromTabs(dlg))
        return -1;
    const bool sourceOk = table->IsValidLayer(dlg.source, true);
    const bool destOk = table->IsValidLayer(dlg.destination, true);
    // Both results are gathered first so that one text can name both layers when both fail. The
    // dereferences of GetLayer below rely on this check.
    if (!sourceOk || !destOk) {
        const char* text = !sourceOk && !destOk ? "Source and destination layers are invalid, command aborted."
                           : !sourceOk          ? "Source layer is invalid, command aborted."
                                                : "Destination layer is invalid, command aborted.";
        AddLogLine(text, LOG_WARNING);
        if (!TabsMacroRuns())
            ShowMessage(48, "Warning", text);
        return -1;
    }
    CLayer* dest = table->GetLayer(dlg.destination);
    const int cuts = CreateMillPathsFromTabs(*table->GetLayer(dlg.source), *dest);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "Created %d cuts to span tab gaps.", cuts);
    const std::string text = cuts > 0 ? std::string(buffer) : std::string("No tab gaps detected, no cuts were created.");
    AddLogLine(text.c_str(), LOG_INFORMATION);
    if (!TabsMacroRuns()) {
        if (cuts > 0) {
            // A hidden destination is switched on before the redraw, or the new cuts would not be
            // seen. A macro leaves the visibility as it was.
            if (!dest->Visibility)
                dest->SetVisible(1, true);
            AutoRedraw();
        }
        ShowMessage(64, "Note", text);
    }
    return cuts;
}

void RegisterMillPathsFromTabsCommand()
{
    RegisterCommandOperation(kCmdMillPathsFromTabs, [](int) { MillPathsFromTabsCommand(); });
}
