/*
 * Turns a command number into work. DispatchCommand ends the interactive command in progress,
 * stores the number and passes it to RunNumber, which drops unknown numbers, checks for an NC
 * layer where one is needed, and then either shows the selection filter or runs the operation
 * registered for the number. View commands skip the first steps and so can run in the middle of
 * another command. The current number, the last number, the recording flag and the modified mark
 * are session values these functions share. RegisterShellCommandOperations has to run first, or
 * the numbers it registers have no operation to find.
 */
#include "shell/Dispatcher.h"

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/PromptLine.h"
#include "appsvc/ServicePorts.h"
#include "shell/CommandState.h"
#include "shell/CommandTable.h"
#include "shell/SelectGroupCommands.h"
#include "shell/ShellOperations.h"
#include "macro/Keywords.h"
#include "macro/MacroRecorder.h"
#include "shell/ViewSwitches.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/Highlights.h"
#include "platform/UiPort.h"
#include "shell/PanelizeCommand.h"

namespace {

// Returned by reference, so the same call reads and sets the value; -1 means that no command is in
// progress. SelectGroupCommand also rewrites it to change course halfway.
int& CurrentNumber()
{
    static CSessionValue<int> number(SessionTier::Shell, "shell.currentCommand", -1);
    return *number;
}

int& LastNumber()
{
    static CSessionValue<int> number(SessionTier::Shell, "shell.lastCommand", -1);
    return *number;
}

bool& RecordingOnly()
{
    static CSessionValue<bool> on(SessionTier::Shell, "shell.recordingOnly", false);
    return *on;
}

// A copy of IsDesignChanged() taken at the end of a dispatch, not the source of that state: a
// change made outside a command shows here only after the next dispatch or an explicit
// SetDocumentModified.
bool& DocumentModified()
{
    static CSessionValue<bool> modified(SessionTier::Shell, "shell.documentModified", false);
    return *modified;
}

constexpr int kCmdAddDrillText = 1292;
constexpr int kCmdAddText = 1360;
constexpr int kCmdViewFilmBox = 2720;
constexpr int kCmdViewPrevious = 2770;
constexpr int kCmdFirstRecall = 2780;
constexpr int kCmdLastRecall = 2850;
constexpr int kCmdViewRedraw = 2870;
constexpr int kCmdFirstSaveView = 2880;
constexpr int kCmdLastSaveView = 2950;

constexpr int kCmdClip = 1390;
constexpr int kCmdTranscode = 1440;
constexpr int kCmdDelete = 1470;
constexpr int kCmdConvertToCustom = 2280;
constexpr unsigned kSelectLayerMask = 0x2FFFFC8;
// Differs from kSelectLayerMask in two bits, 0x01 and 0x10 (0xD9 against 0xC8 in the low byte), so
// Convert To Custom accepts two layer bits more than the other selections.
constexpr unsigned kConvertLayerMask = 0x2FFFFD9;

// Item kinds the selection filters offer.
const std::vector<int> kRedlineKinds = {ITEM_DRAW, ITEM_ARC, ITEM_POLY, ITEM_TEXT};
const std::vector<int> kEditKinds = {ITEM_FLASH,        ITEM_DRAW,      ITEM_ARC,        ITEM_POLY,
                                     ITEM_TEXT,         ITEM_DRILL,     ITEM_SLOT,       ITEM_DRILLED_CIRCLE,
                                     ITEM_DRILLED_TEXT, ITEM_MILL_PATH, ITEM_MILL_CIRCLE};
const std::vector<int> kGroupKinds = {ITEM_FLASH,        ITEM_DRAW,     ITEM_ARC,  ITEM_POLY,
                                      ITEM_TEXT,         ITEM_DRILL,    ITEM_SLOT, ITEM_DRILLED_CIRCLE,
                                      ITEM_DRILLED_TEXT, ITEM_MILL_PATH};
const std::vector<int> kArtworkKinds = {ITEM_FLASH, ITEM_DRAW, ITEM_ARC, ITEM_POLY, ITEM_TEXT};

// Clip, Delete, Transcode and Convert To Custom: the selection filter, then (unless the macro
// developer only records) the command's action on the selection.
constexpr unsigned kSelectModeGroup = 8;
constexpr unsigned kSelectModeLayer = 16;
constexpr unsigned kSelectModeUserData = 64;
constexpr unsigned kSelectModeIndex = 128;

// Returns 1 even when the filter is cancelled, because the number counts as handled once the
// filter has been shown.
int SelectThenAct(int number)
{
    const bool redline = GetEnvironment().RedlineMode;
    tagSELECTREQUEST request;
    request.layerMask = kSelectLayerMask;
    request.recordingOnly = RecordingOnly();
    switch (number) {
    case kCmdClip:
        request.title = "Clip";
        // Redline mode drops the group bit: 14 - 8 = 6. Delete does the same below with 15 and 7.
        request.mode = redline ? 6 : 14;
        request.kinds = redline ? kRedlineKinds : kEditKinds;
        break;
    case kCmdDelete:
        request.title = "Delete Item";
        request.mode = redline ? 7 : 15;
        request.kinds = redline ? kRedlineKinds : kEditKinds;
        if (!redline)
            request.kinds.push_back(ITEM_INSTANCE);
        request.clearModeBits = kSelectModeGroup | kSelectModeLayer;
        break;
    case kCmdTranscode:
        request.title = "Transcode";
        request.mode = 31;
        request.kinds = kArtworkKinds;
        request.clearModeBits = kSelectModeGroup | kSelectModeLayer;
        break;
    default:
        request.title = "Convert To Custom";
        request.mode = 6;
        request.kinds = kEditKinds;
        request.layerMask = kConvertLayerMask;
        break;
    }
    // The filter comes first in the condition, so it is shown while only recording too and its
    // settings can be gathered; the flag then keeps the operation from touching the design.
    if (SelectionCommands().ShowSelectFilter(request) && !RecordingOnly())
        RunCommandOperation(number, 0);
    return 1;
}

// New, Off, Add and Remove of the select group.
int SelectGroupCommand(int number)
{
    // New and Off both empty the group first, while Add and Remove go straight to the filter. An
    // empty group is cleared without a question, and any answer but Yes leaves the group as it was
    // and still returns 1.
    if ((number == kCmdSelectNew || number == kCmdSelectOff) && !RecordingOnly()) {
        if (GetEnvironment().SelectGroupCount != 0 &&
            ShowMessage(MsgYesNo | MsgIconWarning, "Confirm", "Clear current select group?") != IdYes)
            return 1;
        SetPrompt("Select Group", "clearing select group...");
        SelectionCommands().ClearSelectGroup();
        RunViewOperation(ViewOp::Redraw);
        SetPrompt(nullptr, nullptr);
        if (number == kCmdSelectOff) {
            // A block of its own, closed with GO and END, so that the replay clears the group
            // and the lines after it stay outside the block.
            if (IsMacroRecordingActive()) {
                const int index = FindKeywordIndexByName("SELECTGROUP", true);
                // Without the keyword nothing is recorded, but the group has already been cleared.
                if (index >= 0) {
                    RecordMacroCommand(MacroKeywordAt(index).id);
                    CloseMacroRecordCommand(true);
                }
            }
            CurrentNumber() = -1;
            return 1;
        }
        // From here New carries on as Add. The title and the action below follow the current
        // number rather than the parameter, so without this line New would end up removing the
        // selection from the group it has just emptied.
        CurrentNumber() = kCmdSelectAdd;
    }
    // While the macro developer only records, New and Off show the filter at once ("Group Remove").
    const bool add = CurrentNumber() == kCmdSelectAdd;
    tagSELECTREQUEST request;
    request.groupFilter = true;
    request.title = add ? "Group Add" : "Group Remove";
    request.mode = 103;
    request.kinds = kGroupKinds;
    request.layerMask = kSelectLayerMask;
    request.recordingOnly = RecordingOnly();
    // UserData and the item index are picked again each time, never kept from the last run.
    request.clearModeBits = kSelectModeUserData | kSelectModeIndex;
    if (SelectionCommands().ShowSelectFilter(request) && !RecordingOnly()) {
        if (add)
            SelectionCommands().AddSelectionToGroup();
        else
            SelectionCommands().RemoveSelectionFromGroup();
    }
    CurrentNumber() = -1;
    return 1;
}

bool ActiveLayerIsNc() { return DesignTables().IsNcLayer(GetDesignEnv().ActiveLayer); }

// The two number cases differ for view commands: DispatchCommand does not store those as current,
// so CurrentNumber yields the command they interrupt, or -1, while Number yields the view command
// itself.
int ArgumentFor(int number)
{
    switch (CommandArgumentOf(number)) {
    case CommandArgument::Number:
        return number;
    case CommandArgument::CurrentNumber:
        return CurrentNumber();
    case CommandArgument::None:
        break;
    }
    return 0;
}

// Step 5 of a dispatch: the operation of the number, with what the dispatcher does around it.
int RunNumber(int number)
{
    // The unknown number is tested before the layer, so -1 or a stray number returns 0 without a
    // message. The NC refusal returns 1, since the user has been told.
    if (!FindCommandNumber(number))
        return 0;
    if (IsNcOnlyCommand(number) && !ActiveLayerIsNc()) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning", "Active layer must have a layer type of \"NC\".");
        return 1;
    }
    switch (number) {
    case kCmdClip:
    case kCmdTranscode:
    case kCmdDelete:
    case kCmdConvertToCustom:
        return SelectThenAct(number);
    case kCmdSelectAdd:
    case kCmdSelectNew:
    case kCmdSelectOff:
    case kCmdSelectRemove:
        return SelectGroupCommand(number);
    default:
        break;
    }
    // On an NC layer the drill text operation runs in place of the text one. It is called directly
    // rather than dispatched again, so the current and last numbers stay 1360.
    if (number == kCmdAddText && ActiveLayerIsNc())
        return RunCommandOperation(kCmdAddDrillText, 0) ? 1 : 0;
    // The macro line is written before the operation runs. View slots lie ten numbers apart: 2810
    // records VIEWRECALL with (2810 - 2780) / 10 = 3, and 2900 records VIEWSAVE with (2900 - 2880)
    // / 10 = 2. A number between two slots records nothing.
    if (number == kCmdViewFilmBox)
        RecordMacroLine("VIEWFILMBOX");
    else if (number == kCmdViewPrevious)
        RecordMacroLine("VIEWPREVIOUS");
    else if (number >= kCmdFirstRecall && number <= kCmdLastRecall && number % 10 == 0)
        // The slot as VIEWRECALL and VIEWSAVE take it, 0 to 7.
        RecordMacroLine("VIEWRECALL", (number - kCmdFirstRecall) / 10);
    else if (number >= kCmdFirstSaveView && number <= kCmdLastSaveView && number % 10 == 0)
        RecordMacroLine("VIEWSAVE", (number - kCmdFirstSaveView) / 10);
    return RunCommandOperation(number, ArgumentFor(number)) ? 1 : 0;
}

// The view redraw of command 2870: at once, recorded, and sent to the cross-probe link.
void RedrawCommand(int)
{
    RunViewOperation(ViewOp::Redraw);
    RecordMacroLine("REDRAW");
    if (GetDesignEnv().CrossProbe.Enabled)
        RunViewOperation(ViewOp::CrossProbeSend);
}

void BacksideCommand(int)
{
    CEnvironment& environment = GetEnvironment();
    // Backside view can always be switched off, but it is switched on only while squeegee view is
    // off. With squeegee view on the flag stays as it is and only the redraw follows.
    if (environment.BacksideView)
        environment.BacksideView = false;
    else if (!environment.SqueegeeView)
        environment.BacksideView = true;
    AutoRedraw();
}

void NegativeCommand(int)
{
    CLayerTable* table = GetLayerTable();
    int active = GetDesignEnv().ActiveLayer;
    // Without a table or a valid active layer nothing changes and no redraw is made; the layer is
    // fetched only after this test.
    if (!table || !table->IsValidLayer(active, false))
        return;
    CLayer* layer = table->GetLayer(active);
    layer->viewNegative = layer->viewNegative ? 0 : 1;
    AutoRedraw();
}

}  // namespace

bool CanDispatchCommand(int number)
{
    if (!FindCommandNumber(number))
        return false;
    // The group commands are carried out by SelectGroupCommand and need no registered operation,
    // so asking HasCommandOperation about them could give the wrong answer.
    switch (number) {
    case kCmdSelectAdd:
    case kCmdSelectNew:
    case kCmdSelectOff:
    case kCmdSelectRemove:
        return true;
    default:
        return HasCommandOperation(number);
    }
}

int DispatchCommand(int number)
{
    // A view command leaves the active command running and both stored numbers untouched, so a
    // redraw while an item is being drawn does not break off the drawing.
    const bool viewCommand = number >= kFirstViewCommand && number <= kLastViewCommand;
    if (!viewCommand) {
        LastNumber() = number;
        // Runs before the new number is stored, so whatever ends the old command can still read
        // its own number through CurrentCommand().
        EndActiveCommand();
        // A user-menu number never becomes the current one. If its text names a command, the
        // nested DispatchCommand stores that command's number instead.
        if (number >= kFirstUserMenuCommand)
            return RunUserMenuItem(number);
        CurrentNumber() = number;
    }
    const int result = RunNumber(number);
    // The command just run may have started closing the program, in which case the design state is
    // left alone. Otherwise the number is kept only while an interactive command is still active,
    // so its later steps can read it.
    if (!IsAppClosing()) {
        SetDocumentModified(IsDesignChanged());
        if (!IsCommandActive())
            CurrentNumber() = -1;
    }
    return result;
}

int RunUserMenuItem(int number)
{
    // 55003 gives index 3. The index is checked against the fixed range of numbers and then
    // against the entries really in the menu, which may be fewer.
    const int index = number - kFirstUserMenuCommand;
    if (index < 0 || index >= kUserMenuCommands)
        return 0;
    const auto& menu = Options().userMenu;
    if (static_cast<size_t>(index) >= menu.size())
        return 0;
    // The lookup uses the shortened text, so a macro or command whose name is longer than
    // kMaxUserMenuCommand is not found.
    std::string text = menu[static_cast<size_t>(index)].command.substr(0, kMaxUserMenuCommand);
    // Macros are searched first, so a loaded macro hides a command of the same name. The match is
    // exact, including case.
    for (const auto& name : MacroLibrary().MacroNames(nullptr))
        if (name == text)
            return MacroLibrary().RunMacro(text) ? 1 : 0;
    int command = FindNamedCommand(text);
    // Going back through DispatchCommand gives the named command the same treatment as one from a
    // menu. Its result is not passed on: 1 here means that the name was found.
    if (command != kNoCommand) {
        DispatchCommand(command);
        return 1;
    }
    ReportError("Command \"" + text + "\" not found.", -3);
    return 0;
}

int CurrentCommand() { return CurrentNumber(); }
void SetCurrentCommand(int number) { CurrentNumber() = number; }
int LastCommandIssued() { return LastNumber(); }
bool IsRecordingOnly() { return RecordingOnly(); }
void SetRecordingOnly(bool on) { RecordingOnly() = on; }
bool IsDocumentModified() { return DocumentModified(); }
void SetDocumentModified(bool modified) { DocumentModified() = modified; }

namespace {

void FlattenPanelCommand(int) { FlattenPanel(*GetLayerTable()); }

}  // namespace

void RegisterShellCommandOperations()
{
    struct tagSHELLCOMMAND {
        int number;
        void (*run)(int);
    };
    // The lambdas capture nothing and so convert to plain function pointers. The film box and
    // previous view entries record no macro line themselves, RunNumber does that, whereas
    // RedrawCommand records its own; an operation run without the dispatcher therefore differs in
    // what reaches the macro.
    static const tagSHELLCOMMAND kOwn[] = {
        {505, [](int) { ToggleHighlightsView(); }},
        {2030, [](int) { RunMacroDialog(); }},
        {2020, [](int) { LoadMacroFileDialog(); }},
        {1560, [](int) { PurgeDeletedItems(GetLayerTable()); }},
        {2690, [](int) { ClearHighlightsView(); }},
        {2060, [](int) { ToggleArcs360(); }},
        {kCmdFlattenPanel, FlattenPanelCommand},
        {2695, BacksideCommand},
        {2696, NegativeCommand},
        {2700, [](int) { ToggleViewComposites(); }},
        {2730, [](int) { ToggleGridVisible(); }},
        {2745, [](int) { TogglePartsView(1); }},
        {2746, [](int) { TogglePartsView(0); }},
        {2750, [](int) { ToggleOverlayMode(); }},
        {kCmdViewRedraw, RedrawCommand},
        {2970, [](int) { ToggleSelections(); }},
        {2980, [](int) { ToggleSketchMode(); }},
        {2990, [](int) { ToggleVirtualPanels(); }},
        // The view commands that are a view operation.
        {2680, [](int) { RunViewOperation(ViewOp::All); }},
        {kCmdViewFilmBox, [](int) { RunViewOperation(ViewOp::FilmBox); }},
        {kCmdViewPrevious, [](int) { RunViewOperation(ViewOp::Previous); }},
        {3000, [](int) { RunViewOperation(ViewOp::Window); }},
    };
    for (const auto& c : kOwn)
        RegisterCommandOperation(c.number, c.run);
    // Ctrl+H: the hot-key action redraws after it.
    RegisterHotKeyOperation(54, [] {
        Highlights().ClearHighlights();
        return 1;
    });
}
