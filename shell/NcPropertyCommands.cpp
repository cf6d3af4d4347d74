#include "shell/NcPropertyCommands.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/ViewCoords.h"
#include "commands/add/AddShapes.h"
#include "commands/add/PointEntry.h"
#include "commands/edit/EditRun.h"
#include "commands/edit/SelectFilter.h"
#include "commands/edit/SelectGroup.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "macro/Macro.h"
#include "model/DbItem.h"
#include "model/Highlights.h"
#include "model/MillItems.h"
#include "macro/Macro.h"
#include "model/UndoRecorder.h"
#include "nc/NcItemProperties.h"
#include "nc/NcPropertyDialogs.h"
#include "nc/millpath/MillPath.h"
#include "platform/Clock.h"
#include "shell/AddCommandSteps.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/SelectFilterBar.h"
#include "shell/ShellOperations.h"
#include "shell/ViewCommands.h"
#include "shell/WindowPick.h"
#include "shell/WindowDialogs.h"
#include "view/Highlights.h"
#include "view/ViewInput.h"
#include "view/ViewWindow.h"

namespace {

enum PropKind { kPropDrill, kPropMill, kPropDouble, kPropPlunge };

struct tagPROPCMDSTATE {
    PropKind kind = kPropDrill;
    tagWINDOWPICK pick;
    // Change Mill Path Plunge: the path picked and when.
    int points = 0;
    std::uint64_t pickedMs = 0;
    int total = 0;
    CDbItem* path = nullptr;
    bool singleShot = false;
};

tagPROPCMDSTATE& PropCmd()
{
    static CSessionValue<tagPROPCMDSTATE> state(SessionTier::Shell, "shell.ncPropertyCommands");
    return *state;
}

bool PropMacro() { return GetDesignEnv().MacroRunning != 0; }

int PropCommandOf(PropKind k)
{
    return k == kPropDrill    ? kCmdEditNcDrillProperties
           : k == kPropMill   ? kCmdEditNcPathProperties
           : k == kPropDouble ? kCmdNcDoublePath
                              : kCmdEditNcChangePlunge;
}

const char* PropCaptionOf(PropKind k)
{
    return k == kPropDrill    ? "Change Drill Properties"
           : k == kPropMill   ? "Change Mill Properties"
           : k == kPropDouble ? "Double Mill Path"
                              : "Change Mill Path Plunge";
}

bool PropAccepts(PropKind k, const CDbItem& item)
{
    if (k == kPropDrill)
        return IsDrillKindItem(item);
    if (k == kPropMill)
        return item.GetType() == ITEM_MILL_PATH || item.GetType() == ITEM_MILL_CIRCLE;
    return item.GetType() == ITEM_MILL_PATH;
}

void PropShow(CDbItem* item, bool highlighted)
{
    HighlightItem(item, highlighted ? QueryHighlightColor() : kHighlightItemColours, 1, kHighlightCopyRop);
}

void PropShowList(const std::vector<CDbItem*>& items, bool highlighted)
{
    for (CDbItem* item : items)
        PropShow(item, highlighted);
}

// ---- the dialogs --------------------------------------------------------------------------------

bool AskDrill(CNCDrillPropertiesDlg& dlg)
{
    IWindowDialogs* w = WindowDialogs();
    return w ? w->ShowDrillProperties(dlg) : true;
}

bool AskMillCircle(CNCMillCircPropertiesDlg& dlg)
{
    IWindowDialogs* w = WindowDialogs();
    return w ? w->ShowMillCircleProperties(dlg) : true;
}

bool AskMillPath(CNCMillPathPropertiesDlg& dlg)
{
    IWindowDialogs* w = WindowDialogs();
    return w ? w->ShowMillPathProperties(dlg) : true;
}

// ---- list actions -------------------------------------------------------------------------------

int DrillList(const std::vector<CDbItem*>& items, const char* caption)
{
    const auto first = std::find_if(items.begin(), items.end(), [](CDbItem* i) { return IsDrillKindItem(*i); });
    if (first == items.end())
        return 0;
    CNCDrillPropertiesDlg dlg((*first)->GetLayer(), ReadDrillProperties(**first));
    dlg.Open();
    if (!AskDrill(dlg))
        return 0;
    const NCDrillProperties props = dlg;
    int n = 0;
    UndoRecorder().BeginUndoFrame();
    for (CDbItem* item : items)
        if (IsDrillKindItem(*item))
            n += ApplyDrillProperties(item, props) ? 1 : 0;
    UndoRecorder().EndUndoFrame(caption);
    return n;
}

int MillList(const std::vector<CDbItem*>& items, bool group)
{
    int n = 0;
    auto firstOf = [&](int type) {
        return std::find_if(items.begin(), items.end(), [type](CDbItem* i) { return i->GetType() == type; });
    };
    if (auto it = firstOf(ITEM_MILL_PATH); it != items.end()) {
        CNCMillPathPropertiesDlg dlg((*it)->GetLayer(), ReadMillPathProperties(*static_cast<CDbMillPath*>(*it)));
        dlg.Open();
        if (AskMillPath(dlg)) {
            const NCMillPathProperties props = dlg;
            UndoRecorder().BeginUndoFrame();
            for (CDbItem* item : items)
                if (item->GetType() == ITEM_MILL_PATH)
                    n += ApplyMillPathProperties(item, props) ? 1 : 0;
            UndoRecorder().EndUndoFrame(group ? "Change Mill Path Properties Group"
                                              : "Change Mill Path Properties Window");
        }
    }
    if (auto it = firstOf(ITEM_MILL_CIRCLE); it != items.end()) {
        CNCMillCircPropertiesDlg dlg((*it)->GetLayer(), ReadMillCircleProperties(*static_cast<CDbMillCirc*>(*it)));
        dlg.Open();
        if (AskMillCircle(dlg)) {
            const NCMillCircleProperties props = dlg;
            UndoRecorder().BeginUndoFrame();
            for (CDbItem* item : items)
                if (item->GetType() == ITEM_MILL_CIRCLE)
                    n += ApplyMillCircleProperties(item, props) ? 1 : 0;
            UndoRecorder().EndUndoFrame(group ? "Change Mill Circle Properties Group"
                                              : "Change Mill Circle Properties Window");
        }
    }
    return n;
}

int DoubleList(const std::vector<CDbItem*>& items, const char* caption)
{
    int n = 0;
    UndoRecorder().BeginUndoFrame();
    for (CDbItem* item : items)
        n += DoubleMillPath(item) ? 1 : 0;
    UndoRecorder().EndUndoFrame(caption);
    return n;
}

int RunPropList(const std::vector<CDbItem*>& items, bool group)
{
    tagPROPCMDSTATE& s = PropCmd();
    int n = 0;
    if (s.kind == kPropDrill)
        n = DrillList(items, group ? "Change Drill Properties Group" : "Change Drill Properties Window");
    else if (s.kind == kPropMill)
        n = MillList(items, group);
    else
        n = DoubleList(items, group ? "Double Mill Path Group" : "Double Mill Path Window");
    s.total += n;
    SetMacroStatus(s.total);
    return n;
}

// ---- inputs -------------------------------------------------------------------------------------

int StartPropMode(std::intptr_t restart);

void EndPropCommand(std::intptr_t argument)
{
    tagPROPCMDSTATE& s = PropCmd();
    EraseCrossHair();
    DropWindowPick(s.pick);
    if (s.path) {
        PropShow(s.path, false);
        s.path = nullptr;
    }
    s.points = 0;
    RestoreDrawingWndProc();
    DisablePointEntry();
    GetEnvironment().ShowPickBox(false);
    if (argument != kEndStepFinished) {
        if (s.kind == kPropPlunge)
            EndMillEdit([] { AutoRedraw(); });
        SetPrompt(nullptr, nullptr);
        SetCurrentCommand(-1);
    }
}

int PropGroupInput(const tagVIEWEVENT& e)
{
    tagPROPCMDSTATE& s = PropCmd();
    if (IsCancelEvent(e)) {
        EndActiveCommand();
        return 0;
    }
    if (!IsPressEvent(e)) {
        if (IsPlainUKey(e))
            EraseCrossHair();
        return ProgramDrawingInput(e);
    }
    AddEventPoint(e);
    if (GetEnvironment().SelectGroupCount == 0) {
        if (!PropMacro())
            ShowMessage(64, "Note", "No select group!");
        return 0;
    }
    SetPromptText(s.kind == kPropDouble ? "doubling paths..." : "changing properties...");
    std::vector<CDbItem*> items;
    if (CLayerTable* design = GetLayerTable())
        for (CDbItem* item : SelectGroupItemsOf(*design))
            if (PropAccepts(s.kind, *item))
                items.push_back(item);
    if (RunPropList(items, true) > 0)
        AutoRedraw();
    // Doubled paths are new items: the group is counted again.
    RecountSelectGroup(GetLayerTable());
    SetPromptText(s.kind == kPropDouble ? "Click to double group" : "Click to change group");
    return 0;
}

int PropWindowInput(const tagVIEWEVENT& e)
{
    tagPROPCMDSTATE& s = PropCmd();
    const tagWINDOWPICKED w = TakeWindowPick(s.pick, e, PropMacro());
    if (w.step == WindowPickStep::Ended || w.step == WindowPickStep::Dropped)
        ShowSelectedCount(0);
    if (w.step != WindowPickStep::Complete)
        return w.result;
    CLayerTable* design = GetLayerTable();
    std::vector<CDbItem*> found = design ? FilteredItemsIn(*design, w.window) : std::vector<CDbItem*>();
    std::erase_if(found, [&](const CDbItem* i) { return !PropAccepts(s.kind, *i); });
    if (!found.empty()) {
        ShowSelectedCount(static_cast<int>(found.size()));
        SetPromptText(s.kind == kPropDouble ? "doubling paths..." : "changing properties...");
        PropShowList(found, true);
        const int n = RunPropList(found, false);
        // The doubled paths' old items are gone.
        if (s.kind != kPropDouble || n == 0)
            PropShowList(found, false);
        if (n > 0)
            AutoRedraw();
    }
    SetPromptText("enter first point...");
    if (PropMacro())
        FinishCommandStep();
    return PropMacro() ? 1 : 0;
}

void RunPickedProp(CDbItem* hit)
{
    tagPROPCMDSTATE& s = PropCmd();
    bool changed = false;
    if (s.kind == kPropDrill)
        changed = EditDrillPropertiesOf(hit);
    else if (s.kind == kPropMill)
        changed = EditMillPropertiesOf(hit);
    else
        changed = DoubleMillPathOf(hit);
    if (changed) {
        ++s.total;
        SetMacroStatus(s.total);
    }
}

CDbItem* PropPickAt(const TPt<int>& p)
{
    CLayerTable* design = GetLayerTable();
    CDbItem* hit = design ? PickFilteredItem(*design, p) : nullptr;
    return hit && PropAccepts(PropCmd().kind, *hit) ? hit : nullptr;
}

int PropPickInput(const tagVIEWEVENT& e)
{
    if (IsCancelEvent(e)) {
        EndActiveCommand();
        return 0;
    }
    if (!IsPressEvent(e))
        return ProgramDrawingInput(e);
    const TPt<int> p = AddEventPoint(e);
    if (CDbItem* hit = PropPickAt(p)) {
        EraseCrossHair();
        RunPickedProp(hit);
    }
    return 0;
}

int PlungePickTolerance() { return std::max(1, PixelsToDb(CurrentViewCoords(), GetEnvironment().PickBoxSize)); }

void ChoosePlungePath(CDbItem* path, const TPt<int>& at)
{
    tagPROPCMDSTATE& s = PropCmd();
    s.path = path;
    PropShow(path, true);
    s.points = 1;
    s.pickedMs = TickCount();
    SetPromptText("pick plunge location...");
    SetLastEnteredPoint(at.x, at.y);
}

int PlungeInput(const tagVIEWEVENT& e)
{
    tagPROPCMDSTATE& s = PropCmd();
    if (IsCancelEvent(e)) {
        if (!s.path || s.singleShot) {
            EndActiveCommand();
            return 0;
        }
        PropShow(s.path, false);
        s.path = nullptr;
        s.points = 0;
        SetPromptText("select path...");
        return 0;
    }
    if (!IsPressEvent(e))
        return ProgramDrawingInput(e);
    const TPt<int> p = AddEventPoint(e);
    if (!s.path) {
        if (CDbItem* hit = PropPickAt(p))
            ChoosePlungePath(hit, p);
        return 0;
    }
    if (!PropMacro() && TickCount() - s.pickedMs < MinPointInterval())
        return 0;
    CDbItem* path = s.path;
    PropShow(path, true);
    CDbItem* moved = ChangePlunge(path, p, PlungePickTolerance());
    if (moved) {
        PropShow(moved, false);
        ++s.total;
        SetMacroStatus(s.total);
        AutoRedraw();
    } else {
        PropShow(path, false);
    }
    s.path = nullptr;
    s.points = 0;
    SetPromptText("select path...");
    if (s.singleShot)
        EndActiveCommand();
    else
        SetLastEnteredPoint(p.x, p.y);
    return 0;
}

int StartPropMode(std::intptr_t restart)
{
    tagPROPCMDSTATE& s = PropCmd();
    const int command = PropCommandOf(s.kind);
    SetCurrentCommand(command);
    ShowSelectedCount(0);
    s.points = 0;
    s.pick.points = 0;
    s.path = nullptr;
    s.total = 0;
    SetMacroStatus(0);
    const char* caption = PropCaptionOf(s.kind);
    if (s.kind == kPropPlunge && !restart) {
        s.singleShot = false;
        BeginMillEdit(caption, false, false, false, [] { AutoRedraw(); });
    }
    const std::uint32_t mode = CurrentSelectFilter().mode;
    const bool group = s.kind != kPropPlunge && (mode & kSelectGroup);
    const bool window = s.kind != kPropPlunge && !group && (mode & (kSelectWindowXing | kSelectWindow)) != 0;
    SetActiveCommand(EndPropCommand, 0, StartPropMode, 1);
    SetDrawingWndProc(s.kind == kPropPlunge ? PlungeInput : group ? PropGroupInput : window ? PropWindowInput
                                                                                            : PropPickInput);
    EnablePointEntry();
    GetEnvironment().ShowPickBox(!group && !window);
    if (group) {
        ShowSelectedCount(static_cast<int>(GetEnvironment().SelectGroupCount));
        SetPrompt(caption, s.kind == kPropDouble ? "Click to double group" : "Click to change group");
    } else {
        SetPrompt(caption, window ? "enter first point..." : "select path...");
    }
    return 1;
}

bool PropSelectFilter(PropKind kind, std::uint32_t modes, std::initializer_list<int> kinds)
{
    if (!GetLayerTable() || !IsDesignOpen())
        return false;
    CSelectFilter& f = CurrentSelectFilter();
    f.TakeLayerWhenNone(GetDesignEnv().ActiveLayer);
    const std::vector<int> allowed = CSelectFilter::MakeKindArray(kinds);
    return ShowSelectFilter(f, PropCaptionOf(kind), modes, allowed, LFM_VISIBLE | LFM_NON_EMPTY | LFM_NC,
                            IsRecordingOnly(), false);
}

void StartPropCommand(PropKind kind, std::initializer_list<int> kinds)
{
    constexpr std::uint32_t kAll = kSelectItem | kSelectWindow | kSelectWindowXing | kSelectGroup;
    if (!PropSelectFilter(kind, kind == kPropPlunge ? kSelectItem : kAll, kinds))
        return;
    PropCmd().kind = kind;
    if (!PropMacro())
        StartPropMode(0);
}

}  // namespace

bool EditDrillPropertiesOf(CDbItem* item)
{
    if (!item || !IsDrillKindItem(*item))
        return false;
    PropShow(item, true);
    CNCDrillPropertiesDlg dlg(item->GetLayer(), ReadDrillProperties(*item));
    dlg.Open();
    bool changed = false;
    if (AskDrill(dlg)) {
        UndoRecorder().BeginUndoFrame();
        changed = ApplyDrillProperties(item, dlg);
        UndoRecorder().EndUndoFrame("Change Drill Properties");
    }
    PropShow(item, false);
    return changed;
}

bool EditMillPropertiesOf(CDbItem* item)
{
    if (!item)
        return false;
    bool changed = false;
    if (auto* path = dynamic_cast<CDbMillPath*>(item)) {
        PropShow(item, true);
        CNCMillPathPropertiesDlg dlg(item->GetLayer(), ReadMillPathProperties(*path));
        dlg.Open();
        if (AskMillPath(dlg)) {
            UndoRecorder().BeginUndoFrame();
            changed = ApplyMillPathProperties(item, dlg);
            UndoRecorder().EndUndoFrame("Change Mill Path Properties");
        }
    } else if (auto* circle = dynamic_cast<CDbMillCirc*>(item)) {
        PropShow(item, true);
        CNCMillCircPropertiesDlg dlg(item->GetLayer(), ReadMillCircleProperties(*circle));
        dlg.Open();
        if (AskMillCircle(dlg)) {
            UndoRecorder().BeginUndoFrame();
            changed = ApplyMillCircleProperties(item, dlg);
            UndoRecorder().EndUndoFrame("Change Mill Circle Properties");
        }
    } else {
        return false;
    }
    PropShow(item, false);
    return changed;
}

bool DoubleMillPathOf(CDbItem* item)
{
    if (!item || item->GetType() != ITEM_MILL_PATH)
        return false;
    PropShow(item, true);
    UndoRecorder().BeginUndoFrame();
    const bool changed = DoubleMillPath(item);
    UndoRecorder().EndUndoFrame("Double Mill Path");
    if (changed)
        AutoRedraw();
    else
        PropShow(item, false);
    return changed;
}

bool ApplyCompensationOf(CDbItem* item)
{
    auto* path = dynamic_cast<CDbMillPath*>(item);
    if (!path || path->GetCompensation() == 0)
        return false;
    PropShow(item, true);
    UndoRecorder().BeginUndoFrame();
    const bool changed = ApplyCompensation(item);
    UndoRecorder().EndUndoFrame("ApplyCompensation");
    if (changed)
        AutoRedraw();
    else
        PropShow(item, false);
    return changed;
}

void StartPlungeOn(CDbItem* item)
{
    if (!item || item->GetType() != ITEM_MILL_PATH)
        return;
    PropCmd().kind = kPropPlunge;
    StartPropMode(0);
    tagPROPCMDSTATE& s = PropCmd();
    s.singleShot = true;
    ChoosePlungePath(item, item->GetLocation());
}

void RegisterNcPropertyCommands()
{
    RegisterCommandOperation(kCmdEditNcDrillProperties, [](int) {
        StartPropCommand(kPropDrill, {ITEM_DRILL, ITEM_SLOT, ITEM_DRILLED_CIRCLE, ITEM_DRILLED_TEXT});
    });
    RegisterCommandOperation(kCmdEditNcPathProperties,
                             [](int) { StartPropCommand(kPropMill, {ITEM_MILL_PATH, ITEM_MILL_CIRCLE}); });
    RegisterCommandOperation(kCmdEditNcChangePlunge, [](int) { StartPropCommand(kPropPlunge, {ITEM_MILL_PATH}); });
    RegisterCommandOperation(kCmdNcDoublePath, [](int) { StartPropCommand(kPropDouble, {ITEM_MILL_PATH}); });
}
