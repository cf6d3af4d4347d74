/*
 * Runs the V-cut commands, each as a dialog step followed by a change to the design or the start
 * of the add chain. A cancelled dialog and a missing dialog host are handled alike: the command
 * returns false before it changes anything. Extend and Trim share VCutTrimExtendValues(), which
 * gives them the layer, the overshoot and the extents choice, either from the settings alone or
 * through the dialog.
 */
#include "shell/VCutCommands.h"

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/ServicePorts.h"
#include "core/Session.h"
#include "layers/LayerTable.h"
#include "panel/VCutTrimExtend.h"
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
    // The dialog gets a pointer to this local copy, so the item stays untouched until
    // ApplyVCutProperties() runs after OK.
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

namespace {

// The dialogs show only with Shift once this was ticked; for the run only.
bool& VCutShiftOnly(bool extend)
{
    // Extend and Trim keep separate flags, so ticking the box in one dialog does not hide the
    // other. The reference returned lets the caller set the flag as well as read it.
    static CSessionValue<bool> extendFlag(SessionTier::Shell, "shell.vcutExtendShiftOnly", false);
    static CSessionValue<bool> trimFlag(SessionTier::Shell, "shell.vcutTrimShiftOnly", false);
    return extend ? *extendFlag : *trimFlag;
}

// The remembered values, through the dialog when it shows; false when it was cancelled.
bool VCutTrimExtendValues(CLayerTable& design, bool extend, int& layer, int& overshoot, bool& toExtents)
{
    // The two commands also remember their layer and overshoot under separate keys. Without a
    // stored value the layer is -1 and the overshoot 0.
    const char* layerKey = extend ? "VCutExtendRefLayerNumber" : "VCutTrimRefLayerNumber";
    const char* overshootKey = extend ? "VCutExtendRefOvershoot" : "VCutTrimRefOvershoot";
    layer = ProfileGetInt("Settings", layerKey, -1);
    overshoot = ProfileGetInt("Settings", overshootKey, 0);
    toExtents = extend && ProfileGetInt("Settings", "VCutExtendToExtents", 0) != 0;
    const bool shift = (UserInput().ModifierKeys() & 1) != 0;
    // With the flag ticked and Shift up, the stored values are used as they are: a stored layer 3
    // and overshoot 50 go straight to the extend or trim. Holding Shift brings the dialog back,
    // which is also the way to untick the flag.
    if (VCutShiftOnly(extend) && !shift)
        return true;
    CVCutTrimExtendDlg dialog(design, extend, layer, overshoot, toExtents, VCutShiftOnly(extend));
    IWindowDialogs* dialogs = WindowDialogs();
    if (!dialogs || !dialogs->ShowVCutTrimExtend(dialog))
        return false;
    // Reached only after OK, so Cancel leaves both the flag and the stored settings as they were.
    VCutShiftOnly(extend) = dialog.ShiftOnly;
    layer = dialog.Layer();
    overshoot = dialog.Overshoot();
    toExtents = extend && dialog.ToExtents;
    ProfilePutInt("Settings", layerKey, layer);
    ProfilePutInt("Settings", overshootKey, overshoot);
    if (extend)
        ProfilePutInt("Settings", "VCutExtendToExtents", toExtents ? 1 : 0);
    return true;
}

}  // namespace

bool ExtendVCut(CDbItem* item)
{
    CLayerTable* design = GetLayerTable();
    if (!design || !item || item->GetType() != ITEM_DRAW)
        return false;
    int layer = -1, overshoot = 0;
    bool toExtents = false;
    if (!VCutTrimExtendValues(*design, true, layer, overshoot, toExtents))
        return false;
    // With toExtents set the reference layer is still passed on, but the ends are moved by the
    // extents routine instead of the layer one.
    const bool changed = toExtents ? ExtendVCutToExtents(*design, *item, layer, overshoot)
                                   : ExtendVCutToLayer(*design, *item, layer, overshoot);
    if (changed)
        AutoRedraw();
    return changed;
}

bool TrimVCut(CDbItem* item, const TPt<int>& point)
{
    CLayerTable* design = GetLayerTable();
    if (!design || !item || item->GetType() != ITEM_DRAW)
        return false;
    int layer = -1, overshoot = 0;
    // Needed only to fill the shared parameter; it comes back false for Trim.
    bool toExtents = false;
    if (!VCutTrimExtendValues(*design, false, layer, overshoot, toExtents))
        return false;
    const bool changed = TrimVCutAt(*design, *item, point, layer, overshoot);
    if (changed)
        AutoRedraw();
    return changed;
}
