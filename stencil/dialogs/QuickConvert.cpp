/*
 * Turns a picked flash into a stencil opening described in a dialog. Both ways in check the
 * aperture first, then run the dialog model through the installed window, or accept its stored
 * settings when there is none. The flash way hands the confirmed shape to the stencil conversion
 * and adds to a session total. The item way makes the opening's aperture itself and updates the
 * one flash inside an undo frame.
 */
#include "stencil/dialogs/QuickConvert.h"

#include <atomic>
#include <memory>
#include <string>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/UndoRecorder.h"
#include "platform/UiPort.h"
#include "stencil/StencilConvert.h"
#include "stencil/dialogs/QuickConvertDlg.h"
#include "view/ZoomPan.h"

namespace {

// The release store and acquire load make a window's set-up visible to a thread that reads the
// pointer.
std::atomic<IQuickConvertWindow*> installed{nullptr};

void WarnConversion(const std::string& text) { ShowMessage(MsgOk | MsgIconWarning, "Warning", text); }

class CQuickConvertUndoFrame {
public:
    CQuickConvertUndoFrame() { UndoRecorder().BeginUndoFrame(); }
    // Closing in the destructor ends the frame however the block is left; copying is deleted so
    // that it ends once.
    ~CQuickConvertUndoFrame() { UndoRecorder().EndUndoFrame("Quick Convert Flash"); }
    CQuickConvertUndoFrame(const CQuickConvertUndoFrame&) = delete;
    CQuickConvertUndoFrame& operator=(const CQuickConvertUndoFrame&) = delete;
};

}  // namespace

void SetQuickConvertWindow(IQuickConvertWindow* window) { installed.store(window, std::memory_order_release); }

bool RunQuickConvertDialog(CQuickConvertDlg& dialog)
{
    // Open takes a backup of the aperture list, and both Ok and Cancel end in Close, which
    // restores it. Each run therefore has to reach one of the two.
    dialog.Open();
    IQuickConvertWindow* window = installed.load(std::memory_order_acquire);
    const bool ok = window ? window->ShowQuickConvert(dialog) : true;
    if (ok)
        dialog.Ok();
    else
        dialog.Cancel();
    return ok;
}

int& QuickConvertTotal()
{
    static CSessionValue<int> v(SessionTier::Domain, "stencildialogs.quickConvertTotal", 0);
    return *v;
}

CStencilShape& LastQuickConvertShape()
{
    static CSessionValue<CStencilShape> v(SessionTier::Domain, "stencildialogs.lastQuickConvertShape");
    return *v;
}

bool RefuseQuickConvertAperture(CLayerTable& design, const CDbItem& flash)
{
    // A missing list leaves ap null, and the first test below then returns before the list is
    // used.
    const CApertureList* list = design.GetApertureList();
    const CAperture* ap = list ? list->GetAt(flash.GetDCodeValue()) : nullptr;
    // a flash of a code never defined holds the undefined aperture
    if (!ap || !list->IsDefined(flash.GetDCodeValue(), true) || ap->GetShapeType() == ApShapeUndef) {
        WarnConversion("Selected flash does not have a valid aperture.");
        return true;
    }
    if (!IsQuickConvertible(ap)) {
        WarnConversion("The aperture of the selected flash can not be converted,\nonly Round, Square, Rectangle, Oblong, "
             "Bullet, Ellipse and Custom apertures can be converted.");
        return true;
    }
    return false;
}

bool QuickConvertFlash(CLayerTable& design, const CDbItem& flash, int& destination, bool& deleteOriginal)
{
    // Set before the first return, so a refused or cancelled call hands back -1 and false rather
    // than old values.
    destination = -1;
    deleteOriginal = false;
    if (RefuseQuickConvertAperture(design, flash))
        return false;
    CQuickConvertDlg dialog(design, flash);
    if (!RunQuickConvertDialog(dialog))
        return false;
    LastQuickConvertShape() = dialog.Shape();
    CAnalysisErrorList* info = dialog.AnalysisInfo() ? &GetStencilInfoList() : nullptr;
    destination = design.IsValidLayer(dialog.DestinationLayer(), false) ? dialog.DestinationLayer() : -1;
    deleteOriginal = dialog.DeleteOriginal();
    QuickConvertTotal() +=
        StencilConvertFlashes(design, destination, -1, LastQuickConvertShape(), info, 0, deleteOriginal, 1);
    AutoRedrawView(false);
    // The total is cumulative: with 3 converted earlier and none now, the result is still true.
    return QuickConvertTotal() > 0;
}

bool QuickConvertReportFlash(CLayerTable& design, int sourceLayer, const CDbItem* flash, int& destination,
                             bool& deleteOriginal)
{
    if (!flash)
        return false;
    SetPromptText("Doing quick conversion...");
    tagDPC& record = GetDesignEnv().DrawToFlash;
    SetStencilTemplateFlash(design, record, *flash);
    // An invalid source layer leaves the layer that the template call put in the record.
    if (design.IsValidLayer(sourceLayer, false))
        record.LayerToConvert = sourceLayer;
    // Reset here so the result below speaks for this flash alone.
    QuickConvertTotal() = 0;
    const bool converted = QuickConvertFlash(design, *flash, destination, deleteOriginal);
    // Runs after refusal and cancel too, so the flash does not stay behind as the template.
    SetDrawToFlashPattern(record, nullptr);
    return converted;
}

bool QuickConvertItem(CLayerTable& design, CDbItem* item)
{
    if (!item || item->GetType() != ITEM_FLASH)
        return false;
    if (RefuseQuickConvertAperture(design, *item))
        return false;
    // The refusal check returns true without a list, so the pointer is not null here.
    CApertureList& list = *design.GetApertureList();
    SetPromptText("Item quick conversion...");
    CQuickConvertDlg dialog(design, *item);
    // Must be set before the dialog runs, because Open fixes the destination and delete choice
    // from it.
    dialog.itemMode = true;
    if (!RunQuickConvertDialog(dialog)) {
        SetPromptText(nullptr);
        return false;
    }
    CStencilShape shape = dialog.Shape();
    // Looked up after the dialog has closed and restored the list. The opening's code is made anew
    // below for the same reason, not taken from the preview.
    const CAperture* ap = list.GetAt(item->GetDCodeValue());
    int width = 0, height = 0, rotation = 0;
    GetStencilTargetSize(*ap, shape.kind, width, height, rotation);
    int error = 0;
    const int dcode = shape.MakeDCode(width, height, ap, rotation, ap->IsMirrored(), error);
    if (dcode < 0 || !list.IsDefined(dcode, true)) {
        const std::string text = shape.GetErrorText(error, ap);
        WarnConversion(text.empty() ? "Unable to determine replacement aperture." : text);
        SetPromptText(nullptr);
        return false;
    }
    CLayer* layer = item->GetLayer();
    bool changed = false;
    if (layer) {
        // The frame's block ends before the prompt is cleared and the view redrawn, so the undo
        // step is complete by then.
        CQuickConvertUndoFrame frame;
        // a copy by value keeps the pad's part link, which a clone drops
        CDbFlash copy(*static_cast<CDbFlash*>(item));
        copy.SetDCode(dcode);
        changed = layer->UpdateItem(item, &copy, true, false, false);
    }
    SetPromptText(nullptr);
    AutoRedrawView(false);
    return changed;
}
