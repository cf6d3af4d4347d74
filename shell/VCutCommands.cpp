#include "shell/VCutCommands.h"

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "commands/add/AddShapes.h"
#include "commands/add/VCutPropertiesDialog.h"
#include "core/Log.h"
#include "layers/Layer.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "platform/UiPort.h"
#include "shell/AddChainCommand.h"
#include "shell/ShellOperations.h"
#include "shell/WindowDialogs.h"

bool RunAddVCutCommand()
{
    CLayer* layer = ActiveAddLayer();
    if (!layer)
        return false;
    if (layer->Type != LT_VSCORE) {
        if (!GetDesignEnv().MacroRunning)
            ShowMessage(MsgOk | MsgIconInformation, "Note", "Active layer is not \"V-Score\" type.");
        return false;
    }
    IWindowDialogs* dialogs = WindowDialogs();
    CVCutPropertiesDialog dialog;
    if (!dialogs || !dialogs->ShowVCutProperties(dialog))
        return false;
    return StartAddVCut();
}

bool EditVCutProperties(CDbItem* item)
{
    if (!item) {
        LogAssume(__FILE__, __LINE__);
        return false;
    }
    tagVCUT_PROPERTIES vcut = VCutPropertiesOf(*item);
    IWindowDialogs* dialogs = WindowDialogs();
    CVCutPropertiesDialog dialog(&vcut);
    if (!dialogs || !dialogs->ShowVCutProperties(dialog))
        return false;
    ApplyVCutProperties(*item, vcut, dialog.ApplyToAll);
    // No undo step records it, so the design's own mark must say it changed.
    GetDesignEnv().Modified = 1;
    RunViewOperation(ViewOp::Redraw);
    return true;
}
