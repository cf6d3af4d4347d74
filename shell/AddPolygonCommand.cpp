/*
 * Runs the polygon dialog and then builds polygons either from entered points or from a picked
 * border. The BorderSource setting picks one of two view handlers when the command starts. Entered
 * points go through TakePoint, which records them, passes them to AddPolygonPoint and then sets
 * the line band from the resulting draw state. That draw state is shared with the polygon code,
 * while this command's own state tracks the band. EndAddPolygon clears both.
 */
#include "shell/AddPolygonCommand.h"

#include "appsvc/Env.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "commands/add/AddPolygon.h"
#include "commands/add/AddPolygonDialog.h"
#include "commands/edit/RubberBands.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "macro/MacroRecorder.h"
#include "model/Browse.h"
#include "model/DbItem.h"
#include "model/PolyItem.h"
#include "shell/AddCommandSteps.h"
#include "shell/CommandKeys.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"
#include "shell/ViewCommands.h"
#include "shell/WindowDialogs.h"
#include "view/ViewHost.h"

namespace {

constexpr int kAddPolygonMacroCommand = 41072;
constexpr int kAddPolygonPointKeyword = 10209;
constexpr int kVkEnd = 0x23;
constexpr const char* kPolygonTitle = "Add Polygon";

struct tagADDPOLYGONCMD {
    bool select = false;
    bool bandPushed = false;
    tagRUBBERBAND line;
};

tagADDPOLYGONCMD& PolygonCmd()
{
    static CSessionValue<tagADDPOLYGONCMD> state(SessionTier::Shell, "shell.addPolygon");
    return *state;
}

// Declared ahead because the button's callback shows the button again with its new caption, and
// the button in turn names the callback.
void ShowOutsetButton();

void ToggleOutset()
{
    AddPolygonOutset() = !AddPolygonOutset();
    ShowOutsetButton();
}

void ShowOutsetButton() { ShowStatusButton(AddPolygonOutset() ? "Disable Outset" : "Enable Outset", ToggleOutset); }

// Does nothing when no band is pushed, so callers may use it at any time and more than once.
void EndLineFeedback()
{
    tagADDPOLYGONCMD& s = PolygonCmd();
    if (s.bandPushed) {
        EraseAddFeedback();
        PopRubberBand();
        s.bandPushed = false;
    }
}

void StartLineFeedback(const TPt<int>& from)
{
    tagADDPOLYGONCMD& s = PolygonCmd();
    // The previous band is popped before s.line is overwritten, so at most one line band is on the
    // stack and it is erased from its old data.
    EndLineFeedback();
    s.line = tagRUBBERBAND();
    s.line.first = from;
    s.bandPushed = PushRubberBand(DrawRubberLine, &s.line);
}

void EndAddPolygon(std::intptr_t)
{
    // The band has to go before the state is reset below, since the reset clears bandPushed and
    // the pop would then be skipped.
    EndLineFeedback();
    CancelAddPolygonPoints();
    GetEnvironment().ShowPickBox(false);
    ShowStatusButton(nullptr, nullptr);
    RemoveCommandKeys();
    PolygonCmd() = tagADDPOLYGONCMD();
    CloseAddCommand();
}

void TakePoint(const TPt<int>& p)
{
    RecordMacroPoint(kAddPolygonPointKeyword, true, p.x, p.y, -1);
    const bool built = AddPolygonPoint(p);
    // The state is read after the point was added. An outline still in progress has a step above 0
    // and corners, and the line then runs from its last corner; otherwise the line is removed.
    const tagADDPOLYGONDRAW& d = AddPolygonDrawState();
    if (d.step > 0 && !d.corners.empty())
        StartLineFeedback(d.corners.back().Loc());
    else
        EndLineFeedback();
    if (built)
        AutoRedraw();
}

}  // namespace

bool StartAddPolygonPoints()
{
    // An NC destination is refused before any state is touched.
    if (RefuseNCDestination())
        return false;
    tagADDPOLYGONCMD& s = PolygonCmd();
    s = tagADDPOLYGONCMD();
    s.select = GetDesignEnv().ApPour.BorderSource == 1;
    AddPolygonDrawState() = tagADDPOLYGONDRAW();
    if (s.select) {
        BeginAddCommand(EndAddPolygon, AddPolygonBorderViewInput, kPolygonTitle, "select polygon border...",
                        kCmdAddPolygon);
        ShowOutsetButton();
        GetEnvironment().ShowPickBox(true);
    } else {
        BeginAddCommand(EndAddPolygon, AddPolygonPointsViewInput, kPolygonTitle, "enter first point...",
                        kCmdAddPolygon);
    }
    AddCommandKey("Close Polygon\tEnd", kMsgKeyUp, kVkEnd, 0);
    return true;
}

int AddPolygonPointsViewInput(const tagVIEWEVENT& event)
{
    const tagADDPOLYGONDRAW& d = AddPolygonDrawState();
    if (IsCancelEvent(event)) {
        EndLineFeedback();
        // Cancelling works in two stages: if there were points to drop, the command stays and asks
        // for a first point again; if there were none, it ends.
        if (CancelAddPolygonPoints())
            SetPrompt(kPolygonTitle, "enter first point...");
        else
            EndActiveCommand();
        return 0;
    }
    if (event.message == kMsgKeyUp && event.key == kVkEnd && !d.corners.empty()) {
        // The End key closes the outline by entering its first corner again: after (0,0), (100,0)
        // and (100,50) it enters (0,0). The corner is copied first, because adding the point may
        // change the corner list.
        const TPt<int> first = d.corners.front().Loc();
        TakePoint(first);
        return 0;
    }
    if (event.message == kMsgTypedPoint || event.message == kMsgLButtonDown) {
        TakePoint(AddEventPoint(event));
        return 0;
    }
    return ProgramDrawingInput(event);
}

int AddPolygonBorderViewInput(const tagVIEWEVENT& event)
{
    if (IsCancelEvent(event)) {
        EndActiveCommand();
        return 0;
    }
    if (event.message != kMsgLButtonDown && event.message != kMsgTypedPoint)
        return ProgramDrawingInput(event);
    const TPt<int> p = AddEventPoint(event);
    // The position is recorded before the pick, so the macro gets it even if no border is found
    // there.
    RecordMacroPoint(kAddPolygonPointKeyword, true, p.x, p.y, -1);
    CLayerTable* design = GetLayerTable();
    CDbItem* item = design ? PickFilteredItem(*design, p) : nullptr;
    // Type 0 stands for no hit, and border must then be false, because the tests after it use item
    // without a null check.
    const int type = item ? item->GetType() : 0;
    // Draws and arcs qualify as they are, a polygon only when it is stroked. The item must also
    // lie on the active layer.
    const bool border = type == ITEM_DRAW || type == ITEM_ARC || (type == ITEM_POLY && item->IsStroked());
    if (border && item->GetLayer() && item->GetLayer()->GetNumber() == GetDesignEnv().ActiveLayer &&
        AddPolygonFromBorder(*item))
        AutoRedraw();
    return 0;
}

bool AddPolygonCommand()
{
    CAddPolygonDlg dialog(GetDesignEnv().ApPour);
    IWindowDialogs* w = WindowDialogs();
    if (!w || !w->ShowAddPolygon(dialog, GetDesignEnv().ApPour))
        return false;
    RecordMacroCommand(kAddPolygonMacroCommand);
    // When only parameters are recorded, the settings are enough: the command reports success
    // without starting the interactive part.
    if (MacroRecorderState().parametersOnly)
        return true;
    return StartAddPolygonPoints();
}

void RegisterAddPolygonCommand() { RegisterAddStarter(kCmdAddPolygon, AddPolygonCommand); }
