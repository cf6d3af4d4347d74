/*
 * Adds, deletes, modifies, moves and refreshes the hole charts of the design. The interactive
 * commands share one session record and one end step: BeginChartInput installs a click handler,
 * the handler acts on presses, and EndHoleChartCommand clears the record and the cursor outline. A
 * new chart belongs to the record until its picture is built and it is linked to the list; a chart
 * being moved is merely pointed at. Operations that change the drawing set the design's modified
 * flag and redraw.
 */
#include "shell/HoleChartCommands.h"

#include <cstdint>
#include <memory>
#include <string>

#include "apertures/ApertureList.h"
#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/PromptLine.h"
#include "commands/add/PointEntry.h"
#include "commands/edit/RubberBands.h"
#include "core/Exceptions.h"
#include "core/Session.h"
#include "docgraphics/HoleChart.h"
#include "docgraphics/HoleChartDialog.h"
#include "docgraphics/HoleChartPicture.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "platform/UiPort.h"
#include "shell/AddCommandSteps.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"
#include "shell/ViewCommands.h"
#include "shell/WindowDialogs.h"
#include "view/ViewHost.h"
#include "view/ViewInput.h"
#include "view/ViewWindow.h"

namespace {

// The chart being added or moved: held by the command, not the list, until it is placed.
struct tagHOLECHARTCMD {
    std::shared_ptr<CHoleChart> adding;
    // Not owned: points at a chart that exists apart from this command, so it is cleared when the
    // command ends.
    CHoleChart* moving = nullptr;
    // True when the user picks the chart within the command, which decides what a cancel does
    // during a move.
    bool fromMenu = true;
    // The chart's outline following the cursor while it is placed.
    tagRUBBERBAND outline;
    bool outlinePushed = false;
};

tagHOLECHARTCMD& ChartState()
{
    static CSessionValue<tagHOLECHARTCMD> state(SessionTier::Shell, "shell.holeChartCommand");
    return *state;
}

void Warn(const char* text) { ShowMessage(MsgOk | MsgIconWarning, "Warning", text); }
bool Confirm(const char* text) { return ShowMessage(MsgYesNo | MsgIconQuestion, "Confirm", text) == IdYes; }

bool RunDialog(CHoleChartDialog& dialog)
{
    // A macro takes the fields as they are.
    if (GetDesignEnv().MacroRunning)
        return dialog.Ok().empty();
    IWindowDialogs* w = WindowDialogs();
    return w && w->ShowHoleChart(dialog);
}

bool ChartLayerVisible(CLayerTable& table, const CHoleChart& chart)
{
    const CLayer* layer = chart.DrawingLayer(table);
    return layer && layer->Visibility;
}

void DropOutline()
{
    tagHOLECHARTCMD& s = ChartState();
    if (!s.outlinePushed)
        return;
    // Erased first, while the band is still on the stack to be drawn.
    DrawRubberBands(CurrentOverlayPort(), 0, 0, kRubberErase);
    PopRubberBand();
    s.outlinePushed = false;
}

// The laid-out chart's outline (turned by its rotation) centred on the cursor.
void PushOutline(CHoleChart& chart)
{
    tagHOLECHARTCMD& s = ChartState();
    DropOutline();
    const std::int16_t rotation = chart.rotation;
    // Laid out unrotated, because the turn is applied to the box below; the chart gets its own
    // rotation back straight after.
    chart.rotation = 0;
    const tagHCOUTLINE o = LayoutHoleChart(chart);
    chart.rotation = rotation;
    // Adding 180 brings negative remainders into range: -90 gives 90 and 270 gives 90, so width
    // and height swap, while 180 gives 0 and they do not. An angle such as 45 keeps the unturned
    // box.
    const bool turned = ((rotation % 180) + 180) % 180 == 90;
    const int w = turned ? o.height : o.width, h = turned ? o.width : o.height;
    s.outline = tagRUBBERBAND();
    s.outline.first = TPt<int>(-w / 2, -h / 2);
    // Takes the rest of the width instead of half, so odd sizes keep their full extent: a width of
    // 101 runs from -50 to 51.
    s.outline.second = TPt<int>(w - w / 2, h - h / 2);
    s.outline.third = TPt<int>(0, 0);
    // The band is drawn from this address while the cursor moves, hence the outline lives in the
    // session record and not on the stack.
    s.outlinePushed = PushRubberBand(DrawRubberMovingBox, &s.outline);
    if (s.outlinePushed)
        ReanchorRubberBand(DrawRubberMovingBox, &s.outline, CurrentViewCoords());
}

void EndHoleChartCommand(std::intptr_t)
{
    EraseCrossHair();
    DropOutline();
    RestoreDrawingWndProc();
    DisablePointEntry();
    ChartState().adding.reset();
    ChartState().moving = nullptr;
    SetPrompt(nullptr, nullptr);
    SetCurrentCommand(-1);
}

// Callers fill the chart fields of the record after this returns; an end step that runs while the
// command is being installed would clear them.
void BeginChartInput(int number, ViewInputHandler handler, const char* title, const char* prompt)
{
    SetCurrentCommand(number);
    SetActiveCommand(EndHoleChartCommand, 0, nullptr, 0);
    SetDrawingWndProc(handler);
    EnablePointEntry();
    SetPrompt(title, prompt);
}

int AddHoleChartClick(const tagVIEWEVENT& e)
{
    if (IsCancelEvent(e)) {
        EndActiveCommand();
        return 0;
    }
    if (!IsPressEvent(e))
        return ProgramDrawingInput(e);
    CLayerTable* table = GetLayerTable();
    // This copy keeps the chart alive after the record lets go of it further down.
    std::shared_ptr<CHoleChart> chart = ChartState().adding;
    if (!table || !chart)
        return 0;
    EraseCrossHair();
    DropOutline();
    chart->anchor = AddEventPoint(e);
    // The chart joins the list once its picture exists. If that fails it gets no symbols, is not
    // linked, and is released when the command ends.
    if (BuildHoleChartImage(*table, *chart, true)) {
        PlaceHoleChartSymbols(*table, *chart, true);
        LinkHoleChart(chart);
        ChartState().adding.reset();
        GetDesignEnv().Modified = 1;
    }
    AutoRedraw();
    EndActiveCommand();
    return 0;
}

// Delete and Modify: the chart nearest a pick, on a visible layer, gets the action; a cancel ends
// the command.
int PickedHoleChartClick(const tagVIEWEVENT& e, void (*action)(CHoleChart& chart))
{
    if (IsCancelEvent(e)) {
        EndActiveCommand();
        return 0;
    }
    if (!IsPressEvent(e))
        return ProgramDrawingInput(e);
    CLayerTable* table = GetLayerTable();
    // Null without a design or when no chart is found; the press is then swallowed and the command
    // goes on waiting, as it does after an action.
    CHoleChart* chart = table ? FindNearestHoleChart(AddEventPoint(e)) : nullptr;
    if (chart && ChartLayerVisible(*table, *chart))
        action(*chart);
    return 0;
}

int DeleteHoleChartClick(const tagVIEWEVENT& e)
{
    return PickedHoleChartClick(e, [](CHoleChart& chart) { ConfirmDeleteHoleChart(chart); });
}

int ModifyHoleChartClick(const tagVIEWEVENT& e)
{
    return PickedHoleChartClick(e, [](CHoleChart& chart) {
        if (Confirm("Modify Hole Chart?"))
            ModifyHoleChart(chart);
    });
}

int MoveHoleChartClick(const tagVIEWEVENT& e)
{
    tagHOLECHARTCMD& s = ChartState();
    if (IsCancelEvent(e)) {
        // With a chart picked from the menu command, cancel drops the pick and asks for another.
        // Without a pick, or when the caller named the chart, it ends the command.
        if (s.moving && s.fromMenu) {
            s.moving = nullptr;
            DropOutline();
            SetPromptText("select hole chart...");
        } else {
            EndActiveCommand();
        }
        return 0;
    }
    if (!IsPressEvent(e))
        return ProgramDrawingInput(e);
    CLayerTable* table = GetLayerTable();
    if (!table)
        return 0;
    const TPt<int> p = AddEventPoint(e);
    // The first press picks the chart and the next one places it. The pick is kept after a
    // placement, so further presses move the same chart again.
    if (!s.moving) {
        CHoleChart* chart = FindNearestHoleChart(p);
        if (chart && ChartLayerVisible(*table, *chart)) {
            s.moving = chart;
            PushOutline(*chart);
            SetPromptText("enter insertion point...");
        }
        return 0;
    }
    // Only the picture moves: the symbols stay on their hits.
    CDbItem* image = s.moving->ImageItem(*table);
    CLayer* layer = s.moving->DrawingLayer(*table);
    if (image && layer) {
        EraseCrossHair();
        // The change is made on a clone and handed over as an update of the existing item; the
        // clone is freed here afterwards.
        std::unique_ptr<CDbItem> moved(image->Clone());
        moved->SetLocation(p);
        // The anchor follows after a successful update, so that chart and picture agree on the
        // position.
        if (layer->UpdateItem(image, moved.get(), true, false, true)) {
            s.moving->anchor = p;
            GetDesignEnv().Modified = 1;
        }
        AutoRedraw();
    }
    return 0;
}

}  // namespace

int StartAddHoleChart()
{
    CLayerTable* table = GetLayerTable();
    if (!table)
        return 0;
    if (!table->FindLayerByType(LT_NC)) {
        Warn(kNoNcLayers);
        return 0;
    }
    // Without a drawing layer the user is asked first; on yes a free layer is turned into one,
    // made visible and made the active layer.
    if (!table->FindLayerByType(LT_DRAWING)) {
        if (ShowMessage(MsgYesNo | MsgIconWarning, "Warning", kNoDrawingLayers) != IdYes)
            return 0;
        CLayer* layer = table->GetFreeLayer(true);
        if (!layer)
            return 0;
        const int colour = ProgramColors().IndexFromName(Options().display.Text("Redline Color").c_str());
        // A colour name that is not found gives a negative index and falls back to colour 0.
        layer->FlashColor = layer->DrawColor = static_cast<uint32_t>(colour < 0 ? 0 : colour);
        layer->Visibility = 1;
        layer->SetType(LT_DRAWING, true);
        GetDesignEnv().ActiveLayer = layer->GetNumber();
    }
    if (GetEnvironment().GetStrokeFontNames().empty()) {
        Warn(kStrokeFontMissing);
        SetCurrentCommand(-1);
        return 0;
    }
    try {
        // Not in the list yet, so leaving through a cancelled dialog frees the chart and the
        // design stays without it.
        auto chart = std::make_shared<CHoleChart>();
        chart->id = GetEnvironment().NextUniqueId(false);
        CHoleChartDialog dialog(*table, *chart, false);
        if (!RunDialog(dialog))
            return 0;
        BeginChartInput(kCmdAddHoleChart, AddHoleChartClick, "Add Hole Chart", "select insertion point...");
        // Set after BeginChartInput, and before the outline that follows the cursor is pushed.
        ChartState().adding = chart;
        PushOutline(*chart);
    } catch (const CMallocException&) {
        AddLogLine("Memory allocation failure.", LOG_ERROR);
        ShowMessage(MsgOk | MsgIconError, "Error", "Memory allocation failure.");
        return 0;
    }
    return 1;
}

int StartDeleteHoleChart()
{
    if (!GetLayerTable())
        return 0;
    BeginChartInput(kCmdDeleteHoleChart, DeleteHoleChartClick, "Delete Hole Chart", "select item...");
    return 1;
}

int StartModifyHoleChart()
{
    if (!GetLayerTable())
        return 0;
    BeginChartInput(kCmdModifyHoleChart, ModifyHoleChartClick, "Modify Hole Chart", "select item...");
    return 1;
}

int StartMoveHoleChart(CHoleChart* chart)
{
    if (!GetLayerTable())
        return 0;
    BeginChartInput(kCmdMoveHoleChart, MoveHoleChartClick, "Move Hole Chart", "working...");
    ChartState().moving = chart;
    // A null chart means the menu command, where the user has to pick one first.
    ChartState().fromMenu = chart == nullptr;
    if (chart)
        PushOutline(*chart);
    SetPromptText(chart ? "enter insertion point..." : "select hole chart...");
    return 1;
}

bool ConfirmDeleteHoleChart(CHoleChart& chart)
{
    CLayerTable* table = GetLayerTable();
    if (!table || !Confirm("Delete Hole Chart?"))
        return false;
    // Picture and symbols go while the chart still exists. Unlinking may release its last owner,
    // so the reference is not used after that.
    DeleteHoleChartImage(*table, chart, true);
    DeleteHoleChartSymbols(*table, chart);
    UnlinkHoleChart(&chart);
    GetDesignEnv().Modified = 1;
    AutoRedraw();
    return true;
}

bool ModifyHoleChart(CHoleChart& chart)
{
    CLayerTable* table = GetLayerTable();
    if (!table)
        return false;
    CHoleChartDialog dialog(*table, chart, true);
    if (!RunDialog(dialog))
        return false;
    // Runs after the dialog, which edits the chart in place: the frozen state tested below is the
    // one just accepted. The picture is rebuilt in both cases, but a frozen chart keeps the
    // symbols it has.
    DeleteHoleChartImage(*table, chart, false);
    if (!chart.frozen)
        DeleteHoleChartSymbols(*table, chart);
    BuildHoleChartImage(*table, chart, true);
    if (!chart.frozen)
        PlaceHoleChartSymbols(*table, chart, true);
    GetDesignEnv().Modified = 1;
    AutoRedraw();
    return true;
}

bool UpdateHoleChart(CHoleChart& chart)
{
    CLayerTable* table = GetLayerTable();
    if (!table)
        return false;
    // Refused before the question is asked, so a frozen chart gives a warning and no confirmation.
    if (chart.frozen) {
        Warn(kHoleChartFrozen);
        return false;
    }
    if (!Confirm("Update Hole Chart?"))
        return false;
    RegenerateHoleChart(*table, chart);
    GetDesignEnv().Modified = 1;
    AutoRedraw();
    return true;
}

void RefreshDesignHoleCharts()
{
    // Refreshing waits for no input, so the command number is given back at once, also when there
    // is no chart to refresh.
    SetCurrentCommand(-1);
    CLayerTable* table = GetLayerTable();
    if (!table || HoleChartList().empty())
        return;
    EraseCrossHair();
    RefreshHoleCharts(*table);
    AutoRedraw();
}

void RegisterHoleChartCommands()
{
    RegisterCommandOperation(kCmdAddHoleChart, [](int) { StartAddHoleChart(); });
    RegisterCommandOperation(kCmdDeleteHoleChart, [](int) { StartDeleteHoleChart(); });
    RegisterCommandOperation(kCmdModifyHoleChart, [](int) { StartModifyHoleChart(); });
    RegisterCommandOperation(kCmdMoveHoleChart, [](int) { StartMoveHoleChart(nullptr); });
    RegisterCommandOperation(kCmdUpdateHoleCharts, [](int) { RefreshDesignHoleCharts(); });
}
