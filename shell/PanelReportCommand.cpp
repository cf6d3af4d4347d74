/*
 * Shows the panel report dialog on a private copy of the design's panel data, with the busy state
 * and prompt set around it.
 */
#include "shell/PanelReportCommand.h"

#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "layers/LayerTable.h"
#include "panel/PanelData.h"
#include "panel/PanelImageReport.h"
#include "shell/ShellOperations.h"
#include "shell/WindowDialogs.h"

void RunPanelReport()
{
    CLayerTable* design = GetLayerTable();
    const CPanelData* own = design ? GetPanelData(*design) : nullptr;
    if (!own)
        return;
    SetBusy(true, false);
    SetPrompt("Panel Report", "generating ...");
    {
        // The report's own copy, its images gathered from the design's panel blocks.
        CPanelData copy;
        copy.LoadFrom(*own, *design);
        // The dialog refers to the copy, so both live in this inner block and are destroyed before
        // the prompt and busy state are reset.
        CPanelReportDlg dialog(*design, copy);
        dialog.Open();
        if (IWindowDialogs* w = WindowDialogs())
            w->ShowPanelReport(dialog);
    }
    SetPrompt(nullptr, nullptr);
    SetBusy(false, false);
}

void RegisterPanelReportCommand()
{
    RegisterCommandOperation(kCmdDocReportPanel, [](int) { RunPanelReport(); });
}
