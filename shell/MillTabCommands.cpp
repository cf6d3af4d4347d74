/*
 * Places break tabs on mill paths and mill circles from clicks or macro points. AddMillTabCommand
 * sets the select filter and calls BeginAddTab, which installs AddTabInput; points then go to
 * TabPoint, which snaps them to the path, checks the room and has PlaceTab add the tab. A
 * fixed-size definition needs one point, a SizeVariable one needs two, and the first is kept in
 * the session state between events. Perforation errors met in a macro gather in the same state
 * until CloseMillTabErrorList hands them to the analysis results at the command's end.
 */
#include "shell/MillTabCommands.h"

#include <algorithm>
#include <memory>
#include <string>

#include "analysis/AnalysisError.h"
#include "analysis/AnalysisResults.h"
#include "analysis/ErrorClasses.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/MessageBoxEx.h"
#include "appsvc/PromptLine.h"
#include "appsvc/ServicePorts.h"
#include "appsvc/ViewCoords.h"
#include "commands/add/PointEntry.h"
#include "commands/edit/RubberBands.h"
#include "commands/edit/SelectFilter.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "macro/Macro.h"
#include "macro/MacroRecorder.h"
#include "model/Browse.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "nc/MillTabEdit.h"
#include "nc/millpath/MillPath.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/MillTab.h"
#include "platform/Clock.h"
#include "shell/AddCommandSteps.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"
#include "shell/ViewCommands.h"
#include "view/DisplaySettings.h"
#include "view/ItemDraw.h"
#include "view/ViewHost.h"
#include "view/ViewInput.h"
#include "view/ViewWindow.h"

namespace {

constexpr int kKeyAddBreakTab = 0xB079;
constexpr unsigned kTabWarning = 48;

struct tagADDMILLTAB {
    // The first click's item by its store slot (slots stay where they are while the layer lives).
    CItemSlot* slot = nullptr;
    // The definition the prompt and bands were built for. AddTabInput compares it with the
    // environment's CurrentMillTab to notice that another one was chosen.
    STRID working = 0;
    bool hasFirst = false;
    TPt<int> first;
    tagRUBBERBAND footprint;
    tagRUBBERBAND line;
    // The two flags say which bands are on the stack, so that DropTabBands pops just what was
    // pushed.
    bool footprintPushed = false;
    bool linePushed = false;
    std::shared_ptr<CAnalysisErrorList> errors;
};

tagADDMILLTAB& AddTab()
{
    static CSessionValue<tagADDMILLTAB> state(SessionTier::Shell, "shell.addMillTab");
    return *state;
}

bool TabMacro() { return GetDesignEnv().MacroRunning != 0; }

CMillTab* CurrentTabDef()
{
    CLayerTable* design = GetLayerTable();
    const STRID id = static_cast<STRID>(GetDesignEnv().CurrentMillTab);
    return design && id ? design->FindMillTab(id) : nullptr;
}

// The definition is looked up by id at each call, so no pointer to it is held between events.
// Callers must be ready for null.
CMillTab* WorkingTabDef()
{
    CLayerTable* design = GetLayerTable();
    return design && AddTab().working ? design->FindMillTab(AddTab().working) : nullptr;
}

void TabBeep() { ViewHost().Beep(); }

// The erase comes before the pops because it needs the bands still on the stack. PopRubberBand
// names no band, so the pops must match the pushes; clearing the flags makes a second call do
// nothing.
void DropTabBands()
{
    tagADDMILLTAB& s = AddTab();
    if (s.linePushed || s.footprintPushed)
        DrawRubberBands(CurrentOverlayPort(), 0, 0, kRubberErase);
    if (s.linePushed)
        PopRubberBand();
    if (s.footprintPushed)
        PopRubberBand();
    s.linePushed = s.footprintPushed = false;
}

// The slot can outlast its item, so the pointer is read only while the slot reports a live one. A
// path deleted between the two clicks gives null here.
CDbItem* PickedTabItem()
{
    CItemSlot* slot = AddTab().slot;
    return slot && slot->HasLiveItem() ? slot->item : nullptr;
}

void ForgetPick()
{
    AddTab().slot = nullptr;
    AddTab().hasFirst = false;
}

// Rebuilds the bands and the prompt from the state: a moving box for a fixed-size definition, the
// prompt alone while a variable one waits for its start, and a line from the start once that is
// known. Call it after any change to the working definition or the pick.
void ShowDefinitionPrompt()
{
    tagADDMILLTAB& s = AddTab();
    DropTabBands();
    const CMillTab* def = WorkingTabDef();
    if (!def)
        return;
    if (!def->SizeVariable) {
        s.footprint = tagRUBBERBAND();
        // The footprint is taken about the origin, and third holds that same origin as the box's
        // reference point. The two must agree or the box would sit beside the cursor.
        const TRct<int> r = def->Footprint(TPt<int>(0, 0));
        s.footprint.first = TPt<int>(r.x1, r.y1);
        s.footprint.second = TPt<int>(r.x2, r.y2);
        s.footprint.third = TPt<int>(0, 0);
        s.footprintPushed = PushRubberBand(DrawRubberMovingBox, &s.footprint);
        if (s.footprintPushed)
            ReanchorRubberBand(DrawRubberMovingBox, &s.footprint, CurrentViewCoords());
        SetPrompt("Add NC Mill Tabs", "select tab location on path...");
        return;
    }
    if (!s.hasFirst) {
        SetPrompt("Add NC Mill Tabs", "select tab starting point on path...");
        return;
    }
    s.line = tagRUBBERBAND();
    s.line.first = s.first;
    const CDbItem* item = PickedTabItem();
    // The type test makes the static_cast below valid. For a mill circle the line keeps its
    // default radius and starts at the snapped point itself.
    if (item && item->GetType() == ITEM_MILL_PATH) {
        s.line.radius = TabToolSize(*item);
        // The line starts on the compensated path when there is one.
        if (const auto* path = static_cast<const CDbMillPath*>(item); path->GetCompensation() != 0)
            if (const IMillRout* offset = path->GetOffsetPath())
                s.line.first = offset->RoutSnapPoint(s.first);
    }
    s.linePushed = PushRubberBand(DrawRubberLineMark, &s.line);
    if (s.linePushed)
        ReanchorRubberBand(DrawRubberLineMark, &s.line, CurrentViewCoords());
    SetPrompt("Add NC Mill Tabs", "select tab ending point on path...");
}

}  // namespace

// The stitched definition's drill tool: a question when the layer has none.
bool MillTabPerforationToolReady(const CMillTab& def, CLayer& layer, const CDbItem& item, bool shiftHeld)
{
    if (HasPerforationTool(def, layer, item))
        return true;
    tagMILLTABANSWERS& a = MillTabAnswers();
    // A ticked box replays the last answer. If the user ticked it and chose Cancel, toolBoxOk is
    // false and later tabs without a tool are refused unasked, until a click with Shift shows the
    // question again.
    if (a.toolBoxTicked && !shiftHeld)
        return a.toolBoxOk;
    CMessageBoxEx box("Perforated Mill Tab",
                      "No drill tool of the size required for perforation holes exists.\n"
                      "A new tool for the perforation holes will be added!",
                      {"OK", "Cancel"}, true, a.toolBoxTicked);
    const int answer = box.DoModal();
    a.toolBoxOk = answer == kBoxSlotIds[0];
    a.toolBoxTicked = box.GetCheck();
    return a.toolBoxOk;
}

// Does nothing for a definition that is not stitched or when PerforationErrorAt finds no error. It
// takes the path returned by the placing step, since the perforations are judged with the new tab
// in it.
void ReportMillTabPerforationError(CDbMillPath& path, const CMillTab& def, const TPt<int>& first, const TPt<int>& second,
                            bool shiftHeld)
{
    if (!def.IsStitched())
        return;
    std::unique_ptr<CPerfError> error = PerforationErrorAt(path, def, TabRegion(def, first, second));
    if (!error)
        return;
    tagADDMILLTAB& s = AddTab();
    if (TabMacro()) {
        // The list is made at the first error, so its start time is that of the error and not of
        // the command.
        if (!s.errors) {
            s.errors = std::make_shared<CAnalysisErrorList>();
            s.errors->name = StringId("Tab Perforation Errors");
            s.errors->startTime = CurrentTime();
        }
        // The unique_ptr lets go here, since the list holds the error from now on; in the message
        // branch below it is freed on return.
        s.errors->Append(error.release());
        return;
    }
    tagMILLTABANSWERS& a = MillTabAnswers();
    // The tick silences the message alone. The macro branch has already returned by now, so it
    // gathers errors whatever the tick says.
    if (a.errorBoxTicked && !shiftHeld)
        return;
    CMessageBoxEx box("Perforation Error",
                      error->GetType() == 177 ? "An error was detected when generating perforations."
                                              : "An error in perforation spacing was detected.",
                      {"OK"}, true, a.errorBoxTicked);
    box.DoModal();
    a.errorBoxTicked = box.GetCheck();
}

void CloseMillTabErrorList()
{
    tagADDMILLTAB& s = AddTab();
    if (!s.errors)
        return;
    if (s.errors->IsEmpty()) {
        s.errors.reset();
        return;
    }
    // The results take a list of their own; the errors move over in order.
    auto* list = new CAnalysisErrorList();
    list->name = s.errors->name;
    list->startTime = s.errors->startTime;
    list->stopTime = CurrentTime();
    while (!s.errors->IsEmpty()) {
        CAnalysisError* e = s.errors->GetAt(0);
        // The error is appended to the new list right after, so it must survive its removal from
        // the old one.
        s.errors->RemoveError(e, false);
        list->Append(e);
    }
    s.errors.reset();
    AddAnalysisErrorList(AnalysisResults(), list);
}

namespace {

// Paints the item over in the background colour while it still has its old shape, then adds the
// tab. AddTabToItem hands back the path that carries the tab, and the perforation check uses that
// path and not item.
void PlaceTab(CLayer& layer, CDbItem& item, const CMillTab& def, const TPt<int>& first, const TPt<int>& second,
              bool shiftHeld)
{
    EraseCrossHair();
    DrawSingleItem(item, &layer, BackgroundColorIndex(false), RopCopyPen, nullptr);
    CDbMillPath* added = AddTabToItem(layer, item, def, first, second);
    if (!added) {
        // The item has already been painted over, so a failed add still needs the redraw to bring
        // it back.
        RunViewOperation(ViewOp::Redraw);
        TabBeep();
        return;
    }
    ReportMillTabPerforationError(*added, def, first, second, shiftHeld);
    if (!GetDesignEnv().MinimizeRedraws)
        RunViewOperation(ViewOp::Redraw);
}

// Handles one point for both kinds of definition. A miss returns silently, while an item of the
// wrong type, a place without room or a second click on another item beeps.
void TabPoint(const TPt<int>& p, bool shiftHeld)
{
    tagADDMILLTAB& s = AddTab();
    CLayerTable* design = GetLayerTable();
    CDbItem* hit = design ? PickFilteredItem(*design, p) : nullptr;
    if (!hit)
        return;
    if (hit->GetType() != ITEM_MILL_PATH && hit->GetType() != ITEM_MILL_CIRCLE) {
        TabBeep();
        return;
    }
    const CMillTab* def = WorkingTabDef();
    CLayer* layer = hit->GetLayer();
    if (!def || !layer)
        return;
    // The copy is a CDbMillPath for a circle as well, so one set of snap and check calls serves
    // both types. rout is taken from the copy, which must therefore live until the function
    // returns.
    std::unique_ptr<CDbMillPath> target = TabTargetCopy(*hit);
    const CMillPath* rout = target ? MillPathOf(target.get()) : nullptr;
    if (!rout)
        return;
    const int toolSize = TabToolSize(*hit);
    if (!def->SizeVariable) {
        // The point is recorded as clicked, before snapping and before the checks, so playback
        // goes through the same steps again.
        if (IsMacroRecordingOn()) {
            RecordMacroPoint(kKeyAddBreakTab, false, p.x, p.y, -1);
            EndMacroRecordCommand();
        }
        const TPt<int> at = rout->SnapPoint(p, false);
        if (!rout->CheckTabPlacement(at, *def, toolSize, !TabMacro())) {
            TabBeep();
            return;
        }
        // The room is checked before this question, so the user is not asked about a drill for a
        // tab that will be refused.
        if (!MillTabPerforationToolReady(*def, *layer, *hit, shiftHeld))
            return;
        // A fixed-size tab has one point, which is passed as both first and second.
        PlaceTab(*layer, *hit, *def, at, at, shiftHeld);
        return;
    }
    if (!s.hasFirst) {
        s.first = rout->SnapPoint(p, false);
        s.hasFirst = true;
        s.slot = hit->GetStoreSlot();
        ShowDefinitionPrompt();
        return;
    }
    // Both ends must lie on one item. If the first item is gone, PickedTabItem gives null, which
    // also differs from hit, and the user starts again with a new first point.
    if (PickedTabItem() != hit) {
        TabBeep();
        ForgetPick();
        ShowDefinitionPrompt();
        return;
    }
    if (IsMacroRecordingOn()) {
        RecordMacroPoint(kKeyAddBreakTab, false, s.first.x, s.first.y, -1);
        RecordMacroPoint(kKeyAddBreakTab, true, p.x, p.y, -1);
        EndMacroRecordCommand();
    }
    // The points are copied before ForgetPick, and the pick is dropped before placing, so success
    // and refusal both leave the command waiting for a new starting point.
    const TPt<int> first = s.first, second = rout->SnapPoint(p, false);
    ForgetPick();
    if (rout->CheckTabGap(first, second, first, *def, toolSize, !TabMacro()) &&
        MillTabPerforationToolReady(*def, *layer, *hit, shiftHeld))
        PlaceTab(*layer, *hit, *def, first, second, shiftHeld);
    else
        TabBeep();
    ShowDefinitionPrompt();
}

void EndAddTab(std::intptr_t argument);
int BeginAddTab(std::intptr_t restart);

int AddTabInput(const tagVIEWEVENT& e)
{
    tagADDMILLTAB& s = AddTab();
    if (IsCancelMessage(e.message, static_cast<unsigned long long>(e.key), 0)) {
        // Cancel steps back by one: with a start point held it drops that point, otherwise it ends
        // the command.
        if (s.hasFirst && WorkingTabDef()) {
            ForgetPick();
            ShowDefinitionPrompt();
        } else {
            EndActiveCommand();
        }
        return 0;
    }
    if (e.message != kMsgTypedPoint && e.message != kMsgLButtonDown) {
        // Events that are not points serve to notice a newly chosen definition. A half-made tab is
        // dropped then, because its first point was taken for the old definition.
        if (static_cast<STRID>(GetDesignEnv().CurrentMillTab) != s.working) {
            s.working = static_cast<STRID>(GetDesignEnv().CurrentMillTab);
            if (!WorkingTabDef()) {
                TabBeep();
                EndActiveCommand();
                return 0;
            }
            ForgetPick();
            ShowDefinitionPrompt();
        }
        return ProgramDrawingInput(e);
    }
    const TPt<int> p = AddEventPoint(e);
    // The pick is tested before TabPoint runs, because placing a tab can change what lies under
    // the point. A macro gets 1 when the point hit nothing; a hit whose tab was refused still
    // gives 0.
    const bool hadItem = GetLayerTable() && PickFilteredItem(*GetLayerTable(), p);
    TabPoint(p, (e.modifiers & kModShift) != 0);
    return TabMacro() && !hadItem ? 1 : 0;
}

void EndAddTab(std::intptr_t argument)
{
    ForgetPick();
    DropTabBands();
    RestoreDrawingWndProc();
    DisablePointEntry();
    GetEnvironment().ShowPickBox(false);
    // A finished step releases the input and the bands but keeps the error list, the prompt and
    // the command number, which are closed when the command really ends.
    if (argument == kEndStepFinished)
        return;
    CloseMillTabErrorList();
    SetPrompt(nullptr, nullptr);
    SetCurrentCommand(-1);
    LayerBarChanged();
}

int BeginAddTab(std::intptr_t restart)
{
    tagADDMILLTAB& s = AddTab();
    ShowSelectedCount(0);
    SetMacroStatus(0);
    // The end handler is set before the definition is checked, so that EndActiveCommand below can
    // undo the input procedure, point entry and pick box set up here.
    SetActiveCommand(EndAddTab, 0, BeginAddTab, 1);
    SetDrawingWndProc(AddTabInput);
    EnablePointEntry();
    GetEnvironment().ShowPickBox(true);
    if (!restart)
        LayerBarChanged();
    ForgetPick();
    s.working = static_cast<STRID>(GetDesignEnv().CurrentMillTab);
    if (!CurrentTabDef()) {
        TabBeep();
        EndActiveCommand();
        return 0;
    }
    ShowDefinitionPrompt();
    return 1;
}

void AddMillTabCommand()
{
    CLayerTable* design = GetLayerTable();
    if (!design || !IsDesignOpen())
        return;
    SetCurrentCommand(kCmdAddNcMillTab);
    CSelectFilter& f = CurrentSelectFilter();
    f.SetKinds({ITEM_MILL_PATH, ITEM_MILL_CIRCLE});
    f.TakeLayerWhenNone(GetDesignEnv().ActiveLayer);
    const std::vector<int> allowed = CSelectFilter::MakeKindArray({ITEM_MILL_PATH, ITEM_MILL_CIRCLE});
    const bool recording = IsRecordingOnly();
    // While a macro is only being recorded the filter is still run, but the command stops here
    // without taking points.
    if (!ShowSelectFilter(f, "Add NC Mill Tab", kSelectItem, allowed, LFM_VISIBLE | LFM_NON_EMPTY | LFM_NC, recording, false) || recording) {
        SetCurrentCommand(-1);
        return;
    }
    // Starts the run with no errors left over. This is done here and not in BeginAddTab, so a
    // restart keeps what was gathered.
    AddTab().errors.reset();
    BeginAddTab(0);
}

}  // namespace

// Shared with the edit commands: Change asks the tool question and Move reports perforation
// errors, so a box ticked there also counts here.
tagMILLTABANSWERS& MillTabAnswers()
{
    static CSessionValue<tagMILLTABANSWERS> answers(SessionTier::Shell, "shell.millTabAnswers");
    return *answers;
}

void RegisterMillTabCommands()
{
    RegisterCommandOperation(kCmdAddNcMillTab, [](int) { AddMillTabCommand(); });
}
