#include "shell/NcEditCommands.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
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
#include "macro/MacroRecorder.h"
#include "model/Browse.h"
#include "model/DbItem.h"
#include "model/Highlights.h"
#include "model/MillItems.h"
#include "model/UndoRecorder.h"
#include "nc/NcLayerTransfer.h"
#include "nc/millpath/MillCombinePaths.h"
#include "nc/millpath/MillCompDialog.h"
#include "nc/millpath/MillConvert.h"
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

constexpr int kCmdMillComp = 1381;
constexpr int kCmdExplode = 1648;
constexpr int kCmdCombine = 1649;
constexpr int kCmdNcToGerber = 2270;
constexpr int kCmdMillToDrill = 2295;
constexpr int kCmdDrillToMill = 2297;
constexpr int kCmdReverse = 2490;
constexpr int kCmdDrillSeparate = 2531;
constexpr int kCmdDrillMask = 2532;
constexpr int kKeyExplodeNc = 0xB06E;
constexpr int kKeyCombine = 0xB06F;
constexpr int kKeyMillComp = 0xB075;
constexpr unsigned kNcEditNote = 64;
constexpr unsigned kNcEditQuestion = 36;
constexpr int kNcEditYes = 6;
// Every layer kind but passive-add and external-net layers.
constexpr unsigned kCompLayerMask = 0x2FFFFC8;

// One NC edit command: its texts, which picks it takes and what it does to one item.
struct tagNCEDITKIND {
    int command;
    const char* title;
    const char* itemCaption;
    const char* windowCaption;
    const char* groupCaption;
    const char* question;
    const char* working;
    const char* noneInGroup;
    bool (*accepts)(const CDbItem&);
    bool (*step)(CDbItem*);
    int keyword;  // 0 records nothing
};

bool IsMillItem(const CDbItem& i) { return i.GetType() == ITEM_MILL_PATH || i.GetType() == ITEM_MILL_CIRCLE; }
bool IsMillableDrill(const CDbItem& i) { return i.GetType() == ITEM_SLOT || i.GetType() == ITEM_DRILLED_CIRCLE; }
bool IsAnyNc(const CDbItem& i) { return i.IsNC(); }
bool IsMillPathItem(const CDbItem& i) { return i.GetType() == ITEM_MILL_PATH; }

const tagNCEDITKIND kToDrill = {kCmdMillToDrill,
                                "Convert to Drill",
                                "Convert to Drill Item",
                                "Convert to Drill Window",
                                "Convert to Drill Group",
                                "Convert selected item(s) to drills?",
                                "Converting to drill...",
                                "No Mill items in select group!",
                                IsMillItem,
                                ConvertItemToDrill,
                                0};
const tagNCEDITKIND kToMill = {kCmdDrillToMill,
                               "Convert to Mill",
                               "Convert to Mill Item",
                               "Convert to Mill Window",
                               "Convert to Mill Group",
                               "Convert selected item(s) to mill?",
                               "Converting to mill...",
                               "No slots or drilled circles in select group!",
                               IsMillableDrill,
                               ConvertItemToMill,
                               0};
const tagNCEDITKIND kExplode = {kCmdExplode,
                                "Explode NC",
                                "Explode NC Item",
                                "Explode NC Window",
                                "Explode NC Group",
                                "Explode selected item(s)?",
                                "exploding...",
                                "No NC items in select group!",
                                IsAnyNc,
                                ExplodeNCItem,
                                kKeyExplodeNc};
// Reverse and the compensation side use the frame with their own list steps.
const tagNCEDITKIND kReverse = {kCmdReverse, "Reverse Mill", nullptr, nullptr, nullptr, nullptr,
                                "reversing paths...", nullptr, IsMillItem, nullptr, 0};
// Combine has no item mode and combines its list per layer.
const tagNCEDITKIND kCombine = {kCmdCombine,
                                "Combine Paths",
                                nullptr,
                                "Combine Path Window",
                                "Combine Path Group",
                                "Combine selected items?",
                                "working...",
                                "No Paths in select group!",
                                IsMillPathItem,
                                nullptr,
                                kKeyCombine};
const tagNCEDITKIND kMillComp = {kCmdMillComp, "Set Mill Compensation", nullptr, nullptr, nullptr, nullptr,
                                 "updating...", nullptr, IsMillPathItem, nullptr, kKeyMillComp};

struct tagNCEDITSTATE {
    const tagNCEDITKIND* kind = nullptr;
    tagWINDOWPICK pick;
    std::vector<CDbItem*> items;
    int reversedTotal = 0;
    int side = 2;
    bool promptsOff = false;
    bool buttonOffered = true;
};

tagNCEDITSTATE& NcEdit()
{
    static CSessionValue<tagNCEDITSTATE> state(SessionTier::Shell, "shell.ncEditCommands");
    return *state;
}

bool NcMacro() { return GetDesignEnv().MacroRunning != 0; }

std::string NcTitle()
{
    const tagNCEDITKIND* k = NcEdit().kind;
    if (k == &kMillComp)
        return MillCompensationCaption(NcEdit().side);
    return k ? k->title : "";
}

void NcHighlight(const std::vector<CDbItem*>& items, bool on)
{
    for (CDbItem* item : items)
        HighlightItem(item, on ? QueryHighlightColor() : kHighlightItemColours, 1, kHighlightCopyRop);
}

void NcRecord(const std::vector<TPt<int>>& points)
{
    const int key = NcEdit().kind ? NcEdit().kind->keyword : 0;
    if (!key)
        return;
    for (const TPt<int>& p : points)
        RecordMacroPoint(key, false, p.x, p.y, -1);
    EndMacroRecordCommand();
}

void NcNote(const char* text)
{
    if (!NcMacro())
        ShowMessage(kNcEditNote, "Note", text);
}

void NcToggleButton();

void NcShowButton()
{
    ShowStatusButton(NcEdit().promptsOff ? "Enable Prompts" : "Disable Prompts", [] { NcToggleButton(); });
}

void NcToggleButton()
{
    NcEdit().promptsOff = !NcEdit().promptsOff;
    NcShowButton();
}

// A macro never asks and has no button; without undo recording every change is asked for. The
// user's own choice of the button is kept for when these no longer hold.
void NcComputeButton()
{
    tagNCEDITSTATE& s = NcEdit();
    s.buttonOffered = !NcMacro() && GetDesignEnv().Undo != 0;
    if (StatusButtonText().empty())
        return;
    if (s.buttonOffered)
        NcShowButton();
    else
        ShowStatusButton(nullptr, nullptr);
}

bool NcSkipPrompts() { return NcMacro() || (NcEdit().buttonOffered && NcEdit().promptsOff); }

// ---- list steps ---------------------------------------------------------------------------------

// Convert and explode: the confirmation, then one frame over the list.
int ProcessList(std::vector<CDbItem*> items, const char* caption)
{
    tagNCEDITSTATE& s = NcEdit();
    const tagNCEDITKIND& k = *s.kind;
    ShowSelectedCount(static_cast<int>(items.size()));
    if (!NcSkipPrompts()) {
        EraseCrossHair();
        NcHighlight(items, true);
        SetPromptText("confirm...");
        if (ShowMessage(kNcEditQuestion, "Confirm", k.question) != kNcEditYes) {
            NcHighlight(items, false);
            ShowSelectedCount(0);
            return 0;
        }
    }
    SetPromptText(k.working);
    int count = 0;
    UndoRecorder().BeginUndoFrame();
    for (CDbItem* item : items)
        count += k.step(item) ? 1 : 0;
    UndoRecorder().EndUndoFrame(caption);
    SetMacroStatus(count);
    ShowSelectedCount(0);
    AutoRedraw();
    return count;
}

// The highlighted paths asked for once, then combined per layer in one frame.
int CombineList(std::vector<CDbItem*> items, const char* caption)
{
    const bool asked = !NcSkipPrompts();
    if (asked) {
        SetPromptText("confirm...");
        if (ShowMessage(kNcEditQuestion, "Confirm", kCombine.question) != kNcEditYes) {
            NcHighlight(items, false);
            ShowSelectedCount(0);
            return 0;
        }
    }
    // The highlight goes before the paths do.
    if (asked)
        NcHighlight(items, false);
    SetPromptText(kCombine.working);
    MillPropertiesAsk ask;
    if (!NcMacro())
        ask = [](CNCMillPathPropertiesDlg& dlg) {
            IWindowDialogs* w = WindowDialogs();
            return w ? w->ShowMillPathProperties(dlg) : true;
        };
    const int count = CombinePaths(items, caption, ask);
    SetMacroStatus(count);
    ShowSelectedCount(0);
    AutoRedraw();
    return count;
}

void ReverseList(const std::vector<CDbItem*>& items, bool group)
{
    tagNCEDITSTATE& s = NcEdit();
    ShowSelectedCount(static_cast<int>(items.size()));
    SetPromptText("reversing paths...");
    NcHighlight(items, true);
    const int n = ReverseItems(items, group);
    s.reversedTotal += n;
    SetMacroStatus(s.reversedTotal);
    NcHighlight(items, false);
    if (n > 0)
        AutoRedraw();
}

void CompensateWindowList(const std::vector<CDbItem*>& items)
{
    if (items.empty()) {
        NcNote("No mill paths selected.");
        return;
    }
    ShowSelectedCount(static_cast<int>(items.size()));
    SetPromptText("updating...");
    if (!NcMacro())
        NcHighlight(items, true);
    int total = 0;
    const int changed = SetCompensationOnList(items, NcEdit().side, total);
    if (!NcMacro()) {
        NcHighlight(items, false);
        AutoRedraw();
        char text[160];
        if (changed > 0)
            std::snprintf(text, sizeof text, "Compensation changed on %d of %d selected mill paths.", changed, total);
        else
            std::snprintf(text, sizeof text, "Compensation of all selected mill paths matched the compensation specified.");
        NcNote(text);
    }
    ShowSelectedCount(0);
}

void RunWindowList(const std::vector<CDbItem*>& items)
{
    const tagNCEDITKIND* k = NcEdit().kind;
    if (k == &kMillComp)
        CompensateWindowList(items);
    else if (k == &kReverse)
        ReverseList(items, false);
    else if (k == &kCombine && !items.empty()) {
        if (!NcSkipPrompts())
            NcHighlight(items, true);
        ShowSelectedCount(static_cast<int>(items.size()));
        CombineList(items, k->windowCaption);
    } else if (!items.empty())
        ProcessList(items, k->windowCaption);
}

void RunPickedItem(CDbItem* hit)
{
    tagNCEDITSTATE& s = NcEdit();
    const tagNCEDITKIND* k = s.kind;
    if (k == &kMillComp) {
        ShowSelectedCount(1);
        UndoRecorder().BeginUndoFrame();
        const bool changed = SetMillPathCompensation(hit, s.side);
        if (changed && !NcMacro())
            AutoRedraw();
        UndoRecorder().EndUndoFrame("Change Mill Path Compensation");
        ShowSelectedCount(0);
    } else if (k == &kReverse) {
        EraseCrossHair();
        if (ReverseItem(hit)) {
            ++s.reversedTotal;
            SetMacroStatus(s.reversedTotal);
            AutoRedraw();
        }
    } else {
        ProcessList({hit}, k->itemCaption);
        SetPromptText("select item...");
    }
}

// ---- inputs -------------------------------------------------------------------------------------

void EndNcEdit(std::intptr_t argument)
{
    tagNCEDITSTATE& s = NcEdit();
    EraseCrossHair();
    DropWindowPick(s.pick);
    s.items.clear();
    RestoreDrawingWndProc();
    DisablePointEntry();
    GetEnvironment().ShowPickBox(false);
    if (argument != kEndStepFinished) {
        ShowStatusButton(nullptr, nullptr);
        SetPrompt(nullptr, nullptr);
        SetCurrentCommand(-1);
    }
}

int NcPickInput(const tagVIEWEVENT& e)
{
    if (IsCancelEvent(e)) {
        EndActiveCommand();
        return 0;
    }
    if (!IsPressEvent(e))
        return ProgramDrawingInput(e);
    const TPt<int> p = AddEventPoint(e);
    NcRecord({p});
    CLayerTable* design = GetLayerTable();
    CDbItem* hit = design ? PickFilteredItem(*design, p) : nullptr;
    const bool fits = hit && NcEdit().kind->accepts(*hit) &&
                      (NcEdit().kind != &kExplode || IsExplodable(*hit));
    if (fits)
        RunPickedItem(hit);
    if (NcMacro())
        FinishCommandStep();
    return NcMacro() && !fits ? 1 : 0;
}

int NcWindowInput(const tagVIEWEVENT& e)
{
    tagNCEDITSTATE& s = NcEdit();
    const tagWINDOWPICKED w = TakeWindowPick(s.pick, e, NcMacro());
    if (w.step != WindowPickStep::Complete)
        return w.result;
    NcRecord({w.first, w.second});
    CLayerTable* design = GetLayerTable();
    std::vector<CDbItem*> found = design ? FilteredItemsIn(*design, w.window) : std::vector<CDbItem*>();
    std::erase_if(found, [&](const CDbItem* i) { return !s.kind->accepts(*i); });
    RunWindowList(found);
    SetPromptText("enter first point...");
    if (NcMacro())
        FinishCommandStep();
    return NcMacro() ? 1 : 0;
}

void LeaveMode(std::uint32_t bit, std::uint32_t next)
{
    CSelectFilter& f = CurrentSelectFilter();
    f.mode = (f.mode & ~bit) | next;
    UpdateSelectFilterBar();
}

std::vector<CDbItem*> GroupItems(const tagNCEDITKIND& k)
{
    std::vector<CDbItem*> items;
    if (CLayerTable* design = GetLayerTable())
        for (CDbItem* item : SelectGroupItemsOf(*design))
            if (k.accepts(*item))
                items.push_back(item);
    return items;
}

// Convert, explode and the compensation side run the group at once; reverse waits for a click.
void RunGroup()
{
    tagNCEDITSTATE& s = NcEdit();
    const tagNCEDITKIND& k = *s.kind;
    const int inGroup = static_cast<int>(GetEnvironment().SelectGroupCount);
    if (&k == &kMillComp) {
        const std::vector<CDbItem*> items = GroupItems(k);
        int total = 0;
        const int changed = items.empty() ? 0 : SetCompensationOnList(items, s.side, total);
        if (changed > 0) {
            AutoRedraw();
            char text[120];
            std::snprintf(text, sizeof text, "Changed compensation on %d of %d mill paths.", changed, total);
            NcNote(text);
        } else {
            NcNote("No mill paths in the select group.");
        }
        ShowSelectedCount(0);
        LeaveMode(kSelectGroup, kSelectWindow);
        return;
    }
    SetPrompt(&k == &kCombine ? "Combine Group" : k.groupCaption, "confirm...");
    ShowSelectedCount(inGroup);
    if (inGroup <= 0) {
        NcNote("No select group!");
    } else {
        std::vector<CDbItem*> items = GroupItems(k);
        if (items.empty()) {
            NcNote(k.noneInGroup);
        } else if (&k == &kCombine) {
            // Each path once, in the group's order: the first is the base.
            std::vector<CDbItem*> once;
            for (CDbItem* item : items)
                if (std::find(once.begin(), once.end(), item) == once.end())
                    once.push_back(item);
            items = std::move(once);
            if (!NcSkipPrompts())
                NcHighlight(items, true);
            CombineList(items, k.groupCaption);
        } else {
            ProcessList(items, k.groupCaption);
        }
    }
    LeaveMode(kSelectGroup, kSelectWindowXing);
}

int ReverseGroupInput(const tagVIEWEVENT& e)
{
    if (IsCancelEvent(e)) {
        EndActiveCommand();
        return 0;
    }
    if (!IsPressEvent(e))
        return ProgramDrawingInput(e);
    if (GetEnvironment().SelectGroupCount == 0) {
        NcNote("No select group!");
        EndActiveCommand();
        return 0;
    }
    ReverseList(GroupItems(kReverse), true);
    // The reversed copies took the old items' places in the group.
    RecountSelectGroup(GetLayerTable());
    return 0;
}

void CompensateLayers()
{
    tagNCEDITSTATE& s = NcEdit();
    RecordMacroPoint(kKeyMillComp, false, INT_MIN, INT_MIN, -1);
    RecordMacroPoint(kKeyMillComp, false, INT_MAX, INT_MAX, -1);
    EndMacroRecordCommand();
    CLayerTable* design = GetLayerTable();
    std::vector<CDbItem*> items =
        design ? FilteredItemsIn(*design, TRct<int>(INT_MIN, INT_MIN, INT_MAX, INT_MAX)) : std::vector<CDbItem*>();
    int total = 0, changed = 0;
    if (!items.empty()) {
        ShowSelectedCount(static_cast<int>(items.size()));
        changed = SetCompensationOnList(items, s.side, total);
    }
    if (changed == 0) {
        NcNote(total > 0 ? "Compensation of all mill paths on selected layers matched the compensation specified."
                         : "No mill paths on selected layers.");
    } else {
        AutoRedraw();
        char text[120];
        std::snprintf(text, sizeof text, "Changed compensation on %d of %d selected mill paths.", changed, total);
        NcNote(text);
    }
    ShowSelectedCount(0);
    LeaveMode(kSelectLayer, kSelectWindow);
}

int StartMode(const tagNCEDITKIND& k, std::intptr_t restart)
{
    tagNCEDITSTATE& s = NcEdit();
    s.kind = &k;
    SetCurrentCommand(k.command);
    ShowSelectedCount(0);
    s.items.clear();
    s.pick.points = 0;
    if (!restart)
        s.reversedTotal = 0;
    SetMacroStatus(0);
    if ((&k == &kExplode || &k == &kCombine) && !restart)
        RecordMacroCommand(k.keyword);
    if (k.question)
        NcComputeButton();
    std::uint32_t mode = CurrentSelectFilter().mode;
    if (&k == &kMillComp && (mode & kSelectLayer)) {
        const bool macro = NcMacro();
        CompensateLayers();
        // A macro's layer mode is the whole step: the line's points are the recorded extent.
        if (macro) {
            SetCurrentCommand(-1);
            return 0;
        }
        mode = CurrentSelectFilter().mode;
    }
    if (&k != &kReverse && (mode & kSelectGroup)) {
        RunGroup();
        mode = CurrentSelectFilter().mode;
    }
    const bool group = &k == &kReverse && (mode & kSelectGroup);
    const bool window = !group && (mode & (kSelectWindowXing | kSelectWindow)) != 0;
    // Combine picks no single items.
    if (&k == &kCombine && !window) {
        SetCurrentCommand(-1);
        return 0;
    }
    SetActiveCommand(EndNcEdit, 0, k.command == kCmdMillComp   ? StartMillCompensationMode
                                   : k.command == kCmdReverse  ? StartReverseMillMode
                                   : k.command == kCmdExplode  ? StartExplodeMode
                                   : k.command == kCmdCombine  ? StartCombineMode
                                   : k.command == kCmdDrillToMill ? StartConvertToMillMode
                                                                  : StartConvertToDrillMode,
                     1);
    SetDrawingWndProc(group ? ReverseGroupInput : window ? NcWindowInput : NcPickInput);
    EnablePointEntry();
    GetEnvironment().ShowPickBox(!window && !group);
    const std::string title = &k == &kMillComp || &k == &kReverse ? NcTitle()
                              : &k == &kCombine                  ? std::string("Combine Window")
                              : window                           ? std::string(k.windowCaption)
                                                                 : std::string(k.itemCaption);
    const char* step = group    ? "Click to reverse group"
                       : window ? "enter first point..."
                       : &k == &kMillComp ? "select mill path..."
                       : &k == &kReverse  ? "select mill..."
                                          : "select item...";
    SetPrompt(title.c_str(), step);
    if (!restart && k.question && NcEdit().buttonOffered)
        NcShowButton();
    return 1;
}

bool NcSelectFilter(const char* caption, std::uint32_t modes, std::initializer_list<int> kinds, unsigned mask)
{
    if (!GetLayerTable() || !IsDesignOpen())
        return false;
    CSelectFilter& f = CurrentSelectFilter();
    f.TakeLayerWhenNone(GetDesignEnv().ActiveLayer);
    const std::vector<int> allowed = CSelectFilter::MakeKindArray(kinds);
    return ShowSelectFilter(f, caption, modes, allowed, mask, IsRecordingOnly(), false);
}

// Shown NC layers that hold items.
unsigned NcLayerMask() { return LFM_VISIBLE | LFM_NON_EMPTY | LFM_NC; }

void StartNcEditCommand(const tagNCEDITKIND& k, std::initializer_list<int> kinds)
{
    if (NcSelectFilter(k.title,
                       kSelectItem | kSelectWindow | kSelectWindowXing | kSelectGroup, kinds, NcLayerMask()) &&
        !NcMacro())
        StartMode(k, 0);
}

void ChangeMillCompensation()
{
    if (!NcSelectFilter("Set NC Mill Path Compensation",
                        kSelectItem | kSelectWindow | kSelectWindowXing | kSelectGroup | kSelectLayer, {ITEM_MILL_PATH},
                        kCompLayerMask))
        return;
    CNCMillCompDlg dlg(GetDefaultMillCompensation());
    dlg.Open();
    IWindowDialogs* w = WindowDialogs();
    if (w ? !w->ShowMillCompensation(dlg) : (dlg.OnOK(), false))
        return;
    NcEdit().side = dlg.GetValue();
    SetDefaultMillCompensation(dlg.GetValue());
    StartMode(kMillComp, 0);
}

// ---- the layer commands -------------------------------------------------------------------------

void NcToGerberCommand()
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return;
    CDrillToGerberDialog dlg(*design);
    dlg.Open(GetDesignEnv().ActiveLayer);
    IWindowDialogs* w = WindowDialogs();
    if (!(w ? w->ShowNcToGerber(dlg) : dlg.OnOK()))
        return;
    SetPrompt("NC to Gerber", "working...");
    ConvertNCToGerber(*design);
    AutoRedraw();
    SetPrompt(nullptr, nullptr);
}

void DrillMaskCommand()
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return;
    CDrillMaskDialog dlg(*design);
    dlg.Open();
    IWindowDialogs* w = WindowDialogs();
    if (!(w ? w->ShowDrillMask(dlg) : dlg.OnOK()))
        return;
    CreateDrillMask(*design, dlg.Source(), dlg.Destination());
    AutoRedraw();
}

void DrillSeparateCommand()
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return;
    CDrillSeparateDialog dlg(*design);
    dlg.Open();
    IWindowDialogs* w = WindowDialogs();
    if (!(w ? w->ShowDrillSeparate(dlg) : dlg.OnOK()))
        return;
    SeparateDrills(*design, dlg.Source(), dlg.Destination());
    if (!NcMacro())
        AutoRedraw();
}

}  // namespace

int& CurrentMillCompensation() { return NcEdit().side; }

void SetMillCompensationSide(const char* text)
{
    const char c = text ? text[0] : '\0';
    NcEdit().side = (c == 'L' || c == 'l') ? 1 : (c == 'R' || c == 'r') ? 2 : 0;
}

bool& NcEditPromptsOff() { return NcEdit().promptsOff; }

int StartMillCompensationMode(std::intptr_t restart) { return StartMode(kMillComp, restart); }
int StartConvertToDrillMode(std::intptr_t restart) { return StartMode(kToDrill, restart); }
int StartConvertToMillMode(std::intptr_t restart) { return StartMode(kToMill, restart); }
int StartExplodeMode(std::intptr_t restart) { return StartMode(kExplode, restart); }
int StartReverseMillMode(std::intptr_t restart) { return StartMode(kReverse, restart); }
int StartCombineMode(std::intptr_t restart) { return StartMode(kCombine, restart); }

void RegisterNcEditCommands()
{
    RegisterCommandOperation(kCmdMillComp, [](int) { ChangeMillCompensation(); });
    RegisterCommandOperation(kCmdMillToDrill, [](int) { StartNcEditCommand(kToDrill, {ITEM_MILL_PATH, ITEM_MILL_CIRCLE}); });
    RegisterCommandOperation(kCmdDrillToMill, [](int) { StartNcEditCommand(kToMill, {ITEM_SLOT, ITEM_DRILLED_CIRCLE}); });
    RegisterCommandOperation(kCmdExplode, [](int) {
        StartNcEditCommand(kExplode, {ITEM_DRILL, ITEM_SLOT, ITEM_DRILLED_CIRCLE, ITEM_DRILLED_TEXT, ITEM_MILL_PATH,
                                      ITEM_MILL_CIRCLE});
    });
    RegisterCommandOperation(kCmdReverse, [](int) {
        if (NcSelectFilter("Reverse Mill", kSelectItem | kSelectWindow | kSelectWindowXing | kSelectGroup,
                           {ITEM_MILL_PATH, ITEM_MILL_CIRCLE}, ~0u) &&
            !NcMacro())
            StartMode(kReverse, 0);
    });
    RegisterCommandOperation(kCmdCombine, [](int) {
        if (NcSelectFilter(kCombine.title, kSelectWindow | kSelectWindowXing | kSelectGroup, {ITEM_MILL_PATH},
                           NcLayerMask()) &&
            !NcMacro())
            StartMode(kCombine, 0);
    });
    RegisterCommandOperation(kCmdNcToGerber, [](int) { NcToGerberCommand(); });
    RegisterCommandOperation(kCmdDrillMask, [](int) { DrillMaskCommand(); });
    RegisterCommandOperation(kCmdDrillSeparate, [](int) { DrillSeparateCommand(); });
}
