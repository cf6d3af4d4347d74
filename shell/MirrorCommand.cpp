#include "shell/MirrorCommand.h"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "commands/add/AddShapes.h"
#include "commands/add/Mirror.h"
#include "commands/add/PointEntry.h"
#include "commands/edit/EditRun.h"
#include "commands/edit/SelectFilter.h"
#include "core/Session.h"
#include "layers/LayerTable.h"
#include "macro/MacroRecorder.h"
#include "model/Browse.h"
#include "model/DbItem.h"
#include "model/Highlights.h"
#include "platform/Clock.h"
#include "platform/UiPort.h"
#include "shell/AddCommandSteps.h"
#include "shell/Dispatcher.h"
#include "shell/SelectFilterBar.h"
#include "shell/ShellOperations.h"
#include "shell/ViewCommands.h"
#include "shell/WindowDialogs.h"
#include "view/Highlights.h"
#include "view/ViewInput.h"
#include "view/ViewWindow.h"
#include "view/ZoomPan.h"

namespace {

constexpr int kKeyMirror = 0xB068;
constexpr unsigned kMirrorLayerMask = 0x2FFFFC8;
constexpr const char* kMirrorFirst = "enter first point...";

struct tagMIRRORCMD {
    int step = 0;  // 0 no corner, 1 first corner, 2 window taken, pivot awaited
    bool single = false;
    bool boxShown = false;
    TPt<int> first{0, 0}, second{0, 0};
    std::uint64_t lastMs = 0;
    std::vector<CDbItem*> items;
};

tagMIRRORCMD& MirrorState()
{
    static CSessionValue<tagMIRRORCMD> state(SessionTier::Shell, "shell.mirrorCommand");
    return *state;
}

bool MirrorMacro() { return GetDesignEnv().MacroRunning != 0; }

const std::vector<int>& MirrorMirrorKinds()
{
    static const std::vector<int> kinds =
        CSelectFilter::MakeKindArray({ITEM_FLASH, ITEM_DRAW, ITEM_ARC, ITEM_POLY, ITEM_TEXT, ITEM_DRILL, ITEM_SLOT,
                                      ITEM_DRILLED_CIRCLE, ITEM_DRILLED_TEXT, ITEM_MILL_PATH, ITEM_MILL_CIRCLE});
    return kinds;
}

// Asked only while undo recording is off: with it on the mirror can be taken back.
bool MirrorConfirmed(const char* title)
{
    return GetDesignEnv().Undo ||
           ShowMessage(MsgYesNo | MsgIconQuestion, title, "Mirror selected items?") == IdYes;
}

void MirrorShowBox(bool on)
{
    tagMIRRORCMD& s = MirrorState();
    if (on && !s.boxShown)
        ViewCommandHost().BeginRubberBox(s.first);
    else if (!on && s.boxShown)
        ViewCommandHost().EndRubberBox();
    s.boxShown = on;
}

void MirrorHighlight(std::vector<CDbItem*>& items, bool on)
{
    for (CDbItem* item : items)
        HighlightItem(item, on ? QueryHighlightColor() : kHighlightItemColours, 1, kHighlightCopyRop);
}

bool MirrorShowDialog(CMirrorDialog& dlg)
{
    dlg.Open();
    if (MirrorMacro()) {
        dlg.Accept();
        return true;
    }
    IWindowDialogs* w = WindowDialogs();
    return w && w->ShowMirror(dlg);
}

void MirrorRecordPoints(const std::vector<TPt<int>>& points)
{
    for (const TPt<int>& p : points)
        RecordMacroPoint(kKeyMirror, false, p.x, p.y, -1);
    if (points.empty())
        RecordMacroCommand(kKeyMirror);
    EndMacroRecordCommand();
}

void MirrorRunMirror(const TPt<int>& pivot, bool group)
{
    CLayerTable* design = GetLayerTable();
    tagMIRRORCMD& s = MirrorState();
    if (design) {
        if (group)
            MirrorSelectGroup(*design, pivot);
        else
            MirrorList(*design, s.items, pivot, false, s.single);
    }
    s.items.clear();
    ShowSelectedCount(0);
    AutoRedraw();
}

// ---- group ------------------------------------------------------------------------------------

void EndMirrorGroup(std::intptr_t argument)
{
    ShowSelectedCount(0);
    RestoreDrawingWndProc();
    DisablePointEntry();
    if (argument != kEndStepFinished) {
        SetPrompt(nullptr, nullptr);
        SetCurrentCommand(-1);
    }
}

int MirrorGroupInput(const tagVIEWEVENT& e)
{
    if (IsCancelEvent(e)) {
        EndActiveCommand();
        return 0;
    }
    if (!IsPressEvent(e))
        return ProgramDrawingInput(e);
    const TPt<int> p = AddEventPoint(e);
    MirrorRecordPoints({p});
    if (MirrorConfirmed("Confirm"))
        MirrorRunMirror(p, true);
    if (MirrorMacro())
        FinishCommandStep();
    return 0;
}

void MirrorLeaveGroupMode()
{
    CSelectFilter& f = CurrentSelectFilter();
    f.mode = (f.mode & ~static_cast<std::uint32_t>(kSelectGroup)) | kSelectWindow;
    UpdateSelectFilterBar();
}

void MirrorGroupAtCentre()
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return;
    MirrorRecordPoints({});
    ShowSelectedCount(static_cast<int>(GetEnvironment().SelectGroupCount));
    SetPromptText("calculating pivot point...");
    const TPt<int> pivot = RoundedCentre(ListExtents(SelectGroupItemsOf(*design)));
    if (MirrorConfirmed("Confirm"))
        MirrorSelectGroup(*design, pivot);
    ShowSelectedCount(0);
    AutoRedraw();
}

// ---- window -----------------------------------------------------------------------------------

void EndMirrorWindow(std::intptr_t argument)
{
    tagMIRRORCMD& s = MirrorState();
    EraseCrossHair();
    MirrorShowBox(false);
    if (s.step == 2)
        MirrorHighlight(s.items, false);
    s.step = 0;
    s.items.clear();
    s.single = false;
    ClosePickCommand(argument);
}

bool MirrorLate(std::uint64_t now)
{
    return now - MirrorState().lastMs >= static_cast<std::uint64_t>(MirrorMacro() ? 0 : MinPointInterval());
}

int MirrorWindowInput(const tagVIEWEVENT& e)
{
    tagMIRRORCMD& s = MirrorState();
    if (IsCancelEvent(e)) {
        ShowSelectedCount(0);
        if (s.step == 0 || s.single) {
            EndActiveCommand();
            return 0;
        }
        EraseCrossHair();
        MirrorShowBox(false);
        if (s.step == 2)
            MirrorHighlight(s.items, false);
        s.items.clear();
        s.step = 0;
        SetPrompt("Mirror Window", kMirrorFirst);
        return 0;
    }
    const bool up = e.message == kMsgLButtonUp;
    if (!IsPressEvent(e) && !up)
        return ProgramDrawingInput(e);
    const std::uint64_t now = TickCount();
    if (!MirrorLate(now))
        return 0;
    const TPt<int> p = AddEventPoint(e);
    if (s.step == 0) {
        if (up)
            return 0;
        s.first = p;
        s.lastMs = now;
        s.step = 1;
        SetLastEnteredPoint(p.x, p.y);
        MirrorShowBox(true);
        SetPromptText("enter second point...");
        return 0;
    }
    if (s.step == 1) {
        if (p == s.first)
            return 0;
        s.lastMs = now;
        EraseCrossHair();
        MirrorShowBox(false);
        s.second = p;
        CLayerTable* design = GetLayerTable();
        SetBusy(true, false);
        s.items = design ? FilteredItemsIn(*design, NormalizedRectangle(s.first, p)) : std::vector<CDbItem*>();
        SetBusy(false, false);
        s.step = 0;
        if (!s.items.empty()) {
            ShowSelectedCount(static_cast<int>(s.items.size()));
            const bool interactive = MirrorPivotInteractive();
            if (interactive || !GetDesignEnv().Undo)
                MirrorHighlight(s.items, true);
            if (interactive) {
                s.step = 2;
                SetPromptText("enter pivot point...");
                return 0;
            }
            MirrorRecordPoints({s.first, s.second});
            if (MirrorConfirmed("Confirm:")) {
                MirrorRunMirror(TPt<int>(0, 0), false);
            } else {
                if (!GetDesignEnv().Undo)
                    MirrorHighlight(s.items, false);
                s.items.clear();
                ShowSelectedCount(0);
            }
        }
        SetPrompt("Mirror Window", kMirrorFirst);
        if (MirrorMacro())
            FinishCommandStep();
        return 0;
    }
    // step 2: the pivot
    if (up)
        return 0;
    s.lastMs = now;
    if (!s.single)
        MirrorRecordPoints({s.first, s.second, p});
    EraseCrossHair();
    const bool single = s.single;
    s.step = 0;
    MirrorRunMirror(p, false);
    if (single) {
        EndActiveCommand();
        return 0;
    }
    SetPrompt("Mirror Window", kMirrorFirst);
    if (MirrorMacro())
        FinishCommandStep();
    return 0;
}

void BeginMirrorWindow(int step)
{
    tagMIRRORCMD& s = MirrorState();
    s.step = step;
    if (step == 0) {
        s.single = false;
        s.items.clear();
    }
    SetActiveCommand(EndMirrorWindow, 0, StartMirrorCommand, 1);
    SetDrawingWndProc(MirrorWindowInput);
    EnablePointEntry();
    SetPrompt("Mirror Window", step == 2 ? "enter pivot point..." : kMirrorFirst);
}

}  // namespace

int StartMirrorCommand(std::intptr_t)
{
    SetCurrentCommand(kCmdEditMirror);
    const std::uint32_t mode = CurrentSelectFilter().mode;
    if (mode & kSelectGroup) {
        SetPrompt("Mirror Group", "enter pivot point...");
        if (!MirrorPivotInteractive()) {
            MirrorGroupAtCentre();
            MirrorLeaveGroupMode();
            return MirrorMacro() ? 0 : StartMirrorCommand(0);
        }
        ShowSelectedCount(static_cast<int>(GetEnvironment().SelectGroupCount));
        SetActiveCommand(EndMirrorGroup, 0, StartMirrorCommand, 1);
        SetDrawingWndProc(MirrorGroupInput);
        EnablePointEntry();
        return 1;
    }
    if (mode & (kSelectWindowXing | kSelectWindow)) {
        BeginMirrorWindow(0);
        return 1;
    }
    return 0;
}

void MirrorCommand()
{
    if (!GetLayerTable() || !IsDesignOpen())
        return;
    CMirrorDialog dlg;
    if (!MirrorShowDialog(dlg))
        return;
    CSelectFilter& f = CurrentSelectFilter();
    f.TakeLayerWhenNone(GetDesignEnv().ActiveLayer);
    if (f.mode & kSelectGroup)
        f.mode = (f.mode & ~static_cast<std::uint32_t>(kSelectGroup)) | kSelectWindow;
    if (!ShowSelectFilter(f, "Mirror", kSelectWindow | kSelectWindowXing | kSelectGroup, MirrorMirrorKinds(),
                          kMirrorLayerMask, IsRecordingOnly(), false))
        return;
    StartMirrorCommand(0);
}

void MirrorItemFromMenu(CDbItem& item)
{
    EraseCrossHair();
    std::vector<CDbItem*> one{&item};
    MirrorHighlight(one, true);
    CMirrorDialog dlg;
    if (!MirrorShowDialog(dlg)) {
        MirrorHighlight(one, false);
        return;
    }
    tagMIRRORCMD& s = MirrorState();
    s.items = one;
    s.single = true;
    if (MirrorPivotInteractive()) {
        SetCurrentCommand(kCmdEditMirror);
        BeginMirrorWindow(2);
        return;
    }
    MirrorRunMirror(TPt<int>(0, 0), false);
    s.single = false;
}

void RegisterMirrorCommand() { RegisterCommandOperation(kCmdEditMirror, [](int) { MirrorCommand(); }); }
