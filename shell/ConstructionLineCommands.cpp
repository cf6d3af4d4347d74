/*
 * Runs the three point-driven commands that add, delete and modify construction lines. A Start
 * function checks for a layer table and hands its input handler to BeginLineInput; that handler
 * then takes the view's events until a cancel event calls EndActiveCommand. Add keeps its first
 * point and rubber band in one session-held state, while Delete and Modify look up their line
 * through PickLine at each press. A line consists of a record, a flash on a layer and the aperture
 * of that flash, so a change to one of them has to carry the other two along.
 */
#include "shell/ConstructionLineCommands.h"

#include <cstdint>
#include <optional>
#include <string>

#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/PromptLine.h"
#include "commands/add/AddShapes.h"
#include "commands/add/ConstructionLines.h"
#include "commands/add/PointEntry.h"
#include "commands/edit/RubberBands.h"
#include "commands/edit/Undo.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "platform/Clock.h"
#include "shell/AddCommandSteps.h"
#include "shell/CommandState.h"
#include "shell/DimensionCommands.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"
#include "shell/ViewCommands.h"
#include "shell/WindowDialogs.h"
#include "view/ViewHost.h"
#include "view/ViewInput.h"
#include "view/ViewWindow.h"

namespace {

constexpr const char* kLineFirst = "select first point...";

// What Add remembers between events. The first point and its time count only while hasFirst is
// set. The band is pushed by address, so it has to live here and not in the handler's frame.
struct tagLINECMD {
    bool hasFirst = false;
    TPt<int> first{0, 0};
    std::uint64_t firstMs = 0;
    tagRUBBERBAND band;
    // Set only while this command's own band is pushed, so that LineDropBand never pops a band of
    // another command.
    bool bandPushed = false;
};

tagLINECMD& LineState()
{
    static CSessionValue<tagLINECMD> state(SessionTier::Shell, "shell.constructionLineCommand");
    return *state;
}

bool LineMacro() { return GetDesignEnv().MacroRunning != 0; }

// The dialog over the settings: the stored ones while a macro runs.
bool LineDialog(const char* caption)
{
    CConstructionLineDialog dialog(caption);
    dialog.Open();
    // A macro accepts the values Open loaded without showing a window. Otherwise a missing dialog
    // port counts as Cancel.
    if (LineMacro())
        return dialog.Accept();
    IWindowDialogs* w = WindowDialogs();
    return w && w->ShowConstructionLine(dialog);
}

void LineDropBand()
{
    tagLINECMD& s = LineState();
    if (!s.bandPushed)
        return;
    // The erase comes before the pop because it is given no band and works on those still pushed.
    DrawRubberBands(CurrentOverlayPort(), 0, 0, kRubberErase);
    PopRubberBand();
    s.bandPushed = false;
}

// Works at any stage of the command: before a first point no band is pushed and LineDropBand
// returns at once.
void EndConstructionLineCommand(std::intptr_t)
{
    EraseCrossHair();
    LineDropBand();
    LineState().hasFirst = false;
    RestoreDrawingWndProc();
    DisablePointEntry();
    SetPrompt(nullptr, nullptr);
    SetCurrentCommand(-1);
}

// The start all three commands share. Clearing hasFirst makes the next press a first point, and no
// restart function is given because the handlers stay installed and take one line after another.
void BeginLineInput(int number, ViewInputHandler handler, const char* title, const char* prompt)
{
    SetCurrentCommand(number);
    LineState().hasFirst = false;
    SetActiveCommand(EndConstructionLineCommand, 0, nullptr, 0);
    SetDrawingWndProc(handler);
    EnablePointEntry();
    SetPrompt(title, prompt);
}

// Looks up the active layer anew for each line. The record joins the list only after its rebuild
// succeeded, so a failure leaves the list and the Modified flag untouched.
void AddLineAt(const TPt<int>& first, const TPt<int>& second)
{
    CLayerTable* design = GetLayerTable();
    CLayer* layer = design ? design->GetLayer(GetDesignEnv().ActiveLayer) : nullptr;
    if (!layer)
        return;
    tagCONSTRUCTIONLINE line;
    line.type = ConstructionLineSettings().type;
    line.width = ConstructionLineSettings().width;
    line.first = first;
    line.second = second;
    if (!RebuildConstructionLine(*design, line, *layer))
        return;
    AddConstructionLineRecord(line);
    GetDesignEnv().Modified = 1;
    AutoRedraw();
}

int AddConstructionLineInput(const tagVIEWEVENT& e)
{
    tagLINECMD& s = LineState();
    if (IsCancelEvent(e)) {
        EndActiveCommand();
        return 0;
    }
    const bool up = e.message == kMsgLButtonUp;
    if (!IsPressEvent(e) && !up)
        return ProgramDrawingInput(e);
    const TPt<int> p = AddEventPoint(e);
    const std::uint64_t now = TickCount();
    if (!s.hasFirst) {
        // The release that follows a press which completed a line arrives with hasFirst already
        // cleared; taking it would start an unwanted new line.
        if (up)
            return 0;
        s.hasFirst = true;
        s.first = p;
        s.firstMs = now;
        SetLastEnteredPoint(p.x, p.y);
        s.band = tagRUBBERBAND();
        s.band.first = p;
        s.bandPushed = PushRubberBand(DrawRubberLine, &s.band);
        if (s.bandPushed)
            ReanchorRubberBand(DrawRubberLine, &s.band, CurrentViewCoords());
        SetPromptText("select second point...");
        return 0;
    }
    // The release of the first click lands here too. IsNextPointTaken judges it by time and
    // position, so click-click and press-drag-release can both give a line; a refused event keeps
    // the first point and the band.
    if (!IsNextPointTaken(s.firstMs, now, s.first, p))
        return 0;
    SetPromptText(kLineFirst);
    // Only the flag is cleared; s.first keeps its value for AddLineAt below. The command is back
    // at its first point even if that add fails.
    s.hasFirst = false;
    EraseCrossHair();
    LineDropBand();
    AddLineAt(s.first, p);
    return 0;
}

// The line picked at the point, its flash and the flash's layer; nothing when none.
std::optional<std::size_t> PickLine(const TPt<int>& p, CDbItem*& flash, CLayer*& layer)
{
    CLayerTable* design = GetLayerTable();
    const std::optional<std::size_t> index = design ? FindNearestConstructionLine(p) : std::nullopt;
    if (!index)
        return std::nullopt;
    const tagCONSTRUCTIONLINE& line = ConstructionLines().lines[*index];
    flash = ConstructionLineFlash(*design, line);
    // The sign is tested before the cast, since -1 would become the id 4294967295. The layer can
    // therefore be null although an index is returned, and callers have to test it.
    layer = line.layerId >= 0 ? design->FindLayerById(static_cast<uint32_t>(line.layerId)) : nullptr;
    return index;
}

int DeleteConstructionLineInput(const tagVIEWEVENT& e)
{
    if (IsCancelEvent(e)) {
        EndActiveCommand();
        return 0;
    }
    if (!IsPressEvent(e))
        return ProgramDrawingInput(e);
    CDbItem* flash = nullptr;
    CLayer* layer = nullptr;
    const std::optional<std::size_t> index = PickLine(AddEventPoint(e), flash, layer);
    if (!index)
        return 0;
    EraseCrossHair();
    // Needs no null check: PickLine returns an index only when there is a layer table.
    CLayerTable* design = GetLayerTable();
    const int dcode = ConstructionLines().lines[*index].dcode;
    {
        CUndoFrameScope frame("Delete Item");
        if (flash && layer)
            layer->DeleteItem(flash, true, false, false);
    }
    // The aperture goes after the flash that used it, and the record goes last because its index
    // served until here. A negative dcode means there is no aperture to delete.
    if (CApertureList* list = design->GetApertureList(); list && dcode >= 0)
        list->DeleteDCode(dcode, true);
    RemoveConstructionLineRecord(*index);
    GetDesignEnv().Modified = 1;
    AutoRedraw();
    return 0;
}

// Edits a copy of the record and stores it only after the rebuild succeeded, so Cancel or a failed
// rebuild leaves the listed record as it was. The shared settings carry the picked line's type and
// width into the dialog and the chosen ones back out.
int ModifyConstructionLineInput(const tagVIEWEVENT& e)
{
    if (IsCancelEvent(e)) {
        EndActiveCommand();
        return 0;
    }
    if (!IsPressEvent(e))
        return ProgramDrawingInput(e);
    CDbItem* flash = nullptr;
    CLayer* layer = nullptr;
    const std::optional<std::size_t> index = PickLine(AddEventPoint(e), flash, layer);
    if (!index)
        return 0;
    EraseCrossHair();
    tagCONSTRUCTIONLINE line = ConstructionLines().lines[*index];
    ConstructionLineSettings().type = line.type;
    ConstructionLineSettings().width = line.width;
    if (!LineDialog("Modify Construction Line") || !layer)
        return 0;
    CLayerTable* design = GetLayerTable();
    const int old = line.dcode;
    line.type = ConstructionLineSettings().type;
    line.width = ConstructionLineSettings().width;
    if (!RebuildConstructionLine(*design, line, *layer))
        return 0;
    // The rebuild may give the line another D-code. If D20 became D21, D20 is deleted; if it
    // stayed D20, the aperture is in use and must remain.
    if (CApertureList* list = design->GetApertureList(); list && old >= 0 && old != line.dcode)
        list->DeleteDCode(old, true);
    ConstructionLines().lines[*index] = line;
    GetDesignEnv().Modified = 1;
    AutoRedraw();
    return 0;
}

}  // namespace

// The drawing layer is ensured before the dialog, as AddLineAt adds nothing without an active
// layer. The type and width accepted here hold for each line added until the command ends.
int StartAddConstructionLine()
{
    if (!GetLayerTable() || !EnsureDrawingLayer())
        return 0;
    if (!LineDialog("Add Construction Line"))
        return 0;
    BeginLineInput(kCmdAddConstructionLine, AddConstructionLineInput, "Add Construction Line", kLineFirst);
    return 1;
}

int StartDeleteConstructionLine()
{
    if (!GetLayerTable())
        return 0;
    BeginLineInput(kCmdDeleteConstructionLine, DeleteConstructionLineInput, "Delete Construction Line",
                   "select item...");
    return 1;
}

// Opens no dialog yet, since the type and width to show are known only once a line is picked.
int StartModifyConstructionLine()
{
    if (!GetLayerTable())
        return 0;
    BeginLineInput(kCmdModifyConstructionLine, ModifyConstructionLineInput, "Modify Construction Line",
                   "select item...");
    return 1;
}

void RegisterConstructionLineCommands()
{
    RegisterCommandOperation(kCmdAddConstructionLine, [](int) { StartAddConstructionLine(); });
    RegisterCommandOperation(kCmdDeleteConstructionLine, [](int) { StartDeleteConstructionLine(); });
    RegisterCommandOperation(kCmdModifyConstructionLine, [](int) { StartModifyConstructionLine(); });
}
