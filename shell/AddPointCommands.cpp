/*
 * Places flashes, drill hits, fiducials and tooling holes, one for each point taken in the view.
 * Each starter checks the layer, installs its handler through BeginAddCommand and pushes one
 * cursor band. The handler then tests for a cancel, asks PointOf for a position, adds the item,
 * and passes other events to ProgramDrawingInput. All the commands share one session state, which
 * holds the band and the D-code or tool it was built for. They also share EndPointCommand, which
 * takes the band down before the handler is restored.
 */
#include "shell/AddPointCommands.h"

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "commands/add/AddShapes.h"
#include "commands/add/PointEntry.h"
#include "commands/edit/RubberBands.h"
#include "commands/edit/Undo.h"
#include "core/Session.h"
#include "layers/Fiducials.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "macro/MacroRecorder.h"
#include "nc/ToolingHoles.h"
#include "panel/ToolingHoleDialog.h"
#include "platform/UiPort.h"
#include "shell/AddCommandSteps.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"
#include "shell/ViewCommands.h"
#include "shell/WindowDialogs.h"
#include "view/ItemDraw.h"
#include "view/ViewHost.h"
#include "view/ViewInput.h"
#include "view/ViewWindow.h"

namespace {

constexpr const char* kInsertionPoint = "enter insertion point...";

struct tagADDPOINTS {
    bool nc = false;
    // While set, one button release counts as a point; PointOf clears it when it takes that
    // release.
    bool drop = false;
    bool oneShot = false;
    int dcode = 0;
    int tool = 0;
    // Records that PushRubberBand succeeded, so that the end pops a band only when this command
    // has one on the stack.
    bool pushed = false;
    tagRUBBERBAND cursor;
    tagFIDUCIALDCODES fiducial;
};

tagADDPOINTS& AddPointState()
{
    static CSessionValue<tagADDPOINTS> state(SessionTier::Shell, "shell.addPoints");
    return *state;
}

// Returns true and fills out when the event gives a point. A typed point or a button press does so
// every time, a release only while drop is set. With drop set, the first release gives a point and
// the second returns false. When the result is false, out is left untouched.
bool PointOf(const tagVIEWEVENT& e, TPt<int>& out)
{
    tagADDPOINTS& s = AddPointState();
    if (e.message == kMsgLButtonUp && s.drop)
        s.drop = false;
    else if (e.message != kMsgTypedPoint && e.message != kMsgLButtonDown)
        return false;
    out = AddEventPoint(e);
    return true;
}

// Resets the shared band and pushes it. The pushed pointer refers to s.cursor, so the state must
// outlive the band. The radius is in database units and matters to the fixed circle; the flash
// drawer gets the D-code and a radius of 0.
void PushCursor(tagADDPOINTS& s, CLayer* layer, RubberBandDrawer drawer, int dcode, int radius)
{
    s.cursor = tagRUBBERBAND();
    s.cursor.parameter = dcode;
    s.cursor.shape = layer;
    s.cursor.first.x = radius;
    // The circle is anchored after first.x is set, because the anchoring works from that radius.
    if (drawer == DrawRubberFixedCircle)
        AnchorToolCircle(s.cursor);
    s.pushed = PushRubberBand(drawer, &s.cursor);
}

// The erase comes first, while the band is still on the stack to be drawn over; after the pop it
// could no longer be erased this way.
void EndPointCommand()
{
    tagADDPOINTS& s = AddPointState();
    EraseAddFeedback();
    if (s.pushed)
        PopRubberBand();
    s.pushed = false;
    s.nc = false;
    CloseAddCommand();
}

// Draws just the layer's newest item, which spares a redraw of the whole view. It is meaningful
// only directly after a successful add.
void DrawLast(CLayer* layer)
{
    if (layer)
        if (CDbItem* added = layer->GetLastItem())
            DrawSingleItem(*added, layer, -1, RopCopyPen, nullptr);
}

}  // namespace

// ---- Add Flash and Add Drill ------------------------------------------------------------------

void SetAddFlashOneShot(bool on) { AddPointState().oneShot = on; }

void SetAddFlashDrop(bool on) { AddPointState().drop = on; }

bool StartAddFlash()
{
    CLayer* layer = ActiveAddLayer();
    if (!layer)
        return false;
    tagADDPOINTS& s = AddPointState();
    s.nc = layer->IsNCLayer();
    if (s.nc && IsActiveToolZero())
        return false;
    // The D-code and tool are remembered so that the view handler can notice a later change and
    // rebuild the cursor.
    const tagDESIGNENV& env = GetDesignEnv();
    s.dcode = env.CurrentDcode;
    s.tool = env.CurrentTool;
    BeginAddCommand(EndAddFlash, AddFlashViewInput, s.nc ? "Add Drill" : "Add Flash", kInsertionPoint, kCmdAddFlash);
    if (s.nc)
        PushCursor(s, layer, DrawRubberFixedCircle, 0, layer->GetNCToolSize(s.tool) / 2);
    else
        PushCursor(s, layer, DrawRubberFlash, s.dcode, 0);
    return true;
}

int AddFlashViewInput(const tagVIEWEVENT& event)
{
    tagADDPOINTS& s = AddPointState();
    if (IsCancelEvent(event)) {
        EndActiveCommand();
        return 0;
    }
    TPt<int> p;
    if (PointOf(event, p)) {
        CLayer* layer = ActiveAddLayer();
        const tagDESIGNENV& env = GetDesignEnv();
        if (!layer)
            return 0;
        bool added = false;
        if (s.nc) {
            // The tool is checked again for every hit, since it can change while the command runs.
            // A refusal adds and records nothing, and leaves a pending one-shot in force.
            if (!CheckActiveTool(kToolUseDrill))
                return 0;
            // The point is recorded before the add, so the macro holds it even when the add
            // returns false.
            RecordMacroPoint(kMacroKeywordAddDrill, true, p.x, p.y, -1);
            added = layer->AddDrill(p, env.CurrentTool, -1, 0, 0, 0, true);
        } else {
            RecordMacroPoint(kMacroKeywordAddFlash, true, p.x, p.y, -1);
            added = layer->AddFlash(p, env.CurrentDcode, 0xAAAAAAAAu, 0, 0, true);
        }
        SetLastEnteredPoint(p.x, p.y);
        DrawRubberBands(CurrentOverlayPort(), 0, 0, kRubberErase);
        if (added)
            DrawLast(layer);
        // One point uses up the one-shot whether or not an item was added. The flag is cleared
        // before the command ends, so the next flash command stays active as usual.
        if (s.oneShot) {
            s.oneShot = false;
            EndActiveCommand();
        }
        return 0;
    }
    // The general input can end this command, start another or change the layer, D-code or tool.
    // The state is therefore touched afterwards only if this handler is still the installed one.
    const int result = ProgramDrawingInput(event);
    if (!IsCommandActive() || CurrentViewInputHandler() != AddFlashViewInput)
        return result;
    CLayer* layer = ActiveAddLayer();
    const tagDESIGNENV& env = GetDesignEnv();
    if (!layer) {
        EndActiveCommand();
        return result;
    }
    // A flash command on an NC layer becomes a drill command, and back.
    if (layer->IsNCLayer() != s.nc) {
        EndActiveCommand();
        StartAddFlash();
        return result;
    }
    if (env.CurrentDcode != s.dcode || env.CurrentTool != s.tool) {
        // The old cursor is erased while the band still describes it; changing the band first
        // would leave the old shape on screen.
        DrawRubberBands(CurrentOverlayPort(), 0, 0, kRubberErase);
        s.dcode = env.CurrentDcode;
        s.tool = env.CurrentTool;
        s.cursor.parameter = s.dcode;
        if (s.nc) {
            s.cursor.first.x = layer->GetNCToolSize(s.tool) / 2;
            AnchorToolCircle(s.cursor);
        }
    }
    return result;
}

void EndAddFlash(std::intptr_t) { EndPointCommand(); }

// ---- Add Fiducial -------------------------------------------------------------------------------

bool StartAddFiducial()
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return false;
    const int layer = FiducialLayer(*design);
    if (layer < 0)
        return false;
    BeginAddCommand(EndAddFiducial, AddFiducialViewInput, "Add Fiducial", kInsertionPoint, kCmdAddFiducial);
    GetEnvironment().SetActiveLayer(layer, true);
    tagADDPOINTS& s = AddPointState();
    // The apertures are made once at the start and reused for every fiducial that this run places.
    s.fiducial = MakeFiducialApertures(*design, kFiducialSize);
    PushCursor(s, design->GetLayer(layer), DrawRubberFlash, s.fiducial.ring, 0);
    return true;
}

int AddFiducialViewInput(const tagVIEWEVENT& event)
{
    if (IsCancelEvent(event)) {
        EndActiveCommand();
        return 0;
    }
    TPt<int> p;
    if (!PointOf(event, p))
        return ProgramDrawingInput(event);
    CLayerTable* design = GetLayerTable();
    if (!design)
        return 0;
    SetLastEnteredPoint(p.x, p.y);
    DrawRubberBands(CurrentOverlayPort(), 0, 0, kRubberErase);
    {
        // The inner block closes the undo frame before the redraw, and all the flashes of one
        // fiducial go into that single frame.
        CUndoFrameScope frame("Add Fiducial");
        AddFiducialFlashes(*design, AddPointState().fiducial, p, kFiducialMaskSize);
    }
    RunViewOperation(ViewOp::Redraw);
    return 0;
}

void EndAddFiducial(std::intptr_t) { EndPointCommand(); }

// ---- Add Tooling Hole --------------------------------------------------------------------------

bool ShowAddToolingHoleDialog()
{
    CLayer* layer = ActiveAddLayer();
    const tagDESIGNENV& env = GetDesignEnv();
    if (!layer || !layer->IsNCLayer()) {
        if (!env.MacroRunning)
            ShowMessage(MsgOk | MsgIconInformation, "Note", "Active layer is not \"NC\" type.");
        return false;
    }
    CToolingHoleDlg dialog(GetToolingHoleSize(layer), GetToolingHoleMaskClearance(), GetToolingHolePlaneClearance());
    IWindowDialogs* dialogs = WindowDialogs();
    if (!dialogs || !dialogs->ShowToolingHole(dialog))
        return false;
    // The clearances are stored before the tool is looked up, so they remain changed even if no
    // tool is found and the command does not start.
    SetToolingHoleMaskClearance(dialog.MaskClearance());
    SetToolingHolePlaneClearance(dialog.PlaneClearance());
    const int tool = GetToolForToolingHole(*layer, dialog.Size());
    if (tool <= 0)
        return false;
    // Both settings need the same tool: the placement reads GetToolingHoleTool, while the cursor
    // circle is sized from CurrentTool.
    SetToolingHoleTool(tool);
    GetDesignEnv().CurrentTool = tool;
    return StartAddToolingHoles();
}

bool StartAddToolingHoles()
{
    CLayer* layer = ActiveAddLayer();
    if (!layer)
        return false;
    BeginAddCommand(EndAddToolingHole, AddToolingHoleViewInput, "Add Tooling Hole", kInsertionPoint,
                    kCmdAddToolingHole);
    PushCursor(AddPointState(), layer, DrawRubberFixedCircle, 0, layer->GetNCToolSize(GetDesignEnv().CurrentTool) / 2);
    return true;
}

int AddToolingHoleViewInput(const tagVIEWEVENT& event)
{
    if (IsCancelEvent(event)) {
        EndActiveCommand();
        return 0;
    }
    TPt<int> p;
    if (!PointOf(event, p))
        return ProgramDrawingInput(event);
    CLayer* layer = ActiveAddLayer();
    // The layer can change after the start, so each point checks it again; on another kind of
    // layer the point is consumed without effect.
    if (!layer || !layer->IsNCLayer())
        return 0;
    SetLastEnteredPoint(p.x, p.y);
    DrawRubberBands(CurrentOverlayPort(), 0, 0, kRubberErase);
    bool added = false;
    {
        CUndoFrameScope frame("Add Tooling Hole");
        added = AddToolingHole(*layer, p, GetToolingHoleTool(), GetToolingHoleMaskClearance(),
                               GetToolingHolePlaneClearance());
    }
    if (added)
        RunViewOperation(ViewOp::Redraw);
    return 0;
}

void EndAddToolingHole(std::intptr_t) { EndPointCommand(); }

void RegisterAddPointCommands()
{
    // Flash and drill share a starter, because the active layer's kind and not the command number
    // decides which of them runs.
    RegisterAddStarter(kCmdAddFlash, StartAddFlash);
    RegisterAddStarter(kCmdAddDrill, StartAddFlash);
    RegisterAddStarter(kCmdAddFiducial, StartAddFiducial);
    RegisterAddStarter(kCmdAddToolingHole, ShowAddToolingHoleDialog);
}
