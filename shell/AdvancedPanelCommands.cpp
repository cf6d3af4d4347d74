/*
 * Runs two panelizing dialogs, both on a working copy of the design's panel record so that a
 * cancel does not touch the record itself. AdvancedPanelization creates the record if needed, lets
 * the user edit the copy and writes it back on confirmation. PromoteImageData takes its copy from
 * an existing panel and applies the chosen layers to the design.
 */
#include "shell/AdvancedPanelCommands.h"

#include <memory>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/ServicePorts.h"
#include "appsvc/StatusServices.h"
#include "commands/edit/Undo.h"
#include "layers/LayerTable.h"
#include "layers/LayerTableListener.h"
#include "panel/PanelData.h"
#include "panel/PanelGenerate.h"
#include "panel/PanelSetupDlg.h"
#include "panel/PromoteImageData.h"
#include "platform/UiPort.h"
#include "shell/ShellOperations.h"
#include "shell/WindowDialogs.h"

namespace {

// Any answer but YesToAllYes counts as a refusal.
bool ConfirmOneUp()
{
    MessageRequest request;
    request.caption = "Confirm";
    request.text = kOneUpQuestion;
    request.buttons = MsgButtons::Custom;
    request.customButtons = {"Continue", "Cancel"};
    return ShowMessage(request).answer == YesToAllYes;
}

}  // namespace

bool AdvancedPanelization(CLayerTable& design)
{
    if (IsOneUpDesign(design) && !ConfirmOneUp())
        return false;
    CPanelData working;
    // Remembered so that a cancel can remove a record that was made merely to open the dialog; one
    // that existed before is left alone.
    const bool created = GetPanelData(design) == nullptr;
    if (created)
        SetPanelData(design, std::make_unique<CPanelData>(&design));
    // This reference points into the design's own record and ends with it: after the reset in the
    // cancel branch it must not be used.
    CPanelData& record = *GetPanelData(design);
    working.LoadFrom(record, design);
    SetPrompt("Advanced Panelization Dialog", "...");
    CPanelSetupDlg dialog(working, design, PanelSetupBaseFolder());
    dialog.OnInitDialog();
    IWindowDialogs* dialogs = WindowDialogs();
    // With no dialog service the result is false, and the cancel path below is taken.
    const bool confirmed = dialogs && dialogs->ShowPanelSetup(dialog);
    if (confirmed) {
        // The single place where the edited copy reaches the design's record.
        working.CopyTo(record);
        ColorBarChanged(true);
        LayerBarChanged();
    } else {
        dialog.OnCancel();
        if (created)
            design.panelData.reset();
    }
    // The views are notified after a cancel as well as after a confirmation.
    NotifyLayerViewsChanged();
    NotifyToolTableViewsChanged();
    ColorBarChanged(false);
    SetPrompt(nullptr, nullptr);
    return true;
}

bool PromoteImageData(CLayerTable& design)
{
    std::unique_ptr<CPanelData> working = MakePanelWorkingCopy(design);
    if (!working) {
        // A macro gets no message box, just the false result.
        if (!GetDesignEnv().MacroRunning)
            ShowMessage(48, "Warning", kPromoteNotPanel);
        return false;
    }
    CPromoteImageDataDlg dialog(*working, design);
    IWindowDialogs* dialogs = WindowDialogs();
    if (!dialogs || !dialogs->ShowPromoteImageData(dialog))
        return false;
    SetBusy(true, false);
    SetPrompt("Promote Image Data", nullptr);
    {
        // The scope closes the undo frame at the end of this block, before the busy state is
        // lifted, and keeps the whole promotion in a single frame.
        CUndoFrameScope frame("Promote Image Data");
        PromoteChosenImageData(design, dialog);
    }
    SetBusy(false, false);
    SetPrompt(nullptr, nullptr);
    return true;
}

void RegisterAdvancedPanelCommands()
{
    RegisterCommandOperation(kCmdAdvancedPanelization, [](int) {
        if (CLayerTable* design = GetLayerTable())
            AdvancedPanelization(*design);
    });
    RegisterCommandOperation(kCmdPromoteImageData, [](int) {
        if (CLayerTable* design = GetLayerTable())
            PromoteImageData(*design);
    });
}
