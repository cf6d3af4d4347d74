// Change, Delete and Move of placed break tabs, by item, window and select group.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/ViewCoords.h"
#include "commands/add/AddShapes.h"
#include "commands/add/PointEntry.h"
#include "commands/edit/EditRun.h"
#include "commands/edit/RubberBands.h"
#include "commands/edit/SelectFilter.h"
#include "commands/edit/SelectGroup.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "macro/Macro.h"
#include "macro/MacroRecorder.h"
#include "model/Browse.h"
#include "model/Highlights.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "model/UndoRecorder.h"
#include "nc/MillTabEdit.h"
#include "nc/millpath/MillPath.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/MillTab.h"
#include "platform/Clock.h"
#include "platform/UiPort.h"
#include "shell/AddCommandSteps.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/MillTabCommands.h"
#include "shell/ShellOperations.h"
#include "shell/ViewCommands.h"
#include "shell/WindowPick.h"
#include "view/ViewHost.h"
#include "view/Highlights.h"
#include "view/ViewInput.h"
#include "view/ViewWindow.h"

namespace {

constexpr int kCmdChangeTab = 2526;
constexpr int kCmdMoveTab = 2528;
constexpr int kCmdDeleteTab = 2530;
constexpr int kKeyDeleteBreakTab = 0xB078;
// Menu entry ids are this value plus the index into the list of names: the third definition is
// 40002, and subtracting gives index 2 back.
constexpr int kFirstDefinitionEntry = 40000;
constexpr unsigned kTabNote = 64;

enum class TabEditKind { Change, Delete, Move };

// One state serves the three commands, which run one at a time. The move fields have meaning while
// slot is set; clearing slot is what cancels a pick.
struct tagTABEDIT {
    TabEditKind kind = TabEditKind::Change;
    tagWINDOWPICK pick;
    // Move: the picked path's slot, its tab and how it moves.
    CItemSlot* slot = nullptr;
    STRID name = 0;
    TPt<int> centre, start, end;
    // What Move does with the tab: 0 moves a fixed-size tab, 1 a whole variable tab, 2 its start
    // alone and 3 its end alone.
    int mode = 0;
    // When the tab was picked, so that MoveInput can ignore a press that follows too soon.
    std::uint64_t pickMs = 0;
    // Ends Move after one placed tab. StartTabEdit clears it, because Move started from the menu
    // goes on to the next tab.
    bool fromPopup = false;
    tagRUBBERBAND line;
    tagRUBBERBAND box;
    bool linePushed = false;
    bool boxPushed = false;
};

tagTABEDIT& TabEdit()
{
    static CSessionValue<tagTABEDIT> state(SessionTier::Shell, "shell.millTabEdit");
    return *state;
}

bool EditMacro() { return GetDesignEnv().MacroRunning != 0; }

// Half the pick box in pixels, at least 1, turned into design units at the current zoom. A box of
// 9 gives 4 pixels and a box of 1 gives 0, raised to 1; zooming in makes the tolerance finer in
// the design.
int PickTolerance()
{
    return PixelsToDb(CurrentViewCoords(), std::max(1, GetEnvironment().PickBoxSize / 2));
}

const char* KindTitle(TabEditKind k, bool plural)
{
    switch (k) {
    case TabEditKind::Change:
        return plural ? "Change NC Mill Tabs" : "Change NC Mill Tab";
    case TabEditKind::Delete:
        return plural ? "Delete NC Mill Tabs" : "Delete NC Mill Tab";
    default:
        return "Move NC Mill Tabs";
    }
}

// The definitions of the design in list order; the chosen one, 0 when dismissed.
STRID ChooseDefinition(const TPt<int>& at, STRID checked)
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return 0;
    PopupMenuRequest request;
    request.at = ViewHost().ClientToScreen(CurrentViewWindow(), WorldToPixel(at));
    std::vector<STRID> names;
    for (const auto& tab : design->MillTabs()) {
        PopupMenuEntry entry;
        // The id is taken from the size of names before the push, so entries and names must grow
        // together for the choice to find its name.
        entry.id = kFirstDefinitionEntry + static_cast<int>(names.size());
        if (const char* text = StringPtr(tab->GetName()))
            entry.text = text;
        entry.checked = checked != 0 && tab->GetName() == checked;
        request.entries.push_back(entry);
        names.push_back(tab->GetName());
    }
    if (names.empty())
        return 0;
    // A result below the first id turns negative and one past the list fails the upper test; both
    // count as dismissed and give 0.
    const int choice = UiPort().PopupMenu(request) - kFirstDefinitionEntry;
    return choice >= 0 && choice < static_cast<int>(names.size()) ? names[static_cast<size_t>(choice)] : 0;
}

// The marked tabs of one path take the definition, when its perforation tool is there.
int ChangePathTabs(CDbItem& item, STRID name, bool shiftHeld)
{
    CLayerTable* design = GetLayerTable();
    const CMillTab* def = design ? design->FindMillTab(name) : nullptr;
    CLayer* layer = item.GetLayer();
    // The tool question comes before anything is changed, so a refusal leaves the path as it was
    // and counts 0 tabs. RetargetItemTabs works on marked tabs, so the caller must have marked
    // them first.
    if (!def || !layer || !MillTabPerforationToolReady(*def, *layer, item, shiftHeld))
        return 0;
    return RetargetItemTabs(*layer, item, name);
}

// Deletes the tabs marked beforehand by MarkTabAt, MarkTabsInWindow or MarkAllTabs. An item
// without a layer gives 0.
int DeletePathTabs(CDbItem& item) { return item.GetLayer() ? DeleteItemTabs(*item.GetLayer(), item) : 0; }

// Keeps the mill paths in their first order and drops nulls and repeats. A path listed twice would
// have its tabs counted and worked on twice.
std::vector<CDbItem*> MillPathsOf(const std::vector<CDbItem*>& items)
{
    std::vector<CDbItem*> out;
    for (CDbItem* i : items)
        if (i && i->GetType() == ITEM_MILL_PATH && std::find(out.begin(), out.end(), i) == out.end())
            out.push_back(i);
    return out;
}

// One frame over the paths whose tabs are marked; the number of tabs changed or deleted.
int ApplyToMarked(const std::vector<CDbItem*>& paths, const std::vector<int>& marked, STRID name, bool shiftHeld,
                  const char* caption)
{
    int total = 0;
    UndoRecorder().BeginUndoFrame();
    // marked runs parallel to paths by index. Paths with no marked tab are skipped, so no tool
    // question comes up for them.
    for (size_t i = 0; i < paths.size(); ++i)
        if (marked[i] > 0)
            total += TabEdit().kind == TabEditKind::Change ? ChangePathTabs(*paths[i], name, shiftHeld)
                                                           : DeletePathTabs(*paths[i]);
    UndoRecorder().EndUndoFrame(caption);
    return total;
}

// The common end of the window and group branches: the caller has marked the tabs, and marked
// holds the number for each path. Reads the kind from the session state to tell changing from
// deleting.
void RunMarked(const std::vector<CDbItem*>& paths, const std::vector<int>& marked, const TPt<int>& menuAt,
               bool shiftHeld, bool group)
{
    int count = 0;
    for (int m : marked)
        count += m;
    // With nothing marked it returns before the menu, so the user is not asked to choose a
    // definition for no tabs.
    if (count == 0)
        return;
    const bool change = TabEdit().kind == TabEditKind::Change;
    STRID name = 0;
    // A dismissed menu leaves before the undo frame is opened.
    if (change && (name = ChooseDefinition(menuAt, 0)) == 0)
        return;
    const char* caption = change ? (group ? "Change Mill Tabs Group" : "Change Mill Tabs Window")
                                 : (group ? "Delete Mill Tabs Group" : "Delete Mill Tabs Window");
    const int n = ApplyToMarked(paths, marked, name, shiftHeld, caption);
    // The macro status is the number of tabs really changed or deleted. It can be lower than the
    // number marked, for example when the drill for one path was refused.
    SetMacroStatus(n);
    AutoRedraw();
}

// Erases while the bands are still stacked, then pops one for each flag. In the modes that move
// one end of a tab just the line was pushed, so a fixed count of two pops would take a band that
// is not ours.
void DropEditBands()
{
    tagTABEDIT& s = TabEdit();
    if (s.linePushed || s.boxPushed)
        DrawRubberBands(CurrentOverlayPort(), 0, 0, kRubberErase);
    if (s.linePushed)
        PopRubberBand();
    if (s.boxPushed)
        PopRubberBand();
    s.linePushed = s.boxPushed = false;
}

void TabGroupShown(bool on);

void EndTabEdit(std::intptr_t argument)
{
    tagTABEDIT& s = TabEdit();
    EraseCrossHair();
    // The group branch leaves its paths highlighted while it waits, so they get their own colours
    // back here. Move does not use the group mode, whatever the filter holds.
    if (s.kind != TabEditKind::Move && (CurrentSelectFilter().mode & kSelectGroup))
        TabGroupShown(false);
    DropWindowPick(s.pick);
    DropEditBands();
    s.slot = nullptr;
    RestoreDrawingWndProc();
    DisablePointEntry();
    GetEnvironment().ShowPickBox(false);
    // A finished step stops after releasing the input. The prompt, the command number and, for
    // Move, the gathered perforation errors are dealt with at the real end.
    if (argument != kEndStepFinished) {
        if (s.kind == TabEditKind::Move)
            CloseMillTabErrorList();
        SetPrompt(nullptr, nullptr);
        SetCurrentCommand(-1);
    }
}

// The select group's items in the highlight colour while the group branch waits, in their own
// colours while it works and after it ends.
void TabGroupShown(bool on)
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return;
    for (CDbItem* item : SelectGroupItemsOf(*design))
        if (item->GetType() == ITEM_MILL_PATH)
            HighlightItem(item, on ? QueryHighlightColor() : kHighlightItemColours, 1, kHighlightCopyRop);
}

// ---- group --------------------------------------------------------------------------------------

int TabGroupInput(const tagVIEWEVENT& e)
{
    if (IsCancelEvent(e)) {
        EndActiveCommand();
        return 0;
    }
    if (!IsPressEvent(e)) {
        if (IsPlainUKey(e))
            EraseCrossHair();
        return ProgramDrawingInput(e);
    }
    const TPt<int> p = AddEventPoint(e);
    CLayerTable* design = GetLayerTable();
    // The group can become empty while the command waits, so it is tested at each press. A macro
    // ends without the message, which would hold it up.
    if (!design || GetEnvironment().SelectGroupCount == 0) {
        if (!EditMacro())
            ShowMessage(kTabNote, "Note", "No select group!");
        EndActiveCommand();
        return 0;
    }
    SetPromptText(TabEdit().kind == TabEditKind::Change ? "changing..." : "deleting...");
    // The highlight is taken off before the tabs are edited, while the items are still the ones
    // that were highlighted.
    TabGroupShown(false);
    const std::vector<CDbItem*> paths = MillPathsOf(SelectGroupItemsOf(*design));
    std::vector<int> marked;
    // Marking and counting are one step: the marks stay on the path for the edit, and the count
    // goes into marked.
    for (CDbItem* path : paths)
        marked.push_back(MarkAllTabs(*path));
    RunMarked(paths, marked, p, (e.modifiers & kModShift) != 0, true);
    // The group is counted again, and TabGroupShown reads it afresh from the design instead of
    // using paths, since the edit may have replaced items.
    RecountSelectGroup(design);
    TabGroupShown(true);
    SetPromptText(TabEdit().kind == TabEditKind::Change ? "Click to change group" : "Click to delete from group");
    return 0;
}

// ---- window -------------------------------------------------------------------------------------

int TabWindowInput(const tagVIEWEVENT& e)
{
    tagTABEDIT& s = TabEdit();
    const tagWINDOWPICKED w = TakeWindowPick(s.pick, e, EditMacro());
    // Until both corners are in, the pick's own result is passed back and nothing is edited.
    if (w.step != WindowPickStep::Complete)
        return w.result;
    const TPt<int> p = w.second;
    // Both corners are recorded before the work, so the macro holds them whether or not the window
    // contains tabs. Change records no points here.
    if (s.kind == TabEditKind::Delete && IsMacroRecordingOn()) {
        RecordMacroPoint(kKeyDeleteBreakTab, false, w.first.x, w.first.y, -1);
        RecordMacroPoint(kKeyDeleteBreakTab, true, p.x, p.y, -1);
        EndMacroRecordCommand();
    }
    CLayerTable* design = GetLayerTable();
    const TRct<int> window = w.window;
    const bool crossing = w.crossing;
    const std::vector<CDbItem*> paths = design ? MillPathsOf(FilteredItemsIn(*design, window))
                                               : std::vector<CDbItem*>();
    if (!paths.empty()) {
        ShowSelectedCount(static_cast<int>(paths.size()));
        SetPromptText(s.kind == TabEditKind::Change ? "changing..." : "deleting...");
        std::vector<int> marked;
        // Marks the tabs that the window takes, with crossing passed on to decide how. A path can
        // be in the list and still have 0 tabs marked, and RunMarked then leaves it alone.
        for (CDbItem* path : paths)
            marked.push_back(MarkTabsInWindow(*path, window, crossing));
        // The second corner is also where the menu of definitions opens.
        RunMarked(paths, marked, p, (e.modifiers & kModShift) != 0, false);
        ShowSelectedCount(0);
    }
    SetPromptText("enter first point...");
    return EditMacro() ? 1 : 0;
}

// ---- item ---------------------------------------------------------------------------------------

CDbItem* PickMillPath(const TPt<int>& p)
{
    CLayerTable* design = GetLayerTable();
    CDbItem* hit = design ? PickFilteredItem(*design, p) : nullptr;
    return hit && hit->GetType() == ITEM_MILL_PATH ? hit : nullptr;
}

bool ChangeTabAt(CDbItem& item, const TPt<int>& p, STRID chosen, bool shiftHeld)
{
    // MarkTabAt does two jobs: it marks the tab for the edit below and gives the name of its
    // definition, 0 when no tab is within the tolerance.
    const STRID own = MarkTabAt(item, p, PickTolerance());
    if (!own)
        return false;
    // A chosen name of 0 means ask: the menu opens at the point with the tab's present definition
    // ticked. The item pop-up passes a name and skips the menu.
    const STRID name = chosen ? chosen : ChooseDefinition(p, own);
    // Choosing the definition the tab already has counts as no change, so no undo frame is written
    // for it.
    if (!name || name == own)
        return false;
    EraseCrossHair();
    UndoRecorder().BeginUndoFrame();
    const int n = ChangePathTabs(item, name, shiftHeld);
    UndoRecorder().EndUndoFrame("Change NC Mill Tab");
    if (n > 0)
        AutoRedraw();
    return n > 0;
}

bool DeleteTabAt(CDbItem& item, const TPt<int>& p)
{
    // The call is made for its mark as much as for its answer, because DeletePathTabs removes the
    // marked tabs.
    if (!MarkTabAt(item, p, PickTolerance()))
        return false;
    UndoRecorder().BeginUndoFrame();
    const int n = DeletePathTabs(item);
    UndoRecorder().EndUndoFrame("Delete NC Mill Tab");
    if (n > 0)
        AutoRedraw();
    return n > 0;
}

int TabItemInput(const tagVIEWEVENT& e)
{
    if (IsCancelEvent(e)) {
        EndActiveCommand();
        return 0;
    }
    if (!IsPressEvent(e))
        return ProgramDrawingInput(e);
    const TPt<int> p = AddEventPoint(e);
    if (TabEdit().kind == TabEditKind::Delete && IsMacroRecordingOn()) {
        RecordMacroPoint(kKeyDeleteBreakTab, false, p.x, p.y, -1);
        EndMacroRecordCommand();
    }
    CDbItem* path = PickMillPath(p);
    bool done = false;
    // The 0 makes ChangeTabAt ask for the definition.
    if (path)
        done = TabEdit().kind == TabEditKind::Change ? ChangeTabAt(*path, p, 0, (e.modifiers & kModShift) != 0)
                                                     : DeleteTabAt(*path, p);
    // In a macro 1 reports that this point edited nothing, whether it missed, the menu was
    // dismissed or the edit was refused.
    return EditMacro() && !done ? 1 : 0;
}

// ---- move ---------------------------------------------------------------------------------------

CDbItem* MovedPath()
{
    CItemSlot* slot = TabEdit().slot;
    return slot && slot->HasLiveItem() ? slot->item : nullptr;
}

void MovePrompt(const char* text) { SetPrompt("Move NC Mill Tabs", text); }

// Takes hold of the tab at the point: marks it, finds its points on the cut path, decides which
// part of it moves and shows the bands. When it returns false, slot has not been set and no band
// has been pushed.
bool PickMoveTab(CDbItem& item, const TPt<int>& p)
{
    tagTABEDIT& s = TabEdit();
    CLayerTable* design = GetLayerTable();
    // The mark made here stays on the path until the tab is placed; DeleteMarkedTabs and
    // DeletePathTabs then use it to take the old tab away.
    const STRID name = MarkTabAt(item, p, PickTolerance());
    const CMillTab* def = design && name ? design->FindMillTab(name) : nullptr;
    auto* mill = dynamic_cast<CDbMillPath*>(&item);
    const int toolSize = TabToolSize(item);
    // The cut path with its tabs expanded, whatever the view shows: the uses live there.
    std::unique_ptr<IMillRout> offset =
        mill && mill->GetPath()
            ? mill->GetPath()->MakeOffsetRout(toolSize, mill->CompensationAmount(), mill->GetPlungeLength(),
                                              mill->GetPlungeAngle(), mill->GetOvershoot(), true,
                                              GetDesignEnv().DisplayNC.Compensation != 0)
            : nullptr;
    // Any other kind of rout, or no rout at all, gives null here and ends the pick below. path
    // refers into offset, which therefore has to stay alive through the loop.
    const auto* cut = dynamic_cast<const CMillRout*>(offset.get());
    if (!def || !cut)
        return false;
    const CMillPath& path = cut->Path();
    bool found = false;
    TRct<int> rect;
    STRID useName = 0;
    // Walks the tab uses upward until GetTabUseRect gives 0 or less; a first use of 0 or below
    // means there are none. The rectangle must contain the point, and GetTabUsePoints then fills
    // centre, start and end in the state.
    for (int use = path.FirstTabUse(); use > 0 && path.GetTabUseRect(use, rect, useName, toolSize) > 0; ++use)
        if (rect.Contains(p) && path.GetTabUsePoints(use, s.centre, s.start, s.end)) {
            found = true;
            break;
        }
    if (!found)
        return false;
    // Setting slot is what turns the next press into the placing, so it waits until the tab has
    // been found.
    s.slot = item.GetStoreSlot();
    s.name = name;
    s.pickMs = TickCount();
    DropEditBands();
    s.line = tagRUBBERBAND();
    const char* prompt = "pick new tab location...";
    if (def->SizeVariable) {
        // Half the side of the square in which an end counts as hit. With a tolerance of 5 and a
        // tool size of 40 it is 12 / 2 + 20 = 26, so an end up to about 26 units away on both axes
        // is taken.
        const int half = (PickTolerance() * 2 + 2) / 2 + toolSize / 2;
        const TRct<int> near(p.x - half, p.y - half, p.x + half, p.y + half);
        // The start is tested first, so on a short tab with both ends in the square it is the
        // start that moves. With neither end near, the whole tab moves.
        if (near.Contains(s.start)) {
            s.mode = 2;
            s.line.first = s.start;
            prompt = "pick new tab starting location...";
        } else if (near.Contains(s.end)) {
            s.mode = 3;
            s.line.first = s.end;
            prompt = "pick new tab ending location...";
        } else {
            s.mode = 1;
            s.line.first = s.centre;
        }
    } else {
        s.mode = 0;
        s.line.first = s.centre;
    }
    // A tab moved whole shows its footprint as well as the line. When one end moves, the size is
    // still open and the line from the picked end is enough.
    if (s.mode <= 1) {
        s.box = tagRUBBERBAND();
        const TRct<int> r = def->Footprint(s.centre);
        s.box.first = TPt<int>(r.x1, r.y1);
        s.box.second = TPt<int>(r.x2, r.y2);
        s.box.third = s.centre;
        s.boxPushed = PushRubberBand(DrawRubberMovingBox, &s.box);
        if (s.boxPushed)
            ReanchorRubberBand(DrawRubberMovingBox, &s.box, CurrentViewCoords());
    }
    s.linePushed = PushRubberBand(DrawRubberLine, &s.line);
    if (s.linePushed)
        ReanchorRubberBand(DrawRubberLine, &s.line, CurrentViewCoords());
    MovePrompt(prompt);
    return true;
}

double PointDistance(const TPt<int>& a, const TPt<int>& b)
{
    // The first coordinate is turned to double before the subtraction, so points far apart cannot
    // overflow int.
    return std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y);
}

// The new tab's points on the target (its rout without the old tab when it is the same path).
bool NewTabPoints(const CMillPath& work, const CMillTab& def, int toolSize, const TPt<int>& p, TPt<int>& ns,
                  TPt<int>& ne)
{
    // Works out where the tab would go for the current mode and whether it fits there. False
    // refuses the place, and ns and ne must not be used then.
    tagTABEDIT& s = TabEdit();
    const TPt<int> nearest = work.SnapPoint(p, false);
    // A macro gets no warnings from the checks, just the false result.
    const bool warn = !EditMacro();
    switch (s.mode) {
    case 1: {
        // The tab keeps its length, measured straight between its old ends and laid out along the
        // path from the new centre. Ends at (0, 0) and (300, 400) are 500 apart, so half is 250
        // and the new ends lie 250 before and 250 after the snapped point.
        const int half = static_cast<int>(std::lround(PointDistance(s.start, s.end) / 2.0));
        return work.PointAtDistanceBefore(nearest, half, ns) && work.PointAtDistanceFrom(nearest, half, ne) &&
               work.CheckTabGap(ns, ne, ns, def, toolSize, warn);
    }
    case 2:
        ns = nearest;
        // The end that stays is snapped again, because the target may be another path, where the
        // old point would not lie on the line.
        ne = work.SnapPoint(s.end, false);
        return work.CheckTabGap(ns, ne, ns, def, toolSize, warn);
    case 3:
        ns = work.SnapPoint(s.start, false);
        ne = nearest;
        return work.CheckTabGap(ns, ne, ns, def, toolSize, warn);
    default:
        ns = ne = nearest;
        return work.CheckTabPlacement(nearest, def, toolSize, warn);
    }
}

// Puts the picked tab at the point, on its own path or on another one. The place is tried on a
// copy first, so a refusal changes nothing in the design and keeps the pick, and the user can try
// elsewhere.
bool PlaceMovedTab(const TPt<int>& p, bool shiftHeld)
{
    tagTABEDIT& s = TabEdit();
    CLayerTable* design = GetLayerTable();
    CDbItem* source = MovedPath();
    CDbItem* target = PickMillPath(p);
    const CMillTab* def = design ? design->FindMillTab(s.name) : nullptr;
    if (!source || !target || !def) {
        ViewHost().Beep();
        return false;
    }
    const CMillPath* targetRout = MillPathOf(target);
    if (!targetRout)
        return false;
    CMillPath work(*targetRout);
    work.SetDesign(design);
    // The old tab is taken out of the trial copy, so that it does not stand in the way when the
    // new place is close to the old one.
    if (target == source)
        work.DeleteMarkedTabs();
    const int toolSize = TabToolSize(*target);
    TPt<int> ns, ne;
    if (!NewTabPoints(work, *def, toolSize, p, ns, ne)) {
        ViewHost().Beep();
        return false;
    }
    const STRID name = s.name;
    const bool variable = def->SizeVariable;
    auto addTab = [&](CMillPath& rout) {
        // Gives 1 for an added tab and 0 for a failure, the count that ReplaceTabbedPath gets back
        // from its callback. A fixed-size tab uses ns alone.
        return (variable ? rout.AddVariableTab(ns, ne, name, toolSize) : rout.AddTab(ns, name, toolSize)) ? 1 : 0;
    };
    CDbMillPath* placed = nullptr;
    int n = 0;
    UndoRecorder().BeginUndoFrame();
    // On the same path the delete and the add happen in one replacement. Between two paths the
    // source loses its tab first, and the target is touched only if something was deleted. Both
    // cases stay in a single undo frame, so one undo takes back the whole move.
    if (target == source) {
        placed = ReplaceTabbedPath(*target->GetLayer(), *target,
                                   [&](CMillPath& rout) { return rout.DeleteMarkedTabs() > 0 ? addTab(rout) : 0; }, n);
    } else if (DeletePathTabs(*source) > 0) {
        placed = ReplaceTabbedPath(*target->GetLayer(), *target, addTab, n);
    }
    UndoRecorder().EndUndoFrame("Move NC Mill Tab");
    // From here on the pick is spent whether or not a path was placed, so the next press picks a
    // tab again.
    s.slot = nullptr;
    DropEditBands();
    if (!placed)
        return false;
    if (def->IsStitched())
        ReportMillTabPerforationError(*placed, *def, ns, ne, shiftHeld);
    AutoRedraw();
    return true;
}

// Runs the two presses of Move, with slot telling them apart: unset, the press picks a tab; set,
// it places that tab.
int MoveInput(const tagVIEWEVENT& e)
{
    tagTABEDIT& s = TabEdit();
    if (IsCancelEvent(e)) {
        // Cancel first lets go of a picked tab and goes back to selecting; without a pick it ends
        // the command.
        if (s.slot) {
            s.slot = nullptr;
            DropEditBands();
            MovePrompt("select tab...");
        } else {
            EndActiveCommand();
        }
        return 0;
    }
    if (!IsPressEvent(e))
        return ProgramDrawingInput(e);
    const TPt<int> p = AddEventPoint(e);
    if (!s.slot) {
        CDbItem* path = PickMillPath(p);
        const bool picked = path && PickMoveTab(*path, p);
        return EditMacro() && !picked ? 1 : 0;
    }
    // A press sooner than MinPointInterval after the pick is dropped, so that a double click does
    // not pick a tab and put it down at once. Macro points may follow each other at any speed.
    if (TickCount() - s.pickMs < (EditMacro() ? 0 : MinPointInterval()))
        return 0;
    // A place refused with a beep leaves slot set, so the same tab can be tried at another point.
    if (!PlaceMovedTab(p, (e.modifiers & kModShift) != 0))
        return EditMacro() ? 1 : 0;
    if (s.fromPopup) {
        EndActiveCommand();
        return 0;
    }
    MovePrompt("select tab...");
    return 0;
}

// ---- starting -----------------------------------------------------------------------------------

int TabBeginChange(std::intptr_t restart);
int TabBeginDelete(std::intptr_t restart);
int TabBeginMove(std::intptr_t restart);

// The common start and restart of the three commands. It clears the half-done pick, chooses the
// input procedure from the filter's mode and installs the end and restart handlers. fromPopup is
// left as it was.
int BeginTabEdit(TabEditKind kind, std::intptr_t /*restart*/)
{
    tagTABEDIT& s = TabEdit();
    s.kind = kind;
    s.pick.points = 0;
    s.slot = nullptr;
    const int command = kind == TabEditKind::Change ? kCmdChangeTab : kind == TabEditKind::Delete ? kCmdDeleteTab
                                                                                                  : kCmdMoveTab;
    SetCurrentCommand(command);
    ShowSelectedCount(0);
    SetMacroStatus(0);
    // Move works on one tab at a time, so it takes item mode whatever the shared filter holds from
    // an earlier command.
    const std::uint32_t mode = kind == TabEditKind::Move ? kSelectItem : CurrentSelectFilter().mode;
    // Group goes before window, and window before item: with both the group and a window bit set,
    // the group branch runs.
    const bool group = (mode & kSelectGroup) != 0;
    const bool window = !group && (mode & (kSelectWindow | kSelectWindowXing)) != 0;
    // The restart handler receives just a number, so each kind has its own small function that
    // passes the kind on.
    SetActiveCommand(EndTabEdit, 0, kind == TabEditKind::Change ? TabBeginChange : kind == TabEditKind::Delete ? TabBeginDelete
                                                                                                          : TabBeginMove,
                     1);
    SetDrawingWndProc(kind == TabEditKind::Move ? MoveInput : group ? TabGroupInput : window ? TabWindowInput : TabItemInput);
    EnablePointEntry();
    GetEnvironment().ShowPickBox(!group && !window);
    if (group) {
        SetPrompt(KindTitle(kind, false), kind == TabEditKind::Change ? "Click to change group"
                                                                      : "Click to delete from group");
        // The group branch has no point to record as the item and window branches do, so the
        // command's key alone is recorded at the start.
        if (kind == TabEditKind::Delete)
            RecordMacroCommand(kKeyDeleteBreakTab);
        TabGroupShown(true);
    } else {
        SetPrompt(KindTitle(kind, true), window ? "select tabs..." : "select tab...");
    }
    return 1;
}

int TabBeginChange(std::intptr_t restart) { return BeginTabEdit(TabEditKind::Change, restart); }
int TabBeginDelete(std::intptr_t restart) { return BeginTabEdit(TabEditKind::Delete, restart); }
int TabBeginMove(std::intptr_t restart) { return BeginTabEdit(TabEditKind::Move, restart); }

bool TabEditFilter(TabEditKind kind)
{
    if (!GetLayerTable() || !IsDesignOpen())
        return false;
    CSelectFilter& f = CurrentSelectFilter();
    f.SetKinds({ITEM_MILL_PATH});
    f.TakeLayerWhenNone(GetDesignEnv().ActiveLayer);
    const std::uint32_t modes =
        kind == TabEditKind::Move ? kSelectItem : kSelectItem | kSelectWindow | kSelectWindowXing | kSelectGroup;
    const char* caption = kind == TabEditKind::Change   ? "Change NC Mill Tab"
                          : kind == TabEditKind::Delete ? "Delete NC Mill Tab"
                                                        : "Move NC Mill Tab";
    const bool recording = IsRecordingOnly();
    // When a macro is only being recorded the filter is run but the answer is false, so the caller
    // does not start the command.
    return ShowSelectFilter(f, caption, modes, CSelectFilter::MakeKindArray({ITEM_MILL_PATH}),
                            LFM_VISIBLE | LFM_NON_EMPTY | LFM_NC, recording, false) &&
           !recording;
}

void StartTabEdit(TabEditKind kind)
{
    TabEdit().fromPopup = false;
    if (TabEditFilter(kind))
        BeginTabEdit(kind, 0);
}

}  // namespace

bool MillTabPopupChange(CDbItem& item, const TPt<int>& point, STRID name)
{
    if (item.GetType() != ITEM_MILL_PATH || !name)
        return false;
    SetCurrentCommand(kCmdChangeTab);
    TabEdit().kind = TabEditKind::Change;
    // Runs the change at once, without installing an input procedure. Shift counts as not held, so
    // a remembered answer to the tool question is used again.
    const bool done = ChangeTabAt(item, point, name, false);
    SetCurrentCommand(-1);
    return done;
}

bool MillTabPopupDelete(CDbItem& item, const TPt<int>& point)
{
    if (item.GetType() != ITEM_MILL_PATH)
        return false;
    SetCurrentCommand(kCmdDeleteTab);
    TabEdit().kind = TabEditKind::Delete;
    const bool done = DeleteTabAt(item, point);
    SetCurrentCommand(-1);
    return done;
}

bool MillTabPopupMove(CDbItem& item, const TPt<int>& point)
{
    if (item.GetType() != ITEM_MILL_PATH || !TabEditFilter(TabEditKind::Move))
        return false;
    // The command has to begin before the tab is picked, because BeginTabEdit clears slot and
    // would throw the pick away.
    BeginTabEdit(TabEditKind::Move, 0);
    TabEdit().fromPopup = true;
    SetPrompt("Move NC Mill Tabs", "");
    if (PickMoveTab(item, point))
        return true;
    // With no tab at the point, the command that was just begun is ended again, which gives back
    // the input and clears the prompt.
    EndActiveCommand();
    return false;
}

STRID MillTabAtPoint(const CDbItem& item, const TPt<int>& point)
{
    if (item.GetType() != ITEM_MILL_PATH)
        return 0;
    const auto& path = static_cast<const CDbMillPath&>(item);
    const int tolerance = TabToolSize(item);
    // The cut path is asked first, when the item has one of this type, and the drawn path after
    // it. A point on either line finds its tab, and the cut path wins if both have one there.
    if (const auto* cut = dynamic_cast<const CMillRout*>(path.GetOffsetPath()))
        if (const STRID name = cut->Path().TabAt(point, tolerance))
            return name;
    const CMillPath* drawn = MillPathOf(&item);
    return drawn ? drawn->TabAt(point, tolerance) : 0;
}

void RegisterMillTabEditCommands()
{
    RegisterCommandOperation(kCmdChangeTab, [](int) { StartTabEdit(TabEditKind::Change); });
    RegisterCommandOperation(kCmdDeleteTab, [](int) { StartTabEdit(TabEditKind::Delete); });
    RegisterCommandOperation(kCmdMoveTab, [](int) { StartTabEdit(TabEditKind::Move); });
}
