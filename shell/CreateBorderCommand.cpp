/*
 * Creates a border by one of three routes: from an outline the dialog already holds, from a
 * layer's data, or from an outline clicked in the drawing. The first two finish inside the command
 * and redraw at once. The third stores the dialog's choices in the shared border parameters and
 * starts an interactive pick, whose input handler later reads them back, finds the outline, ends
 * the pick and builds the border. Misses are counted in session state so that a hint appears after
 * several of them.
 */
#include "shell/CreateBorderCommand.h"

#include "appsvc/Env.h"
#include "commands/add/PointEntry.h"
#include "appsvc/Messages.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "macro/Macro.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "panel/tooling/CreateBorder.h"
#include "platform/UiPort.h"
#include "shell/AddCommandSteps.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"
#include "shell/ViewCommands.h"
#include "shell/WindowDialogs.h"
#include "view/ViewHost.h"
#include "view/ViewInput.h"

namespace {

constexpr const char* kTitle = "Create Border";
constexpr const char* kHint =
    "The existing outline must be a closed polyline.\nHint: Use \"Convert->Consolidate Vectored Items\" to create "
    "polylines from arcs and draws.";

struct tagOUTLINEPICK {
    int misses = 0;
};

tagOUTLINEPICK& OutlinePick()
{
    static CSessionValue<tagOUTLINEPICK> pick(SessionTier::Shell, "shell.createBorderPick");
    return *pick;
}

// The first polygon item at the point on the border layer (or on any visible layer with data,
// in a macro run any layer with data); a filled polygon that is not closed is refused.
const CDbPoly* OutlineAt(CLayerTable& design, const TPt<int>& p)
{
    // A negative borderLayer opens the search to the whole table in index order; otherwise the
    // loop passes over all but that one layer.
    const tagCREATEBORDERPARAMS& params = CreateBorderParams();
    const bool macro = GetDesignEnv().MacroRunning != 0;
    for (int i = 0; i < design.GetCount(); ++i) {
        if (params.borderLayer >= 0 && i != params.borderLayer)
            continue;
        CLayer* layer = design.GetLayer(i);
        if (!layer || layer->IsEmpty(true) || (!macro && layer->Visibility == 0))
            continue;
        for (int64_t k = 0; layer->HasStorage() && k < layer->GetSlotCount(); ++k) {
            CItemSlot* slot = layer->GetSlot(k);
            // Empty slots and items that are not live are passed over before the hit test, so a
            // removed item cannot be picked.
            if (!slot || !slot->item || !slot->IsLive() || !slot->item->HitTest(p))
                continue;
            const auto* poly = dynamic_cast<const CDbPoly*>(slot->item);
            // The first live item hit on a layer settles the search. If it is not a polygon the
            // result is null, even when a polygon lies under the same point in a later slot or
            // layer.
            if (!poly)
                return nullptr;
            const bool closed = poly->GetOutline() && poly->GetOutline()->IsClosed();
            // The conditional covers the whole && test: a raster polygon with an open or absent
            // outline gives null, while a non-raster one is returned whether closed or not.
            return poly->IsRaster() && !closed ? nullptr : poly;
        }
    }
    return nullptr;
}

}  // namespace

void RunToolsCreateBorder(CLayerTable& design)
{
    CCreateBorderDlg dialog(design);
    IWindowDialogs* dialogs = WindowDialogs();
    if (!dialogs || !dialogs->ShowCreateBorder(dialog))
        return;
    switch (dialog.ChosenPath()) {
    case CCreateBorderDlg::Path::SelectedOutline:
        CreateBorderFromOutline(design, *dialog.Outline(), dialog.Source(), dialog.Destination(), dialog.Dcode());
        break;
    case CCreateBorderDlg::Path::PickOutline: {
        tagCREATEBORDERPARAMS& params = CreateBorderParams();
        // The dialog object is gone by the time the user clicks, so its choices must be kept in
        // the shared parameters before the pick starts.
        params.sourceLayer = dialog.Source();
        params.destinationLayer = dialog.Destination();
        params.dcode = dialog.Dcode();
        StartSelectOutline();
        // Leaves without the redraw below, since nothing has been created yet;
        // SelectOutlineViewInput redraws once the border exists.
        return;
    }
    case CCreateBorderDlg::Path::LayerData:
        CreateBorderFromLayer(design, dialog.Source(), dialog.Destination(), dialog.Dcode());
        break;
    }
    RunViewOperation(ViewOp::Redraw);
}

bool StartSelectOutline()
{
    const tagCREATEBORDERPARAMS& params = CreateBorderParams();
    // Negative values mean not set. The tests come before BeginAddCommand, so a refused start
    // leaves the input handler as it was.
    if (params.sourceLayer < 0) {
        MacroError(kMacroSyntax, "Create Border - source layer not set");
        return false;
    }
    if (params.dcode < 0) {
        MacroError(kMacroSyntax, "Create Border - dcode not set");
        return false;
    }
    BeginAddCommand(EndSelectOutline, SelectOutlineViewInput, kTitle, "select existing outline...",
                    kCmdToolsCreateBorder);
    return true;
}

int SelectOutlineViewInput(const tagVIEWEVENT& event)
{
    if (IsCancelEvent(event)) {
        EndActiveCommand();
        return 0;
    }
    // Mouse moves and other events that are not a point go on to the program's ordinary drawing
    // input, which keeps the view usable during the pick.
    if (event.message != kMsgLButtonDown && event.message != kMsgTypedPoint)
        return ProgramDrawingInput(event);
    CLayerTable* design = GetLayerTable();
    if (!design)
        return 0;
    const TPt<int> p = AddEventPoint(event);
    SetLastEnteredPoint(p.x, p.y);
    EraseAddFeedback();
    if (const CDbPoly* outline = OutlineAt(*design, p)) {
        const tagCREATEBORDERPARAMS& params = CreateBorderParams();
        OutlinePick().misses = 0;
        // The pick is closed before the border is built, so a click gives at most one border and
        // the command is no longer active while the design changes.
        EndActiveCommand();
        CreateBorderFromOutline(*design, *outline, params.sourceLayer, params.destinationLayer, params.dcode);
        RunViewOperation(ViewOp::Redraw);
        return 0;
    }
    // With a limit of 3, the first two misses pass silently and the third shows the hint. The
    // count then restarts, so the next hint takes three more misses; a successful pick also clears
    // it.
    if (++OutlinePick().misses >= kCreateBorderMissesBeforeHint) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning", kHint);
        OutlinePick().misses = 0;
    }
    return 0;
}

void EndSelectOutline(std::intptr_t) { CloseAddCommand(); }

void RegisterCreateBorderCommand()
{
    RegisterCommandOperation(kCmdToolsCreateBorder, [](int) {
        if (CLayerTable* design = GetLayerTable())
            RunToolsCreateBorder(*design);
    });
}
