/*
 * Runs Edit > Join as a loop of paired picks. StartJoinCommand takes the settings and the filter,
 * BeginJoinPicks installs JoinViewInput as the view's input handler, and that handler collects a
 * first and a second item, joins them and waits for the next pair. The half-finished pair lives in
 * a session value shared by the handler, the start and the end of the command; a null first item
 * means that the next pick opens a pair.
 */
#include "shell/JoinCommand.h"

#include "appsvc/Env.h"
#include "appsvc/PromptLine.h"
#include "commands/add/Join.h"
#include "commands/add/PointEntry.h"
#include "commands/edit/SelectFilter.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "macro/MacroRecorder.h"
#include "model/Browse.h"
#include "model/DbItem.h"
#include "shell/AddCommandSteps.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"
#include "shell/ViewCommands.h"
#include "shell/WindowDialogs.h"
#include "view/ItemDraw.h"
#include "view/ViewInput.h"

namespace {

constexpr unsigned kJoinLayerMask = 0x2FFFFC8;

struct tagJOINPICKS {
    CDbItem* first = nullptr;
    TPt<int> firstPick{0, 0};
};

tagJOINPICKS& JoinPicks()
{
    static CSessionValue<tagJOINPICKS> state(SessionTier::Shell, "shell.joinPicks");
    return *state;
}

void DrawPicked(CDbItem& item, bool highlighted)
{
    DrawSingleItem(item, item.GetLayer(), highlighted ? 0 : -1, RopCopyPen, nullptr);
}

void EndJoinCommand(std::intptr_t argument)
{
    tagJOINPICKS& s = JoinPicks();
    // The command can end between two picks; the first item is then still highlighted and must be
    // drawn normally before the record is cleared.
    if (s.first) {
        EraseCrossHair();
        DrawPicked(*s.first, false);
    }
    s = tagJOINPICKS();
    ClosePickCommand(argument);
}

}  // namespace

int BeginJoinPicks(std::intptr_t)
{
    // Clears any pick left over, so a restart always begins with the first item.
    JoinPicks() = tagJOINPICKS();
    SetActiveCommand(EndJoinCommand, 0, BeginJoinPicks, 1);
    SetDrawingWndProc(JoinViewInput);
    EnablePointEntry();
    GetEnvironment().ShowPickBox(true);
    SetJoinCaptionByMode();
    SetPrompt(JoinCaption(), "Select first item...");
    RecordMacroCommand(kCmdJoin);
    return 1;
}

bool StartJoinCommand()
{
    CJoinDialog dialog(JoinSettings());
    IWindowDialogs* w = WindowDialogs();
    if (!w || !w->ShowJoin(dialog))
        return false;
    // The session's settings change only after the dialog is confirmed; a cancel leaves them as
    // they were.
    JoinSettings() = dialog.Accept();
    ShowSelectFilter(CurrentSelectFilter(), "Edit Join", kSelectItem,
                     CSelectFilter::MakeKindArray({ITEM_DRAW, ITEM_ARC, ITEM_POLY, ITEM_MILL_PATH}), kJoinLayerMask,
                     IsRecordingOnly(), false);
    SetCurrentCommand(kCmdJoin);
    ShowSelectedCount(0);
    return BeginJoinPicks(0) != 0;
}

int JoinViewInput(const tagVIEWEVENT& event)
{
    tagJOINPICKS& s = JoinPicks();
    // Cancel works in two stages: with a first item picked it drops only that pick, and with none
    // it ends the command.
    if (IsCancelEvent(event)) {
        if (s.first) {
            EraseCrossHair();
            DrawPicked(*s.first, false);
            s = tagJOINPICKS();
            ShowSelectedCount(0);
            SetPrompt(JoinCaption(), "Select first item...");
        } else {
            EndActiveCommand();
        }
        return 0;
    }
    if (event.message != kMsgTypedPoint && event.message != kMsgLButtonDown)
        return ProgramDrawingInput(event);
    const TPt<int> p = AddEventPoint(event);
    CLayerTable* design = GetLayerTable();
    CDbItem* item = design ? PickFilteredItem(*design, p) : nullptr;
    if (!item)
        return 0;
    EraseCrossHair();
    // Recorded only once an item has been hit, so clicks on empty space do not reach the macro.
    RecordMacroPoint(kCmdJoin, true, p.x, p.y, -1);
    if (!s.first) {
        s.first = item;
        s.firstPick = p;
        DrawPicked(*item, true);
        ShowSelectedCount(1);
        SetPrompt(JoinCaption(), "Select second item...");
        return 0;
    }
    CDbItem* first = s.first;
    const TPt<int> firstPick = s.firstPick;
    // The record is cleared before the join, with copies kept in locals, so the session holds no
    // pointer to an item that JoinItems may change.
    s = tagJOINPICKS();
    DrawPicked(*item, true);
    if (JoinItems(*first, *item, firstPick, p)) {
        AutoRedraw();
    } else {
        DrawPicked(*first, false);
        // A failed join leaves both items in place, so their highlight is taken off one by one; a
        // successful one relies on the redraw.
        DrawPicked(*item, false);
    }
    ShowSelectedCount(0);
    SetPrompt(JoinCaption(), "Select first item...");
    return 0;
}

void RegisterJoinCommand()
{
    RegisterCommandOperation(kCmdJoin, [](int) {
        if (GetLayerTable() && IsDesignOpen())
            StartJoinCommand();
    });
}
