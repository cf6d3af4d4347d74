// Operator messages and optional stops: add (1375, 1376), change (1379) and delete (1377, 1378).
#include "shell/NcOpMsgCommands.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/MessageBoxEx.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/ViewCoords.h"
#include "commands/add/AddShapes.h"
#include "commands/add/PointEntry.h"
#include "commands/edit/EditRun.h"
#include "commands/edit/SelectFilter.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "macro/Macro.h"
#include "model/Browse.h"
#include "model/Highlights.h"
#include "model/DbItem.h"
#include "nc/NcOpMessages.h"
#include "platform/Clock.h"
#include "shell/AddCommandSteps.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"
#include "shell/ViewCommands.h"
#include "shell/WindowPick.h"
#include "view/DisplaySettings.h"
#include "view/ItemDraw.h"
#include "view/Highlights.h"
#include "view/ViewInput.h"

namespace {

constexpr int kCmdAddOpMsg = 1375;
constexpr int kCmdAddOpStop = 1376;
constexpr int kCmdDeleteOpMsg = 1377;
constexpr int kCmdDeleteOpStop = 1378;
constexpr int kCmdChangeOpMsg = 1379;
constexpr unsigned kOpNote = 64;
constexpr const char* kMessagePrompt = "NC Operator Message (20 Character Max)";

// The values index both kTexts and the stored answers, so the order must match the text table;
// kOpQuestions is the count and stays last.
enum OpQuestion { kAskAddMessage, kAskAddStop, kAskChangeMessage, kAskDeleteMessage, kAskDeleteStop, kOpQuestions };

// The last answer to one question. While `ticked` is set, `side` is used again without showing the
// box.
struct tagOPANSWER {
    bool ticked = false;
    int side = 0;  // 1 before, 2 after, 3 both, 0 none
};

// Shared by all five commands: the input handlers are the same functions and read `command` to
// know what to do.
struct tagOPMSGSTATE {
    int command = -1;
    tagOPANSWER answers[kOpQuestions];
    tagWINDOWPICK pick;
    // Items cleared so far by the group and window branches; it goes on counting when the command
    // is resumed.
    int total = 0;
};

tagOPMSGSTATE& OpMsg()
{
    static CSessionValue<tagOPMSGSTATE> state(SessionTier::Shell, "shell.ncOpMessages");
    return *state;
}

bool OpMacro() { return GetDesignEnv().MacroRunning != 0; }

// 1 before, 2 after, 3 both, 0 neither. The box is taken by the button pressed: closing it is no
// answer (with "Both" in the third slot the box's close would otherwise delete both).
int OpAskSide(OpQuestion q, bool shiftHeld)
{
    static const struct {
        const char* title;
        const char* text;
    } kTexts[kOpQuestions] = {
        {"Add NC Operator Message", "Should the operator message be before or after the selected item?"},
        {"Add NC Optional Stop", "Should the optional stop be before or after the selected item?"},
        {"Change NC Operator Message", "Which operator message should be changed?"},
        {"Delete NC Operator Message", "Which operator message should be deleted?"},
        {"Delete NC Optional Stop", "Which optional stop should be deleted?"},
    };
    tagOPANSWER& a = OpMsg().answers[q];
    // Holding Shift brings the box back even for a remembered answer, with its tick still set, so
    // the user can change the side or clear the tick.
    if (a.ticked && !shiftHeld)
        return a.side;
    const bool both = q == kAskDeleteMessage || q == kAskDeleteStop;
    std::vector<std::string> buttons = both ? std::vector<std::string>{"Before", "After", "Both", "Cancel"}
                                            : std::vector<std::string>{"Before", "After", "Cancel"};
    CMessageBoxEx box(kTexts[q].title, kTexts[q].text, buttons, true, a.ticked);
    box.DoModal();
    const int slot = box.PressedSlot();
    // Slots count from 1. Slot 3 is "Both" in the four-button box but "Cancel" in the three-button
    // one, so it gives 3 only for the delete questions and 0 otherwise.
    a.side = slot == 1 ? 1 : slot == 2 ? 2 : (both && slot == 3) ? 3 : 0;
    a.ticked = box.GetCheck();
    return a.side;
}

std::optional<std::string> AskMessage(const char* title, const std::string& initial)
{
    // The initial text is cut to the same limit as the input, so a longer stored message comes up
    // shortened. The callers take an empty optional as giving up.
    return PromptForString(title, kMessagePrompt, initial.substr(0, kOperatorMessageMax), kOperatorMessageMax);
}

// The text is asked for before the side; giving up either one leaves the item as it was.
void AddMessageAt(CDbItem& item, bool shiftHeld)
{
    const std::optional<std::string> text = AskMessage("Add NC Operator Message", "");
    if (!text)
        return;
    const int side = OpAskSide(kAskAddMessage, shiftHeld);
    if (side == 1 || side == 2)
        SetItemOperatorMessage(item, side == 1, *text, false);
}

void AddStopAt(CDbItem& item, bool shiftHeld)
{
    const int side = OpAskSide(kAskAddStop, shiftHeld);
    if (side == 1 || side == 2)
        AddItemOptionalStop(item, side == 1);
}

// Here the side must be settled before the text, because the prompt starts with that side's
// present message. The question is put only when both sides have one: with a message after the
// item alone, the side is 2 at once.
void ChangeMessageAt(CDbItem& item, bool shiftHeld)
{
    const bool b = HasOperatorMessage(item, true), a = HasOperatorMessage(item, false);
    if (!b && !a)
        return;
    int side = b && a ? OpAskSide(kAskChangeMessage, shiftHeld) : b ? 1 : 2;
    if (side != 1 && side != 2)
        return;
    const std::optional<std::string> text =
        AskMessage("Change NC Operator Message", OperatorMessageText(item, side == 1));
    if (text)
        SetItemOperatorMessage(item, side == 1, *text, true);
}

// Deletes from one item and returns whether anything was cleared. Messages and stops share this
// path; `messages` selects the test, the question and the undo-style caption passed on.
bool OpDeleteAt(CDbItem& item, bool messages, bool shiftHeld)
{
    if (!item.IsNC())
        return false;
    auto has = [&](bool before) { return messages ? HasOperatorMessage(item, before) : HasOptionalStop(item, before); };
    const bool b = has(true), a = has(false);
    if (!b && !a)
        return false;
    const int side = b && a ? OpAskSide(messages ? kAskDeleteMessage : kAskDeleteStop, shiftHeld) : b ? 1 : 2;
    if (side == 0)
        return false;
    CLayer* layer = item.GetLayer();
    // Painted in the background colour while the item still has its flags, that is, in the form in
    // which it is on the screen; AutoRedraw follows once they are cleared.
    if (layer)
        DrawSingleItem(item, layer, BackgroundColorIndex(false), RopCopyPen, nullptr);
    // The side works as two bits, 1 for before and 2 for after: side 2 clears only the one after,
    // side 3 clears both.
    const bool done = ClearItemFlags(item, messages, side & 1, (side & 2) != 0,
                                     messages ? "Delete Operator Message" : "Delete Optional Stop");
    AutoRedraw();
    return done;
}

// The clicked NC item under the question, shown in the pick colour meanwhile.
void OpRunOnItem(int command, CDbItem& item, bool shiftHeld)
{
    CLayer* layer = item.GetLayer();
    EraseCrossHair();
    if (layer)
        DrawSingleItem(item, layer, 0, RopCopyPen, nullptr);
    if (command == kCmdAddOpMsg)
        AddMessageAt(item, shiftHeld);
    else if (command == kCmdAddOpStop)
        AddStopAt(item, shiftHeld);
    else if (command == kCmdChangeOpMsg)
        ChangeMessageAt(item, shiftHeld);
    // Runs whatever the answers were, since the pick colour has to go even when the user gave up.
    RunViewOperation(ViewOp::Redraw);
}

// A hit on an item that isn't NC becomes null, so callers need a single test for "nothing usable
// here".
CDbItem* PickNcItem(const TPt<int>& p)
{
    CLayerTable* design = GetLayerTable();
    CDbItem* hit = design ? PickFilteredItem(*design, p) : nullptr;
    return hit && hit->IsNC() ? hit : nullptr;
}

void OpGroupShown(bool on);

void EndOpCommand(std::intptr_t argument)
{
    tagOPMSGSTATE& s = OpMsg();
    EraseCrossHair();
    // Only the delete commands highlight the select group, so only they have a highlight to take
    // off. This must happen before ClosePickCommand finishes the command.
    if ((s.command == kCmdDeleteOpMsg || s.command == kCmdDeleteOpStop) && (CurrentSelectFilter().mode & kSelectGroup))
        OpGroupShown(false);
    DropWindowPick(s.pick);
    ClosePickCommand(argument);
}

// Item by item input for the add and change commands and for deleting in item mode. The command
// stays active after each press, hit or miss, until it is cancelled; a macro gets 1 for a press,
// interactive use 0.
int OpPickInput(const tagVIEWEVENT& e)
{
    if (IsCancelEvent(e)) {
        EndActiveCommand();
        return 0;
    }
    if (!IsPressEvent(e))
        return ProgramDrawingInput(e);
    const TPt<int> p = AddEventPoint(e);
    CDbItem* item = PickNcItem(p);
    const bool shift = (e.modifiers & kModShift) != 0;
    const int command = OpMsg().command;
    if (item) {
        if (command == kCmdDeleteOpMsg || command == kCmdDeleteOpStop)
            OpDeleteAt(*item, command == kCmdDeleteOpMsg, shift);
        else
            OpRunOnItem(command, *item, shift);
    }
    return OpMacro() ? 1 : 0;
}

void OpDeleteList(const std::vector<CDbItem*>& items, bool group)
{
    tagOPMSGSTATE& s = OpMsg();
    const bool messages = s.command == kCmdDeleteOpMsg;
    const char* caption = messages ? (group ? "Delete Operator Messages Group" : "Delete Operator Messages Window")
                                   : (group ? "Delete Optional Stops Group" : "Delete Optional Stops Window");
    SetPromptText("deleting...");
    const int n = ClearFlagsOfItems(items, messages, caption);
    // The macro status gets the running total, not this step's count: clearing 3 items and then 2
    // reports 3, then 5.
    s.total += n;
    SetMacroStatus(s.total);
    // When nothing was cleared the drawing is unchanged and the redraw is saved.
    if (n != 0)
        AutoRedraw();
}

// The select group's items in the highlight colour while the group branch waits, in their own
// colours while it works and after it ends.
void OpGroupShown(bool on)
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return;
    for (CDbItem* item : SelectGroupItemsOf(*design))
        if (item->IsNC())
            HighlightItem(item, on ? QueryHighlightColor() : kHighlightItemColours, 1, kHighlightCopyRop);
}

// The place of the click doesn't matter: any press confirms deletion from the whole group, which
// is read afresh each time.
int OpGroupInput(const tagVIEWEVENT& e)
{
    if (IsCancelEvent(e)) {
        EndActiveCommand();
        return 0;
    }
    if (!IsPressEvent(e))
        return ProgramDrawingInput(e);
    CLayerTable* design = GetLayerTable();
    // An empty group ends the command. A macro gets no message box, which would hold up its run.
    if (!design || GetEnvironment().SelectGroupCount == 0) {
        if (!OpMacro())
            ShowMessage(kOpNote, "Note", "No select group!");
        EndActiveCommand();
        return 0;
    }
    // The highlight comes off before the work and goes back on after it, because the command then
    // waits for another press on the same group.
    OpGroupShown(false);
    OpDeleteList(SelectGroupItemsOf(*design), true);
    OpGroupShown(true);
    SetPromptText("Click to delete from group");
    return 0;
}

int OpWindowInput(const tagVIEWEVENT& e)
{
    tagOPMSGSTATE& s = OpMsg();
    const tagWINDOWPICKED w = TakeWindowPick(s.pick, e, OpMacro());
    // Until both corners are in, TakeWindowPick deals with the event itself and its result is
    // passed straight back.
    if (w.step != WindowPickStep::Complete)
        return w.result;
    if (CLayerTable* design = GetLayerTable())
        OpDeleteList(FilteredItemsIn(*design, w.window), false);
    SetPromptText("enter first point...");
    return OpMacro() ? 1 : 0;
}

int OpBeginAdd(std::intptr_t);
int OpBeginDelete(std::intptr_t restart);

// Unlike OpBeginDelete, it registers no begin function with SetActiveCommand, and it leaves
// setting the current command to OpStartAdd.
int OpBeginAdd(std::intptr_t)
{
    const int command = OpMsg().command;
    SetActiveCommand(EndOpCommand, 0, nullptr, 0);
    SetDrawingWndProc(OpPickInput);
    EnablePointEntry();
    GetEnvironment().ShowPickBox(true);
    SetPrompt(command == kCmdAddOpMsg    ? "Add NC Operator Message"
              : command == kCmdAddOpStop ? "Add NC Optional Stop"
                                         : "Change NC Operator Message",
              "Select NC item...");
    return 1;
}

// Sets up a fresh start and a resume alike. OpStartDelete passes 0, which sets the total back to
// zero; a nonzero restart keeps it, so a macro goes on seeing the sum.
int OpBeginDelete(std::intptr_t restart)
{
    tagOPMSGSTATE& s = OpMsg();
    SetCurrentCommand(s.command);
    ShowSelectedCount(0);
    if (!restart)
        s.total = 0;
    SetMacroStatus(s.total);
    // Forgets a first corner left from before, so the next click starts a new window.
    s.pick.points = 0;
    const std::uint32_t mode = CurrentSelectFilter().mode;
    // The filter may have several mode bits set. Group wins over window, and window over single
    // items, which remain as the fallback.
    const bool group = (mode & kSelectGroup) != 0;
    const bool window = !group && (mode & (kSelectWindow | kSelectWindowXing)) != 0;
    SetActiveCommand(EndOpCommand, 0, OpBeginDelete, 1);
    SetDrawingWndProc(group ? OpGroupInput : window ? OpWindowInput : OpPickInput);
    EnablePointEntry();
    GetEnvironment().ShowPickBox(!group && !window);
    const char* title = s.command == kCmdDeleteOpMsg ? "Delete NC Operator Message" : "Delete NC Optional Stop";
    SetPrompt(title, group ? "Click to delete from group" : window ? "enter first point..." : "select NC item...");
    if (group)
        OpGroupShown(true);
    return 1;
}

// Adding and changing only set the filter's kinds and layer and go straight on, so the caption may
// be null for them. Deleting also shows the filter, and starts only if it is accepted and this
// isn't a recording-only pass.
bool OpFilter(const char* caption, bool deleting)
{
    if (!GetLayerTable() || !IsDesignOpen())
        return false;
    CSelectFilter& f = CurrentSelectFilter();
    const std::initializer_list<int> kinds = {ITEM_DRILL, ITEM_SLOT, ITEM_DRILLED_CIRCLE, ITEM_DRILLED_TEXT,
                                              ITEM_MILL_PATH, ITEM_MILL_CIRCLE};
    f.SetKinds(kinds);
    f.TakeLayerWhenNone(GetDesignEnv().ActiveLayer);
    if (!deleting)
        return true;
    const bool recording = IsRecordingOnly();
    return ShowSelectFilter(f, caption, kSelectItem | kSelectWindow | kSelectWindowXing | kSelectGroup,
                            CSelectFilter::MakeKindArray(kinds), LFM_VISIBLE | LFM_NON_EMPTY | LFM_NC, recording,
                            false) &&
           !recording;
}

void OpStartAdd(int command)
{
    if (!OpFilter(nullptr, false))
        return;
    // Stored only after the filter step has succeeded, and before OpBeginAdd, which reads it for
    // the prompt title.
    OpMsg().command = command;
    SetCurrentCommand(command);
    OpBeginAdd(0);
}

void OpStartDelete(int command)
{
    if (!OpFilter(command == kCmdDeleteOpMsg ? "Delete NC Operator Message" : "Delete NC Optional Stop", true))
        return;
    OpMsg().command = command;
    OpBeginDelete(0);
}

}  // namespace

// Does the same work on an item the caller already has, with no filter and no input handler. Shift
// counts as not held, so remembered answers apply. A delete returns whether something was cleared;
// the add and change commands return true even if the user gave up; an item that isn't NC or an
// unknown command gives false.
bool NcOpPopupOperation(int command, CDbItem& item)
{
    if (!item.IsNC())
        return false;
    switch (command) {
    case kCmdDeleteOpMsg:
    case kCmdDeleteOpStop:
        return OpDeleteAt(item, command == kCmdDeleteOpMsg, false);
    case kCmdAddOpMsg:
    case kCmdAddOpStop:
    case kCmdChangeOpMsg:
        OpRunOnItem(command, item, false);
        return true;
    default:
        return false;
    }
}

void RegisterNcOpMsgCommands()
{
    RegisterCommandOperation(kCmdAddOpMsg, [](int) { OpStartAdd(kCmdAddOpMsg); });
    RegisterCommandOperation(kCmdAddOpStop, [](int) { OpStartAdd(kCmdAddOpStop); });
    // Changing a message starts like adding one; OpRunOnItem tells them apart by the command
    // number.
    RegisterCommandOperation(kCmdChangeOpMsg, [](int) { OpStartAdd(kCmdChangeOpMsg); });
    RegisterCommandOperation(kCmdDeleteOpMsg, [](int) { OpStartDelete(kCmdDeleteOpMsg); });
    RegisterCommandOperation(kCmdDeleteOpStop, [](int) { OpStartDelete(kCmdDeleteOpStop); });
}
