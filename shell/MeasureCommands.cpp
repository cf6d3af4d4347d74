/*
 * Picks two items or two points on the drawing window and shows the distance as prompt text. The
 * centre and edge measures share StartPicks, PicksInput and one session record, whose edgeToEdge
 * flag decides what happens once a second item is held. The point measure has its own record and
 * runs through states 0, 1 and 2; while the state is above 0, exactly one of its lines is on the
 * rubber-band stack. In both kinds a cancel steps back one stage, and ends the command when
 * nothing is held.
 */
#include "shell/MeasureCommands.h"

#include <cmath>

#include "appsvc/Env.h"
#include "appsvc/PromptLine.h"
#include "fab/ItemGap.h"
#include "commands/add/PointEntry.h"
#include "commands/edit/RubberBands.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/Browse.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"
#include "shell/ViewCommands.h"
#include "view/ItemDraw.h"
#include "view/ViewHost.h"
#include "view/ViewInput.h"
#include "view/ViewWindow.h"

// The cancel test of interactive input (appsvc/AbortCheck.h, whose message names clash with the
// shell's own).
bool IsCancelMessage(int message, unsigned long long wParam, long long lParam);

namespace {

constexpr int kCmdMeasureC2C = 2150;
constexpr int kCmdMeasureE2E = 2160;
constexpr int kCmdMeasureP2P = 2170;
// A typed point that moves the cursor without a click.
constexpr int kMsgTypedMove = 1109;
// The layers the item measures pick on.
constexpr unsigned kMeasureLayerMask = 0x6FFFFC8;
constexpr int kHighlightColour = 0;

// A picked item by its layer and store index, so that nothing dangles.
struct tagMEASUREITEM {
    // A layer of -1 marks an empty record. held() looks at the layer alone; ItemOf checks the
    // index.
    int layer = -1;
    int64_t index = -1;
    bool held() const { return layer >= 0; }
};

// first and second are the items the command holds, shownFirst and shownSecond the ones last drawn
// highlighted. They are kept apart so that a clear repaints what was drawn, whatever the picks
// have become since.
struct tagMEASUREPICKS {
    bool edgeToEdge = false;
    int count = 0;
    tagMEASUREITEM first, second;
    // Snap point of the first item, fixed when it is picked. Later second picks are measured from
    // it, and the edge measure does not read it.
    TPt<int> r1;
    bool highlighted = false;
    tagMEASUREITEM shownFirst, shownSecond;
};

// A line from the base to an end (database units) and the standard line drawer's record.
struct tagMEASURELINE {
    TPt<int> base, end;
    tagRUBBERBAND band;
};

// live is the band in state 1, fixed the band in state 2. The base is kept in fixed, and live
// copies it each time it is pushed.
struct tagMEASUREPOINTS {
    int state = 0;
    tagMEASURELINE live;
    tagMEASURELINE fixed;
};

tagMEASUREPICKS& Picks()
{
    static CSessionValue<tagMEASUREPICKS> picks(SessionTier::Shell, "shell.measurePicks");
    return *picks;
}

tagMEASUREPOINTS& Points()
{
    static CSessionValue<tagMEASUREPOINTS> points(SessionTier::Shell, "shell.measurePoints");
    return *points;
}

// Looks the item up afresh on each call, testing layer, index range and slot before the pointer is
// given out. Null means the record is empty or its slot has no live item now, so callers have to
// test the result.
CDbItem* ItemOf(const tagMEASUREITEM& held)
{
    CLayerTable* table = GetLayerTable();
    if (!held.held() || !table || !table->IsValidLayer(held.layer, false))
        return nullptr;
    CLayer* layer = table->GetLayer(held.layer);
    if (!layer || held.index < 0 || held.index >= layer->GetSlotCount())
        return nullptr;
    CItemSlot* slot = layer->GetSlot(held.index);
    return slot && slot->HasLiveItem() ? slot->item : nullptr;
}

// A null item gives an empty record, which ItemOf turns back into null.
tagMEASUREITEM HoldItem(const CDbItem* item)
{
    tagMEASUREITEM held;
    if (item) {
        held.layer = item->GetLayerNumber();
        held.index = item->GetStoreIndex();
    }
    return held;
}

// The first picked item under the point among the measurable layers; null when none.
CDbItem* PickMeasuredItemAt(const TPt<int>& point)
{
    CLayerTable* table = GetLayerTable();
    if (!table)
        return nullptr;
    // Items added since the layers' grids were built are found only once the grids are new.
    RefreshAllGrids(table);
    CDbBrowse browse(table);
    browse.SetLayersByFilter(kMeasureLayerMask);
    if (browse.PickScan(point, nullptr, false) <= 0)
        return nullptr;
    return browse.GetPickedItem();
}

// Colour -1 stands for the item's layer colours. A record that no longer resolves draws nothing.
void DrawItem(const tagMEASUREITEM& held, int colour)
{
    if (CDbItem* item = ItemOf(held))
        DrawSingleItem(*item, item->GetLayer(), colour, RopCopyPen, nullptr);
}

const char* Caption() { return Picks().edgeToEdge ? "Measure Edge to Edge" : "Measure Center to Center"; }

// The select filter is set up on the first start only; a restart keeps it.
int StartPicks(bool edgeToEdge, std::intptr_t)
{
    tagMEASUREPICKS& picks = Picks();
    // Set before the rest because Caption reads this flag for the prompt below.
    picks.edgeToEdge = edgeToEdge;
    picks.count = 0;
    picks.first = picks.second = tagMEASUREITEM();
    // The public start function is handed over as the restart, so the next cycle comes back here
    // with the same kind of measure.
    const auto start = edgeToEdge ? StartMeasureE2E : StartMeasureC2C;
    SetActiveCommand(EndMeasurePicks, 0, start, 1);
    SetDrawingWndProc(edgeToEdge ? MeasureE2EViewInput : MeasureC2CViewInput);
    EnablePointEntry();
    GetEnvironment().ShowPickBox(true);
    SetPrompt(Caption(), edgeToEdge ? "Select first item..." : "select first item...");
    SetCurrentCommand(edgeToEdge ? kCmdMeasureE2E : kCmdMeasureC2C);
    return 1;
}

void DropSecond()
{
    tagMEASUREPICKS& picks = Picks();
    // The dropped item goes back to its layer's colours.
    ClearMeasureHighlight(false);
    // Emptied before the highlight is drawn again, otherwise the dropped item would be coloured
    // once more. The clear above has repainted both items, so the first one needs its highlight
    // back too.
    picks.second = tagMEASUREITEM();
    picks.count = 1;
    ShowMeasureHighlight();
    SetPromptText("Select second item...");
}

// Used for the edge measure. If either item no longer resolves, the prompt keeps its present text.
void MeasureHeld()
{
    tagMEASUREPICKS& picks = Picks();
    CDbItem* a = ItemOf(picks.first);
    CDbItem* b = ItemOf(picks.second);
    if (!a || !b)
        return;
    if (picks.edgeToEdge) {
        // gap carries the two settings into the measure and its result out to EdgeDistanceText.
        CItemGap gap;
        gap.invertThermals = false;
        gap.arcStep = 1000;
        MeasureItemGap(gap, a, b);
        SetPromptText(EdgeDistanceText(gap).c_str());
    }
}

// Events used here return 0; the rest go to ProgramDrawingInput, whose result is passed back.
int PicksInput(const tagVIEWEVENT& event)
{
    tagMEASUREPICKS& picks = Picks();
    const tagDESIGNENV& env = GetDesignEnv();
    const bool typed = event.message == kMsgTypedPoint;
    if (typed || event.message == kMsgLButtonDown) {
        // A typed point has its world coordinates in the environment already; a mouse event brings
        // pixels that must be converted.
        const TPt<int> point =
            typed ? TPt<int>(env.AbsCoords.x, env.AbsCoords.y) : PixelToWorld(event.x, event.y, true);
        EraseCrossHair();
        CDbItem* item = PickMeasuredItemAt(point);
        // Shift is read at each click, so one item can be snapped to its outline and the other to
        // its item points. The choice affects the centre measure alone.
        const SnapMode snap = (event.modifiers & kModShift) ? SnapMode::Outline : SnapMode::ItemPoints;
        if (!item) {
            // A click on empty space lets go of the second item but keeps the first. With none or
            // one held it changes nothing.
            if (picks.count >= 2)
                DropSecond();
            return 0;
        }
        if (picks.count == 0) {
            picks.first = HoldItem(item);
            picks.r1 = item->SnapPoint(point, snap);
            picks.count = 1;
            ShowMeasureHighlight();
            SetPromptText("Select second item...");
            return 0;
        }
        // Must repaint here, since ShowMeasureHighlight forgets an old highlight without
        // repainting it. With A and B held and C clicked, both go back to their layer colours,
        // then A and C are highlighted; without this call B would stay in the highlight colour.
        ClearMeasureHighlight(false);
        picks.second = HoldItem(item);
        picks.count = 2;
        ShowMeasureHighlight();
        if (picks.edgeToEdge)
            MeasureHeld();
        else
            SetPromptText(CenterDistanceText(picks.r1, item->SnapPoint(point, snap)).c_str());
        return 0;
    }
    if (IsCancelMessage(event.message, static_cast<unsigned long long>(event.key), 0)) {
        // Each cancel undoes one pick: with two items held, the first drops the second item, the
        // next drops the first item, and the third ends the command.
        if (picks.count == 0) {
            EndActiveCommand();
        } else if (picks.count >= 2) {
            DropSecond();
        } else {
            ClearMeasureHighlight(false);
            picks.first = tagMEASUREITEM();
            picks.count = 0;
            SetPromptText("Select first item...");
        }
        return 0;
    }
    return ProgramDrawingInput(event);
}

// ---- point to point ----------------------------------------------------------------------------

void ShowPointDistance(const tagMEASURELINE& line) { SetPromptText(PointDistanceText(line.base, line.end).c_str()); }

// The live line follows the cursor; the fixed one ends at its end whatever the cursor does.
void LiveLineBand(CDrawPort* port, int x, int y, int mode, void* data)
{
    DrawRubberLine(port, x, y, mode, &static_cast<tagMEASURELINE*>(data)->band);
}

void MeasureLineBand(CDrawPort* port, int, int, int mode, void* data)
{
    auto& line = *static_cast<tagMEASURELINE*>(data);
    // Worked out from world units at each draw, so the end stays on its point when the view
    // changes.
    const CPoint end = WorldToPixel(line.end);
    DrawRubberLine(port, end.x, end.y, mode, &line.band);
}

// A line's record anchored at its base in the current view.
void AnchorLine(tagMEASURELINE& line, RubberBandDrawer drawer)
{
    // A new record forgets what the old one had on the screen, so a drawn line has to be erased
    // before it is anchored again.
    line.band = tagRUBBERBAND();
    line.band.first = line.base;
    // The line goes along as the drawer's data, so the drawer must be one of the two above that
    // expect a tagMEASURELINE.
    ReanchorRubberBand(drawer, &line, CurrentViewCoords());
}

// The live line from the base: pushed and reset, its end at the point.
void PushLiveLine(tagMEASUREPOINTS& points, const TPt<int>& end)
{
    // Taking the base from fixed lets a cancel in state 2 resume from the same base.
    points.live.base = points.fixed.base;
    points.live.end = end;
    AnchorLine(points.live, LiveLineBand);
    PushRubberBand(LiveLineBand, &points.live);
}

// Erases through the drawers on the stack; the 0, 0 position plays no part in erasing.
void EraseRubberBands() { DrawRubberBands(CurrentOverlayPort(), 0, 0, kRubberErase); }

}  // namespace

// The restart callback has no argument that tells the measures apart, so each needs a function of
// its own.
int StartMeasureC2C(std::intptr_t restart) { return StartPicks(false, restart); }
int StartMeasureE2E(std::intptr_t restart) { return StartPicks(true, restart); }

// Likewise one handler for each measure, although PicksInput goes by the flag in the record.
int MeasureC2CViewInput(const tagVIEWEVENT& event) { return PicksInput(event); }
int MeasureE2EViewInput(const tagVIEWEVENT& event) { return PicksInput(event); }

void ShowMeasureHighlight()
{
    tagMEASUREPICKS& picks = Picks();
    // Drops the old records without repainting. A caller about to change a pick therefore clears
    // with false first.
    if (picks.highlighted)
        ClearMeasureHighlight(true);
    picks.shownFirst = picks.first;
    picks.shownSecond = picks.second;
    picks.highlighted = picks.first.held() || picks.second.held();
    DrawItem(picks.shownFirst, kHighlightColour);
    DrawItem(picks.shownSecond, kHighlightColour);
}

void ClearMeasureHighlight(bool keepColours)
{
    tagMEASUREPICKS& picks = Picks();
    if (!picks.highlighted)
        return;
    // Has to come before the records are emptied below, because the repaint finds its items
    // through them.
    if (!keepColours) {
        DrawItem(picks.shownFirst, -1);
        DrawItem(picks.shownSecond, -1);
    }
    picks.shownFirst = picks.shownSecond = tagMEASUREITEM();
    picks.highlighted = false;
}

// Items are looked up at the time of the call and those gone are left out, so the list can be
// shorter than the pick count.
std::vector<const CDbItem*> MeasureHighlightItems()
{
    std::vector<const CDbItem*> items;
    const tagMEASUREPICKS& picks = Picks();
    if (!picks.highlighted)
        return items;
    for (const tagMEASUREITEM& held : {picks.shownFirst, picks.shownSecond})
        if (const CDbItem* item = ItemOf(held))
            items.push_back(item);
    return items;
}

int MeasurePickCount() { return Picks().count; }
int MeasurePointState() { return Points().state; }

void EndMeasurePicks(std::intptr_t)
{
    tagMEASUREPICKS& picks = Picks();
    if (picks.count > 0)
        EraseCrossHair();
    // Repaints the items in their layer colours, so no highlight outlasts the command.
    ClearMeasureHighlight(false);
    picks.count = 0;
    picks.first = picks.second = tagMEASUREITEM();
    RestoreDrawingWndProc();
    DisablePointEntry();
    GetEnvironment().ShowPickBox(false);
    SetPrompt(nullptr, nullptr);
    SetCurrentCommand(-1);
}

int StartMeasureP2P()
{
    tagMEASUREPOINTS& points = Points();
    points = tagMEASUREPOINTS();
    // No restart function is given, unlike the item measures: further measurements are made within
    // the states until a cancel in state 0.
    SetActiveCommand(EndMeasureP2P, 0, nullptr, 0);
    SetDrawingWndProc(MeasureP2PViewInput);
    EnablePointEntry();
    SetPrompt("Measure", "enter base point...");
    SetCurrentCommand(kCmdMeasureP2P);
    return 1;
}

void DrawMeasureLine(int mode) { MeasureLineBand(CurrentOverlayPort(), 0, 0, mode, &Points().fixed); }

int MeasureP2PViewInput(const tagVIEWEVENT& event)
{
    tagMEASUREPOINTS& points = Points();
    const tagDESIGNENV& env = GetDesignEnv();
    // Typed input comes in two forms: kMsgTypedPoint acts as a click, kMsgTypedMove as a mouse
    // move.
    const bool typed = event.message == kMsgTypedPoint || event.message == kMsgTypedMove;
    const TPt<int> point = typed ? TPt<int>(env.AbsCoords.x, env.AbsCoords.y) : PixelToWorld(event.x, event.y, true);
    const bool click = event.message == kMsgTypedPoint || event.message == kMsgLButtonDown;
    if (event.message == kMsgMouseMove || event.message == kMsgTypedMove) {
        if (points.state == 1) {
            points.live.end = point;
            // A typed move is not passed on to ProgramDrawingInput, so the bands are moved here,
            // at the pixel of the typed point.
            if (event.message == kMsgTypedMove) {
                if (CDrawPort* port = CurrentOverlayPort()) {
                    const CPoint px = WorldToPixel(point);
                    DrawRubberBands(port, px.x, px.y, kRubberFollow);
                }
            }
            ShowPointDistance(points.live);
        }
        return event.message == kMsgMouseMove ? ProgramDrawingInput(event) : 0;
    }
    if (click) {
        switch (points.state) {
        case 0:
            points.fixed.base = point;
            points.fixed.end = point;
            PushLiveLine(points, point);
            points.state = 1;
            break;
        case 1:
            // The live line is erased and popped before the fixed one is pushed. Were it left on
            // the stack, the single pop in the cancel and in the end callback would leave a band
            // behind.
            EraseRubberBands();
            PopRubberBand();
            points.fixed.end = point;
            AnchorLine(points.fixed, MeasureLineBand);
            PushRubberBand(MeasureLineBand, &points.fixed);
            // Drawn at once, without waiting for the next mouse move.
            DrawMeasureLine(kRubberFollow);
            ShowPointDistance(points.fixed);
            points.state = 2;
            break;
        default:
            // Later clicks move the end and keep the base: from base (0, 0), a click at (300, 0)
            // measures 300 and the next at (0, 400) measures 400. The band stays pushed and is
            // just redrawn.
            points.fixed.end = point;
            DrawMeasureLine(kRubberFollow);
            ShowPointDistance(points.fixed);
            break;
        }
        return 0;
    }
    if (IsCancelMessage(event.message, static_cast<unsigned long long>(event.key), 0)) {
        switch (points.state) {
        case 0:
            EndActiveCommand();
            break;
        case 1:
            EraseCrossHair();
            EraseRubberBands();
            PopRubberBand();
            SetPromptText("enter base point...");
            points.state = 0;
            break;
        default:
            // Back from the fixed line to the live one: erase, pop, then push, so the stack again
            // holds one band and the base is kept.
            DrawMeasureLine(kRubberErase);
            PopRubberBand();
            PushLiveLine(points, point);
            ShowPointDistance(points.live);
            points.state = 1;
            break;
        }
        return 0;
    }
    return ProgramDrawingInput(event);
}

void EndMeasureP2P(std::intptr_t)
{
    tagMEASUREPOINTS& points = Points();
    // A state above 0 means one band is pushed, so one pop is enough; in state 0 there is nothing
    // to take off.
    if (points.state > 0) {
        EraseCrossHair();
        EraseRubberBands();
        PopRubberBand();
    }
    points.state = 0;
    RestoreDrawingWndProc();
    DisablePointEntry();
    SetPrompt(nullptr, nullptr);
    SetCurrentCommand(-1);
}

void RegisterMeasureCommands()
{
    // Tested when a command is run, not at registration, so the commands can be registered before
    // a design is open.
    const auto designOpen = [] { return GetLayerTable() && IsDesignOpen(); };
    RegisterCommandOperation(kCmdMeasureC2C, [designOpen](int) {
        if (designOpen())
            StartMeasureC2C(0);
    });
    RegisterCommandOperation(kCmdMeasureE2E, [designOpen](int) {
        if (designOpen())
            StartMeasureE2E(0);
    });
    RegisterCommandOperation(kCmdMeasureP2P, [designOpen](int) {
        if (designOpen())
            StartMeasureP2P();
    });
}
