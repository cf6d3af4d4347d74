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
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"
#include "shell/ViewCommands.h"
#include "shell/WindowDialogs.h"
#include "view/ItemDraw.h"
#include "view/ViewHost.h"
#include "view/ViewInput.h"
#include "view/ViewWindow.h"

// The cancel test of interactive input (appsvc/AbortCheck.h, whose message names clash with the
// shell's own).
bool IsCancelMessage(int message, unsigned long long wParam, long long lParam);

namespace {

constexpr const char* kInsertionPoint = "enter insertion point...";

struct tagADDPOINTS {
    bool nc = false;
    bool drop = false;
    bool oneShot = false;
    int dcode = 0;
    int tool = 0;
    bool pushed = false;
    tagRUBBERBAND cursor;
    tagFIDUCIALDCODES fiducial;
};

tagADDPOINTS& AddPointState()
{
    static CSessionValue<tagADDPOINTS> state(SessionTier::Shell, "shell.addPoints");
    return *state;
}

CLayer* PointLayer()
{
    CLayerTable* table = GetLayerTable();
    const int active = GetDesignEnv().ActiveLayer;
    return table && table->IsValidLayer(active, false) ? table->GetLayer(active) : nullptr;
}

bool PointOf(const tagVIEWEVENT& e, TPt<int>& out)
{
    tagADDPOINTS& s = AddPointState();
    if (e.message == kMsgTypedPoint) {
        out = TPt<int>(GetDesignEnv().AbsCoords.x, GetDesignEnv().AbsCoords.y);
        return true;
    }
    if (e.message == kMsgLButtonUp && s.drop) {
        s.drop = false;
        out = PixelToWorld(e.x, e.y, true);
        return true;
    }
    if (e.message != kMsgLButtonDown)
        return false;
    out = PixelToWorld(e.x, e.y, true);
    return true;
}

void PushCursor(tagADDPOINTS& s, CLayer* layer, RubberBandDrawer drawer, int dcode, int radius)
{
    s.cursor = tagRUBBERBAND();
    s.cursor.parameter = dcode;
    s.cursor.shape = layer;
    s.cursor.first.x = radius;
    s.pushed = PushRubberBand(drawer, &s.cursor);
}

void EndPointCommand()
{
    tagADDPOINTS& s = AddPointState();
    EraseCrossHair();
    DrawRubberBands(CurrentOverlayPort(), 0, 0, kRubberErase);
    if (s.pushed)
        PopRubberBand();
    s.pushed = false;
    s.nc = false;
    RestoreDrawingWndProc();
    DisablePointEntry();
    SetPrompt(nullptr, nullptr);
    SetCurrentCommand(-1);
}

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
    CLayer* layer = PointLayer();
    if (!layer)
        return false;
    tagADDPOINTS& s = AddPointState();
    s.nc = layer->IsNCLayer();
    if (s.nc && IsActiveToolZero())
        return false;
    const tagDESIGNENV& env = GetDesignEnv();
    s.dcode = env.CurrentDcode;
    s.tool = env.CurrentTool;
    SetActiveCommand(EndAddFlash, 0, nullptr, 0);
    SetDrawingWndProc(AddFlashViewInput);
    EnablePointEntry();
    if (s.nc) {
        SetPrompt("Add Drill", kInsertionPoint);
        PushCursor(s, layer, DrawRubberFixedCircle, 0, layer->GetNCToolSize(s.tool) / 2);
    } else {
        SetPrompt("Add Flash", kInsertionPoint);
        PushCursor(s, layer, DrawRubberFlash, s.dcode, 0);
    }
    SetCurrentCommand(kCmdAddFlash);
    return true;
}

int AddFlashViewInput(const tagVIEWEVENT& event)
{
    tagADDPOINTS& s = AddPointState();
    if (IsCancelMessage(event.message, static_cast<unsigned long long>(event.key), 0)) {
        EndActiveCommand();
        return 0;
    }
    TPt<int> p;
    if (PointOf(event, p)) {
        CLayer* layer = PointLayer();
        const tagDESIGNENV& env = GetDesignEnv();
        if (!layer)
            return 0;
        bool added = false;
        if (s.nc) {
            if (!CheckActiveTool(kToolUseDrill))
                return 0;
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
        if (s.oneShot) {
            s.oneShot = false;
            EndActiveCommand();
        }
        return 0;
    }
    const int result = ProgramDrawingInput(event);
    if (!IsCommandActive() || CurrentViewInputHandler() != AddFlashViewInput)
        return result;
    CLayer* layer = PointLayer();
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
        DrawRubberBands(CurrentOverlayPort(), 0, 0, kRubberErase);
        s.dcode = env.CurrentDcode;
        s.tool = env.CurrentTool;
        s.cursor.parameter = s.dcode;
        if (s.nc)
            s.cursor.first.x = layer->GetNCToolSize(s.tool) / 2;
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
    SetActiveCommand(EndAddFiducial, 0, nullptr, 0);
    SetDrawingWndProc(AddFiducialViewInput);
    EnablePointEntry();
    GetEnvironment().SetActiveLayer(layer, true);
    tagADDPOINTS& s = AddPointState();
    s.fiducial = MakeFiducialApertures(*design, kFiducialSize);
    SetPrompt("Add Fiducial", kInsertionPoint);
    PushCursor(s, design->GetLayer(layer), DrawRubberFlash, s.fiducial.ring, 0);
    SetCurrentCommand(kCmdAddFiducial);
    return true;
}

int AddFiducialViewInput(const tagVIEWEVENT& event)
{
    if (IsCancelMessage(event.message, static_cast<unsigned long long>(event.key), 0)) {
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
    CLayer* layer = PointLayer();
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
    SetToolingHoleMaskClearance(dialog.MaskClearance());
    SetToolingHolePlaneClearance(dialog.PlaneClearance());
    const int tool = GetToolForToolingHole(*layer, dialog.Size());
    if (tool <= 0)
        return false;
    SetToolingHoleTool(tool);
    GetDesignEnv().CurrentTool = tool;
    return StartAddToolingHoles();
}

bool StartAddToolingHoles()
{
    CLayer* layer = PointLayer();
    if (!layer)
        return false;
    SetActiveCommand(EndAddToolingHole, 0, nullptr, 0);
    SetDrawingWndProc(AddToolingHoleViewInput);
    EnablePointEntry();
    SetPrompt("Add Tooling Hole", kInsertionPoint);
    PushCursor(AddPointState(), layer, DrawRubberFixedCircle, 0, layer->GetNCToolSize(GetDesignEnv().CurrentTool) / 2);
    SetCurrentCommand(kCmdAddToolingHole);
    return true;
}

int AddToolingHoleViewInput(const tagVIEWEVENT& event)
{
    if (IsCancelMessage(event.message, static_cast<unsigned long long>(event.key), 0)) {
        EndActiveCommand();
        return 0;
    }
    TPt<int> p;
    if (!PointOf(event, p))
        return ProgramDrawingInput(event);
    CLayer* layer = PointLayer();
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
    for (int command : {kCmdAddFlash, kCmdAddDrill})
        RegisterCommandOperation(command, [](int) {
            if (GetLayerTable() && IsDesignOpen())
                StartAddFlash();
        });
    RegisterCommandOperation(kCmdAddFiducial, [](int) {
        if (GetLayerTable() && IsDesignOpen())
            StartAddFiducial();
    });
    RegisterCommandOperation(kCmdAddToolingHole, [](int) {
        if (GetLayerTable() && IsDesignOpen())
            ShowAddToolingHoleDialog();
    });
}
