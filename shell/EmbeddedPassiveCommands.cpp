/*
 * Runs the commands on embedded-passive flashes: marking resistors, etch compensation, building a
 * passive from a resistor flash and two termination bars, and finding passives. A start function
 * shows the select filter or the find dialog, resets the shared state behind EpCmd(), stores the
 * kind and calls StartEpMode, which installs the view input handler that fits the kind and the
 * filter's mode. View events then reach that handler, which gathers items and hands them to the
 * passive edit functions. Items kept from one event to the next sit in the shared state, and
 * EndEpCommand takes off their highlight and forgets them.
 */
#include "shell/EmbeddedPassiveCommands.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "analysis/passives/PassiveEdits.h"
#include "analysis/passives/PassiveFind.h"
#include "analysis/passives/PassiveFindDialog.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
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
#include "model/Browse.h"
#include "model/DbItem.h"
#include "model/Highlights.h"
#include "platform/Clock.h"
#include "platform/UiPort.h"
#include "shell/AddCommandSteps.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"
#include "shell/ViewCommands.h"
#include "shell/WindowDialogs.h"
#include "shell/WindowPick.h"
#include "view/Highlights.h"
#include "view/ViewInput.h"
#include "view/ViewWindow.h"

namespace {

enum class EpKind { Mark, Etch, Build, Find };

// Resistor flashes may lie on subtractive or additive passive layers, so mark and build offer
// both. Etch compensation uses kSubLayers, which leaves the additive ones out, and the termination
// bars are picked with kCopperLayers.
constexpr std::uint32_t kPassiveLayers = LFM_VISIBLE | LFM_NON_EMPTY | LFM_PASSIVE_SUB | LFM_PASSIVE_ADD;
constexpr std::uint32_t kSubLayers = LFM_VISIBLE | LFM_NON_EMPTY | LFM_PASSIVE_SUB;
constexpr std::uint32_t kCopperLayers = LFM_VISIBLE | LFM_NON_EMPTY | LFM_COPPER;

// The one embedded-passive command that waits, and Build's pick sequence.
struct tagEPCMDSTATE {
    EpKind kind = EpKind::Mark;
    tagWINDOWPICK pick;
    // Indexes the pick that is awaited next, so at 1 the resistor is held and at 2 the resistor
    // and the first bar are held.
    int step = 0;  // Build: 0 resistor, 1 first bar, 2 second bar
    CDbItem* resistor = nullptr;
    CDbItem* bar1 = nullptr;
    CDbItem* bar2 = nullptr;
    // Tick count of the last accepted Build pick; TooSoon measures from it.
    std::uint64_t lastPressMs = 0;
    // Set when Build was started on a given resistor. The command then ends after one passive, and
    // a cancel at step 1 ends it instead of going back to the resistor pick.
    bool oneResistor = false;
};

// Returns the one shared state. Commands reset it by assigning a fresh value in place, so a
// reference taken before the reset stays valid and sees the new values.
tagEPCMDSTATE& EpCmd()
{
    static CSessionValue<tagEPCMDSTATE> state(SessionTier::Shell, "shell.passiveCommands");
    return *state;
}

bool EpMacro() { return GetDesignEnv().MacroRunning != 0; }

int EpCommandOf(EpKind k)
{
    return k == EpKind::Mark    ? kCmdMarkResistorFlashes
           : k == EpKind::Etch  ? kCmdEtchCompensation
           : k == EpKind::Build ? kCmdBuildEmbeddedPassive
                                : kCmdFindEmbeddedPassives;
}

// A null item is ignored, so EndEpCommand and ForgetBuild can pass the three Build pointers
// without checking which of them were filled.
void EpShow(CDbItem* item, bool highlighted)
{
    if (item)
        HighlightItem(item, highlighted ? 0 : kHighlightItemColours, 1, kHighlightCopyRop);
}

void EpShowList(const std::vector<CDbItem*>& items, bool highlighted)
{
    for (CDbItem* item : items)
        EpShow(item, highlighted);
}

// True for a flash on a layer of passive type. A null item gives a null layer, and the layer test
// comes first, so GetType is not reached through a null pointer.
bool IsPassiveFlash(const CDbItem* item)
{
    const CLayer* layer = item ? item->GetLayer() : nullptr;
    return layer && item->GetType() == ITEM_FLASH && IsPassiveType(layer->Type);
}

const char* MarkCaption(bool pick) { return pick ? "Mark Embedded Passive Resistor" : "Mark Embedded Passive Resistors"; }
constexpr const char* kEtchCaption = "Embedded Passive Etch Compensation";

void PublishTotal() { SetMacroStatus(PassiveRunningTotal()); }

bool AskYes(const char* text) { return ShowMessage(MsgYesNo | MsgIconQuestion, "Confirm", text) == IdYes; }

// ---- mark and etch: the work on a list ----------------------------------------------------------

void EtchDoneBox(int count, size_t listed)
{
    char text[128];
    if (static_cast<size_t>(count) == listed)
        std::snprintf(text, sizeof text, "Etch compensated all selected passives.");
    else
        std::snprintf(text, sizeof text, "Etch compensated %d of %zu selected passives.", count, listed);
    if (!EpMacro())
        ShowMessage(MsgOk | MsgIconInformation, kEtchCaption, text);
}

// Does the mark or etch work for both the window and the select-group handler; group is passed on
// to the edit functions. Mark asks first, and any answer but Yes returns before the total is
// published and the view redrawn. Etch asks nothing here but reports its count. The layers are
// refreshed only when at least one flash was changed.
void WorkOnList(const std::vector<CDbItem*>& items, bool group)
{
    tagEPCMDSTATE& s = EpCmd();
    if (s.kind == EpKind::Mark) {
        if (!AskYes("Mark selected flashes?"))
            return;
        SetPromptText("marking flashes...");
        if (MarkResistorList(items, group) > 0)
            RefreshPassiveLayers(items);
    } else {
        SetPromptText("compensating flashes...");
        const int n = EtchCompensateList(items, group);
        if (n > 0)
            RefreshPassiveLayers(items);
        EtchDoneBox(n, items.size());
    }
    PublishTotal();
    AutoRedraw();
}

// ---- the modes ----------------------------------------------------------------------------------

int StartEpMode(std::intptr_t restart);

// The end callback given to SetActiveCommand. It drops a half-done window pick and un-highlights
// the Build items before clearing their pointers, since the pointers are what tells which items
// are still drawn highlighted.
void EndEpCommand(std::intptr_t argument)
{
    tagEPCMDSTATE& s = EpCmd();
    EraseCrossHair();
    DropWindowPick(s.pick);
    for (CDbItem** item : {&s.resistor, &s.bar1, &s.bar2}) {
        EpShow(*item, false);
        *item = nullptr;
    }
    s.step = 0;
    ClosePickCommand(argument);
}

// Select-group mode: a press anywhere works on the whole group, and the position pressed does not
// choose any item. The command stays active afterwards, so the group can be changed and the view
// clicked again.
int EpGroupInput(const tagVIEWEVENT& e)
{
    tagEPCMDSTATE& s = EpCmd();
    if (IsCancelEvent(e)) {
        EndActiveCommand();
        return 0;
    }
    // A plain U key erases the cross hair first and still goes on to the general view input, like
    // the other events that are not presses.
    if (!IsPressEvent(e)) {
        if (IsPlainUKey(e))
            EraseCrossHair();
        return ProgramDrawingInput(e);
    }
    AddEventPoint(e);
    CLayerTable* design = GetLayerTable();
    // An empty group ends the command rather than waiting for another press; under a macro it does
    // so without the note.
    if (!design || GetEnvironment().SelectGroupCount == 0) {
        if (!EpMacro())
            ShowMessage(MsgOk | MsgIconInformation, "Note", "No select group!");
        EndActiveCommand();
        return 0;
    }
    const std::vector<CDbItem*> items = SelectGroupItemsOf(*design);
    if (s.kind == EpKind::Mark)
        SetPromptText("marking flashes...");
    WorkOnList(items, true);
    SetPromptText("Click to change group");
    return EpMacro() ? 1 : 0;
}

// Window mode: TakeWindowPick gathers the corners over several events, and until it reports
// Complete its own result is returned unchanged. A completed window is worked on at once, then the
// prompt asks for the next first point.
int EpWindowInput(const tagVIEWEVENT& e)
{
    tagEPCMDSTATE& s = EpCmd();
    const tagWINDOWPICKED w = TakeWindowPick(s.pick, e, EpMacro());
    // A pick that was ended or dropped leaves no selection, so the count shown goes back to zero.
    if (w.step == WindowPickStep::Ended || w.step == WindowPickStep::Dropped)
        ShowSelectedCount(0);
    if (w.step != WindowPickStep::Complete)
        return w.result;
    CLayerTable* design = GetLayerTable();
    const std::vector<CDbItem*> found = design ? FilteredItemsIn(*design, w.window) : std::vector<CDbItem*>();
    if (!found.empty()) {
        ShowSelectedCount(static_cast<int>(found.size()));
        // The highlight stays on while WorkOnList runs, so the user sees which flashes the
        // question is about. It is taken off afterwards whatever the answer was.
        EpShowList(found, true);
        WorkOnList(found, false);
        EpShowList(found, false);
    }
    SetPromptText("enter first point...");
    if (EpMacro())
        FinishCommandStep();
    return EpMacro() ? 1 : 0;
}

// Pick mode: one flash per press. A press that hits nothing, or something other than a flash on a
// passive layer, is ignored and the command goes on waiting.
int EpPickInput(const tagVIEWEVENT& e)
{
    tagEPCMDSTATE& s = EpCmd();
    if (IsCancelEvent(e)) {
        EndActiveCommand();
        return 0;
    }
    if (!IsPressEvent(e))
        return ProgramDrawingInput(e);
    const TPt<int> p = AddEventPoint(e);
    CLayerTable* design = GetLayerTable();
    CDbItem* hit = design ? PickFilteredItem(*design, p) : nullptr;
    if (!IsPassiveFlash(hit))
        return 0;
    EpShow(hit, true);
    if (s.kind == EpKind::Mark) {
        if (AskYes("Mark selected flash?")) {
            EraseCrossHair();
            MarkPickedResistor(hit);
        }
    } else if (hit->GetLayer()->Type == LT_PASSIVE_SUB && EtchCompensateFlash(hit)) {
        RefreshPassiveNavigator(hit->GetLayer());
    }
    EpShow(hit, false);
    AutoRedraw();
    return EpMacro() ? 1 : 0;
}

// ---- build --------------------------------------------------------------------------------------

const char* BuildPrompt(int step)
{
    return step == 0 ? "select resistor flash..."
           : step == 1 ? "select 1st termination bar flash..."
                       : "select 2nd termination bar flash...";
}

// Moves Build to a step and keeps three things in line: the stored step, the layers the select
// filter lets PickFilteredItem hit, and the prompt. Changing s.step alone would leave the pick
// searching the former step's layers.
void SetBuildStep(int step)
{
    tagEPCMDSTATE& s = EpCmd();
    s.step = step;
    CurrentSelectFilter().SetLayersByFilter(step == 0 ? kPassiveLayers : kCopperLayers);
    SetPromptText(BuildPrompt(step));
}

// Takes off the highlights and clears all three picks. It leaves the step alone, so a caller that
// goes on building follows it with SetBuildStep(0).
void ForgetBuild()
{
    tagEPCMDSTATE& s = EpCmd();
    for (CDbItem** item : {&s.resistor, &s.bar1, &s.bar2}) {
        EpShow(*item, false);
        *item = nullptr;
    }
}

// Accepts the resistor and moves to the first bar. Both the interactive pick and
// BuildPassiveFromResistor come through here; the caller has already tested the flash with
// IsPassiveFlash.
void TakeResistor(CDbItem* flash)
{
    tagEPCMDSTATE& s = EpCmd();
    s.resistor = flash;
    EpShow(flash, true);
    s.lastPressMs = TickCount();
    SetBuildStep(1);
}

// Keeps a double click from being taken as two picks. If MinPointInterval() were 300, a press 120
// ms after the last accepted one would be dropped and one after 350 ms taken. Macro presses come
// without human delay, so they are exempt.
bool TooSoon()
{
    return !EpMacro() && TickCount() - EpCmd().lastPressMs < MinPointInterval();
}

// Build's state machine: resistor, first bar, second bar, then the passive is built and the
// sequence starts over. A press that fails a check leaves the step unchanged, so the same pick can
// be tried again.
int BuildInput(const tagVIEWEVENT& e)
{
    tagEPCMDSTATE& s = EpCmd();
    if (IsCancelEvent(e)) {
        // A cancel undoes one pick at a time: at step 2 it gives back the first bar, at step 1 the
        // resistor, and at step 0 it ends the command. With oneResistor set, step 1 is the first
        // step the user sees, so a cancel there ends the command too.
        if (s.step == 2) {
            EpShow(s.bar1, false);
            s.bar1 = nullptr;
            SetBuildStep(1);
        } else if (s.step == 1 && !s.oneResistor) {
            ForgetBuild();
            SetBuildStep(0);
        } else {
            EndActiveCommand();
        }
        return 0;
    }
    if (!IsPressEvent(e))
        return ProgramDrawingInput(e);
    const TPt<int> p = AddEventPoint(e);
    // The first pick is not timed, because at step 0 there is no earlier pick of this passive to
    // tell it from.
    if (s.step > 0 && TooSoon())
        return 0;
    CLayerTable* design = GetLayerTable();
    CDbItem* hit = design ? PickFilteredItem(*design, p) : nullptr;
    if (!hit || hit->GetType() != ITEM_FLASH)
        return 0;
    if (s.step == 0) {
        if (IsPassiveFlash(hit))
            TakeResistor(hit);
        return 0;
    }
    if (s.step == 1) {
        // The bar is checked against the resistor before it is stored, so at step 2 s.bar1 is set
        // and has passed CheckBarLayer.
        if (!CheckBarLayer(s.resistor, hit))
            return 0;
        s.bar1 = hit;
        EpShow(hit, true);
        s.lastPressMs = TickCount();
        SetBuildStep(2);
        return 0;
    }
    // Comparing with the first bar's layer is enough here, since that bar has already been checked
    // against the resistor.
    if (hit->GetLayer() != s.bar1->GetLayer()) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning",
                    "Both termination bar flashes must selected from the same conductive layer!");
        return 0;
    }
    s.lastPressMs = TickCount();
    s.bar2 = hit;
    // The resistor's layer is given its conductive layer before the designator is chosen and the
    // passive built.
    SetConductiveLayerIfNone(s.resistor->GetLayer(), hit->GetLayer());
    EpShow(hit, true);
    const std::string designator = ChoosePassiveRefDes(s.resistor);
    BuildPassive(s.resistor, s.bar1, s.bar2, designator);
    ForgetBuild();
    AutoRedraw();
    // The picks are already forgotten here, so ending the command finds no Build item left to
    // un-highlight.
    if (s.oneResistor) {
        EndActiveCommand();
        return 0;
    }
    SetBuildStep(0);
    return EpMacro() ? 1 : 0;
}

// ---- find: the window selection -----------------------------------------------------------------

int FindWindowInput(const tagVIEWEVENT& e)
{
    tagEPCMDSTATE& s = EpCmd();
    const tagWINDOWPICKED w = TakeWindowPick(s.pick, e, EpMacro());
    if (w.step != WindowPickStep::Complete)
        return w.result;
    if (CLayerTable* design = GetLayerTable())
        if (PassiveFindSettings().Run(*design, w.window))
            AutoRedraw();
    SetPromptText("enter first point...");
    if (EpMacro())
        FinishCommandStep();
    return EpMacro() ? 1 : 0;
}

// ---- starting -----------------------------------------------------------------------------------

int StartEpMode(std::intptr_t)
{
    tagEPCMDSTATE& s = EpCmd();
    SetCurrentCommand(EpCommandOf(s.kind));
    ShowSelectedCount(0);
    s.pick = tagWINDOWPICK{};
    s.step = 0;
    SetMacroStatus(0);
    SetActiveCommand(EndEpCommand, 0, StartEpMode, 1);
    EnablePointEntry();
    // Find and Build return before the select mode is read: Find takes a window and Build takes
    // single picks whatever the filter says.
    if (s.kind == EpKind::Find) {
        SetDrawingWndProc(FindWindowInput);
        GetEnvironment().ShowPickBox(false);
        SetPrompt("Find Embedded Passives", "enter first point...");
        return 1;
    }
    if (s.kind == EpKind::Build) {
        SetDrawingWndProc(BuildInput);
        GetEnvironment().ShowPickBox(true);
        SetPrompt("Build Embedded Passive", BuildPrompt(0));
        SetBuildStep(0);
        return 1;
    }
    const std::uint32_t mode = CurrentSelectFilter().mode;
    const bool group = (mode & kSelectGroup) != 0;
    // Group wins over window, and window over single pick. A mode with both kSelectGroup and
    // kSelectWindow set therefore runs EpGroupInput.
    const bool window = !group && (mode & (kSelectWindowXing | kSelectWindow)) != 0;
    SetDrawingWndProc(group ? EpGroupInput : window ? EpWindowInput : EpPickInput);
    GetEnvironment().ShowPickBox(!group && !window);
    const bool mark = s.kind == EpKind::Mark;
    if (group) {
        ShowSelectedCount(static_cast<int>(GetEnvironment().SelectGroupCount));
        SetPrompt(mark ? MarkCaption(false) : kEtchCaption, "Click to change group");
    } else if (window) {
        SetPrompt(mark ? MarkCaption(false) : kEtchCaption, "enter first point...");
    } else {
        SetPrompt(mark ? MarkCaption(true) : kEtchCaption, "select flash...");
    }
    return 1;
}

// Shows the select filter limited to flashes on the given layers, with item, window, crossing and
// group modes on offer. False means that no design is open or that the filter did not return true.
bool EpSelectFilter(const char* title, std::uint32_t layers)
{
    if (!GetLayerTable() || !IsDesignOpen())
        return false;
    constexpr std::uint32_t kAll = kSelectItem | kSelectWindow | kSelectWindowXing | kSelectGroup;
    return ShowSelectFilter(CurrentSelectFilter(), title, kAll, CSelectFilter::MakeKindArray({ITEM_FLASH}), layers,
                            IsRecordingOnly(), false);
}

void StartEpCommand(EpKind kind, const char* title, std::uint32_t layers)
{
    // The filter comes first in the test, so it is shown even when a macro is only being recorded.
    // In that case the command stops here, before the shared state is touched.
    if (!EpSelectFilter(title, layers) || IsRecordingOnly())
        return;
    tagEPCMDSTATE& s = EpCmd();
    s = tagEPCMDSTATE{};
    s.kind = kind;
    // Zeroed here and not in StartEpMode, so a resumed command goes on counting from where it was.
    PassiveRunningTotal() = 0;
    StartEpMode(0);
}

void EtchCompensationCommand()
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return;
    if (!design->FindLayerByType(LT_PASSIVE_SUB)) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning",
                    "Only subtractive embedded passives may have etch compensation applied, no layer of type "
                    "\"Passive Sub\" exists!");
        return;
    }
    StartEpCommand(EpKind::Etch, "Embedded Passive Etch Compensation", kSubLayers);
}

void FindEmbeddedPassivesCommand()
{
    CLayerTable* design = GetLayerTable();
    if (!design || !IsDesignOpen())
        return;
    if (!PassiveLayerExists(*design)) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning", "No \"Passive\" layers!");
        return;
    }
    CEPFindDlgModel dialog(*design);
    dialog.Open();
    IWindowDialogs* windows = WindowDialogs();
    if (!windows || !windows->ShowFindEmbeddedPassives(dialog))
        return;
    CEPFindSettings& settings = PassiveFindSettings();
    // The choices are copied to the session's settings because a window search runs later, from
    // FindWindowInput, when this dialog object no longer exists.
    settings = dialog.Settings();
    // Without a window the search runs at once over the extents of the layers, and no mode is
    // started. The prompt is therefore cleared here rather than by EndEpCommand.
    if (!settings.byWindow) {
        SetPrompt("Find Embedded Passives", "finding...");
        if (settings.Run(*design, settings.GetLayerExtents(*design)))
            AutoRedraw();
        SetPrompt(nullptr, nullptr);
        return;
    }
    tagEPCMDSTATE& s = EpCmd();
    s = tagEPCMDSTATE{};
    s.kind = EpKind::Find;
    StartEpMode(0);
}

}  // namespace

void BuildPassiveFromResistor(CDbItem* resistor)
{
    if (!IsPassiveFlash(resistor) || !EpSelectFilter("Build Embedded Passive", kPassiveLayers) || IsRecordingOnly())
        return;
    tagEPCMDSTATE& s = EpCmd();
    s = tagEPCMDSTATE{};
    s.kind = EpKind::Build;
    StartEpMode(0);
    // The order matters: StartEpMode sets the step to 0 and asks for a resistor, then TakeResistor
    // supplies it and moves on to the first bar. Taken earlier, the resistor's step would be
    // reset.
    s.oneResistor = true;
    TakeResistor(resistor);
}

void RegisterEmbeddedPassiveCommands()
{
    RegisterCommandOperation(kCmdFindEmbeddedPassives, [](int) { FindEmbeddedPassivesCommand(); });
    RegisterCommandOperation(kCmdMarkResistorFlashes,
                             [](int) { StartEpCommand(EpKind::Mark, "Mark Flashes as EP Resistors", kPassiveLayers); });
    RegisterCommandOperation(kCmdBuildEmbeddedPassive,
                             [](int) { StartEpCommand(EpKind::Build, "Build Embedded Passive", kPassiveLayers); });
    RegisterCommandOperation(kCmdEtchCompensation, [](int) { EtchCompensationCommand(); });
}
