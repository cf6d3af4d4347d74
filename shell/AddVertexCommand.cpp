/*
 * Inserts a vertex into a draw, a polyline or a mill path in two steps. PickSegment finds the
 * segment under the point, remembers its item and hangs two rubber lines between the segment's
 * ends and the cursor; InsertVertexAt then splits the item at the next point and goes back to step
 * 0 for another segment. AddVertexViewInput chooses between them by the step in the session state.
 * That state also holds the rubber bands, so the lines must be popped before it is reset.
 */
#include "shell/AddVertexCommand.h"

#include "appsvc/Env.h"
#include "appsvc/PromptLine.h"
#include "commands/add/AddShapes.h"
#include "commands/add/AddVertex.h"
#include "commands/add/PointEntry.h"
#include "commands/edit/RubberBands.h"
#include "commands/edit/SelectFilter.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "macro/MacroRecorder.h"
#include "model/Browse.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "model/PolyItem.h"
#include "platform/Clock.h"
#include "shell/AddCommandSteps.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"
#include "shell/ViewCommands.h"
#include "view/ViewHost.h"
#include "view/ViewInput.h"
#include "view/ViewWindow.h"

// The cancel test of interactive input (appsvc/AbortCheck.h, whose message names clash with the
// shell's own).
bool IsCancelMessage(int message, unsigned long long wParam, long long lParam);

namespace {

constexpr const char* kVertexTitle = "Add Vertex";
constexpr const char* kSelectSegment = "select segment...";
constexpr unsigned kVertexLayerMask = 0x6FFFFC8;

// Step 0 waits for a segment, step 1 for the new vertex. The item is remembered by layer number
// and store index and looked up again at insertion. The corner is set for polylines alone and
// means nothing for the other kinds.
struct tagADDVERTEX {
    int step = 0;
    TPt<int> picked{0, 0};
    std::uint64_t pickedMs = 0;
    int layer = -1;
    std::int64_t index = -1;  // the picked item's store index
    int corner = -1;
    TPt<int> ends[2];
    // True just when both lines are pushed; DropVertexLines relies on this to pop exactly two.
    bool linesPushed = false;
    tagRUBBERBAND lines[2];
};

tagADDVERTEX& Vertex()
{
    static CSessionValue<tagADDVERTEX> state(SessionTier::Shell, "shell.addVertex");
    return *state;
}

// Hands back the layer as well. A non-null item implies a non-null layer, which InsertVertexAt
// counts on when it dereferences the layer without a test of its own.
CDbItem* PickedVertexItem(const tagADDVERTEX& s, CLayer*& layer)
{
    CLayerTable* design = GetLayerTable();
    layer = design && design->IsValidLayer(s.layer, false) ? design->GetLayer(s.layer) : nullptr;
    if (!layer || s.index < 0 || s.index >= layer->GetSlotCount())
        return nullptr;
    CItemSlot* slot = layer->GetSlot(s.index);
    return slot ? slot->item : nullptr;
}

void DropVertexLines(tagADDVERTEX& s)
{
    if (!s.linesPushed)
        return;
    DrawRubberBands(CurrentOverlayPort(), 0, 0, kRubberErase);
    PopRubberBand();
    PopRubberBand();
    s.linesPushed = false;
}

// Called after each insertion, successful or not, and by a cancel in step 1. The lines go first,
// so the next pick starts with none pushed.
void BackToSegment(tagADDVERTEX& s)
{
    DropVertexLines(s);
    s.step = 0;
    GetEnvironment().ShowPickBox(true);
    SetPrompt(kVertexTitle, kSelectSegment);
}

TPt<int> VertexPoint(const tagVIEWEVENT& e)
{
    if (e.message == kMsgTypedPoint)
        return TPt<int>(GetDesignEnv().AbsCoords.x, GetDesignEnv().AbsCoords.y);
    return PixelToWorld(e.x, e.y, true);
}

void PickSegment(const TPt<int>& point)
{
    tagADDVERTEX& s = Vertex();
    // Recorded before the search, so a click that hits nothing is recorded as well.
    RecordMacroPoint(kMacroKeywordAddVertex, true, point.x, point.y, -1);
    CLayerTable* design = GetLayerTable();
    if (!design)
        return;
    CDbItem* item = PickFilteredItem(*design, point);
    if (!item)
        return;
    // Both the class and the item type must match before an item is accepted. Other kinds, and
    // outlines where no suitable segment is found, leave the command in step 0.
    if (auto* draw = dynamic_cast<CDbDraw*>(item); draw && item->GetType() == ITEM_DRAW) {
        GetDrawSegment(*draw, s.ends[0], s.ends[1]);
    } else if (auto* poly = dynamic_cast<CDbPoly*>(item); poly && item->GetType() == ITEM_POLY) {
        if (!FindNearestPolyEdge(*poly, point, s.corner, s.ends[0], s.ends[1]))
            return;
    } else if (auto* path = dynamic_cast<CDbMillPath*>(item); path && item->GetType() == ITEM_MILL_PATH) {
        if (!FindNearestMillPathSegment(*path, point, s.ends[0], s.ends[1]))
            return;
    } else {
        return;
    }
    s.picked = point;
    s.pickedMs = TickCount();
    s.layer = item->GetLayerNumber();
    s.index = item->GetStoreIndex();
    for (int i = 0; i < 2; ++i) {
        s.lines[i] = tagRUBBERBAND();
        // Each line is anchored at one end of the segment, so together they show the two halves
        // the new vertex would make.
        s.lines[i].first = s.ends[i];
    }
    s.linesPushed = PushRubberBand(DrawRubberLine, &s.lines[0]);
    // Both lines or neither: when the second cannot be pushed, the first is popped again. The
    // command still goes on to step 1, only without the preview.
    if (s.linesPushed && !PushRubberBand(DrawRubberLine, &s.lines[1])) {
        PopRubberBand();
        s.linesPushed = false;
    }
    if (s.linesPushed)
        for (auto& line : s.lines)
            ReanchorRubberBand(DrawRubberLine, &line, CurrentViewCoords());
    GetEnvironment().ShowPickBox(false);
    SetPrompt(kVertexTitle, "enter new vertex...");
    s.step = 1;
}

void InsertVertexAt(const TPt<int>& point)
{
    tagADDVERTEX& s = Vertex();
    // The lines are taken down before the item changes and the view is redrawn, so no line of the
    // old segment stays behind.
    DropVertexLines(s);
    RecordMacroPoint(kMacroKeywordAddVertex, true, point.x, point.y, -1);
    CLayer* layer = nullptr;
    CDbItem* item = PickedVertexItem(s, layer);
    bool done = false;
    // If the item has gone, the pointer is null, each dynamic_cast gives null and nothing is
    // inserted.
    if (auto* draw = dynamic_cast<CDbDraw*>(item); draw && item->GetType() == ITEM_DRAW)
        done = SplitDraw(*layer, *draw, point);
    else if (auto* poly = dynamic_cast<CDbPoly*>(item); poly && item->GetType() == ITEM_POLY)
        done = InsertPolyCorner(*layer, *poly, s.corner, point);
    else if (auto* path = dynamic_cast<CDbMillPath*>(item); path && item->GetType() == ITEM_MILL_PATH)
        done = InsertMillPathVertex(*layer, *path, s.picked, point);
    if (done)
        RunViewOperation(ViewOp::Redraw);
    EndMacroRecordCommand();
    SetLastEnteredPoint(point.x, point.y);
    BackToSegment(s);
}

}  // namespace

// False means the filter was cancelled and no command was started.
bool ShowAddVertexFilter()
{
    if (!ShowSelectFilter(CurrentSelectFilter(), kVertexTitle, kSelectItem,
                          CSelectFilter::MakeKindArray({ITEM_DRAW, ITEM_POLY, ITEM_MILL_PATH}), kVertexLayerMask,
                          IsRecordingOnly(), false))
        return false;
    StartAddVertex(0);
    return true;
}

int StartAddVertex(std::intptr_t)
{
    tagADDVERTEX& s = Vertex();
    // Resetting clears linesPushed, so lines still pushed at this point could no longer be found
    // and popped. EndAddVertex drops them before its own reset for the same reason.
    s = tagADDVERTEX();
    SetActiveCommand(EndAddVertex, 0, StartAddVertex, 1);
    SetDrawingWndProc(AddVertexViewInput);
    EnablePointEntry();
    GetEnvironment().ShowPickBox(true);
    SetPrompt(kVertexTitle, kSelectSegment);
    SetCurrentCommand(kCmdAddVertex);
    return 1;
}

int AddVertexViewInput(const tagVIEWEVENT& event)
{
    tagADDVERTEX& s = Vertex();
    if (IsCancelMessage(event.message, static_cast<unsigned long long>(event.key), 0)) {
        // The first cancel gives up the picked segment, the next one ends the command.
        if (s.step == 1)
            BackToSegment(s);
        else
            EndActiveCommand();
        return 0;
    }
    const bool typed = event.message == kMsgTypedPoint;
    if (s.step == 0 && (typed || event.message == kMsgLButtonDown)) {
        PickSegment(VertexPoint(event));
        return 0;
    }
    // The release counts here too, so the vertex can be given by dragging from the segment.
    // IsNextPointTaken compares time and place with the pick to decide whether the event is a new
    // point; a refused one is swallowed and step 1 goes on.
    if (s.step == 1 && (typed || event.message == kMsgLButtonDown || event.message == kMsgLButtonUp)) {
        const TPt<int> p = VertexPoint(event);
        if (IsNextPointTaken(s.pickedMs, TickCount(), s.picked, p))
            InsertVertexAt(p);
        return 0;
    }
    return ProgramDrawingInput(event);
}

// Unlike the state of a command that resumes after a step, nothing is kept here: the reset happens
// for each argument, and ClosePickCommand alone looks at its value.
void EndAddVertex(std::intptr_t argument)
{
    tagADDVERTEX& s = Vertex();
    DropVertexLines(s);
    ClosePickCommand(argument);
    s = tagADDVERTEX();
}

void RegisterAddVertexCommand()
{
    RegisterCommandOperation(kCmdAddVertex, [](int) {
        if (GetLayerTable() && IsDesignOpen())
            ShowAddVertexFilter();
    });
}
