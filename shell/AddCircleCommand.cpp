/*
 * Runs an interactive command that adds circles from two points, a centre and a point on the
 * radius, by mouse or typed entry. A starter checks the active layer and its D-code or tool, fills
 * the one session-held state and installs the view handler, which steps between the two points and
 * hands the finished pair to AddCircleItems. The command then waits for the next centre, so it
 * goes on until it is cancelled or the layer type stops matching. Cursor and circle feedback sit
 * on a rubber band stack, and the flags in the state record what has to be popped.
 */
#include "shell/AddCircleCommand.h"

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "commands/add/AddShapes.h"
#include "commands/add/PointEntry.h"
#include "commands/edit/RubberBands.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "macro/MacroRecorder.h"
#include "nc/NcDialogs.h"
#include "platform/Clock.h"
#include "platform/UiPort.h"
#include "shell/AddCommandSteps.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"
#include "shell/ViewCommands.h"
#include "shell/WindowDialogs.h"
#include "view/ItemDraw.h"
#include "view/ViewHost.h"
#include "view/ViewInput.h"
#include "view/ViewWindow.h"

namespace {

constexpr const char* kCircleTitle = "Add Circle";
constexpr const char* kCircleCentre = "enter center point...";
constexpr const char* kCircleRadius = "enter point on radius...";

struct tagADDCIRCLE {
    // 0 waits for the centre, 1 for the point on the radius.
    int step = 0;
    TPt<int> centre{0, 0};
    std::uint64_t centreMs = 0;
    // Taken from the layer at the start; the command ends if the active layer's type later
    // differs.
    bool nc = false;
    // True when the circle kind is already chosen, so the NC dialog opens only with Shift held.
    bool fixed = false;
    int dcode = 0;
    int tool = 0;
    bool cursorPushed = false;
    bool circlePushed = false;
    tagRUBBERBAND cursor;
    tagRUBBERBAND circle;
};

tagADDCIRCLE& Circle()
{
    static CSessionValue<tagADDCIRCLE> state(SessionTier::Shell, "shell.addCircle");
    return *state;
}

void SetCircleCursor(tagADDCIRCLE& s, CLayer& layer) { SetCursorFeedback(s.cursor, layer, s.nc, s.dcode, s.tool); }

// Safe to repeat: the flag makes a second call do nothing. The band is erased while it is still on
// the stack, because once popped it could no longer be redrawn to remove it.
void DropCircleBand(tagADDCIRCLE& s)
{
    if (!s.circlePushed)
        return;
    DrawRubberBands(CurrentOverlayPort(), 0, 0, kRubberErase);
    PopRubberBand();
    s.circlePushed = false;
}

// The kind of an NC circle: asked with the NC Circle dialog when wanted; nothing on Cancel.
bool ChooseNcCircleKind(tagADDCIRCLE& s, bool shiftHeld, tagNCCIRCLEKIND& kind)
{
    // Outside a macro, Shift forces the dialog even for a fixed kind. Without Shift it opens only
    // if the kind is not fixed and shiftOnly is off; with shiftOnly on, a plain click takes the
    // kept settings unasked.
    if (GetDesignEnv().MacroRunning) {
        // A macro always drills, and the choice stands for the rest of the command.
        NCCircleSettings().drilled = true;
        s.fixed = true;
    } else if (shiftHeld || (!s.fixed && !NCCircleSettings().shiftOnly)) {
        CNCCircleDlg dialog;
        dialog.Open();
        IWindowDialogs* dialogs = WindowDialogs();
        if (!dialogs || !dialogs->ShowNCCircle(dialog))
            return false;
        dialog.OnOK();
    }
    const tagNCCIRCLESETTINGS& kept = NCCircleSettings();
    kind.drilled = kept.drilled;
    kind.clockwise = kept.clockwise;
    kind.inside = kept.inside;
    return true;
}

// Macro recording is closed and the step returns to 0 even when the dialog is cancelled, so the
// next click is a new centre. On a layer that is not NC the dialog is skipped and kind goes on as
// constructed.
void FinishCircle(const TPt<int>& point, bool shiftHeld)
{
    tagADDCIRCLE& s = Circle();
    DropCircleBand(s);
    RecordMacroPoint(kMacroKeywordAddCircle, true, point.x, point.y, -1);
    SetLastEnteredPoint(point.x, point.y);
    CLayer* layer = ActiveAddLayer();
    tagNCCIRCLEKIND kind;
    if (layer && (!s.nc || ChooseNcCircleKind(s, shiftHeld, kind)))
        if (AddCircleItems(*layer, s.centre, point, s.dcode, s.tool, kind))
            RunViewOperation(ViewOp::Redraw);
    EndMacroRecordCommand();
    s.step = 0;
    SetPrompt(kCircleTitle, kCircleCentre);
}

bool BeginCircle(bool fixedOptions)
{
    CLayer* layer = ActiveAddLayer();
    if (!layer)
        return false;
    const tagDESIGNENV& env = GetDesignEnv();
    const bool nc = layer->IsNCLayer();
    if (nc) {
        if (!fixedOptions && !env.MacroRunning)
            ShowMessage(MsgOk | MsgIconInformation, "Note",
                        "Active layer is \"NC\" type.\nSwitching to Add Mill Path command.");
        if (IsActiveToolZero())
            return false;
    } else if (!CheckDrawDcode(env.CurrentDcode)) {
        return false;
    }
    // Reset only after the checks have passed, so a refused start leaves the state as it was.
    tagADDCIRCLE& s = Circle();
    s = tagADDCIRCLE();
    s.nc = nc;
    s.fixed = fixedOptions;
    s.dcode = env.CurrentDcode;
    s.tool = env.CurrentTool;
    SetCircleCursor(s, *layer);
    s.cursorPushed = PushRubberBand(nc ? DrawRubberFixedCircle : DrawRubberFlash, &s.cursor);
    BeginAddCommand(EndAddCircle, AddCircleViewInput, kCircleTitle, kCircleCentre, kCmdAddCircle);
    return true;
}

// The choice is written to the shared settings before the start is attempted, so it stays there
// even if the start fails. For a drilled circle the kept direction and side are left alone.
bool StartFixedNcCircle(bool drilled, bool clockwise, bool inside)
{
    tagNCCIRCLESETTINGS& kept = NCCircleSettings();
    kept.drilled = drilled;
    if (!drilled) {
        kept.clockwise = clockwise;
        kept.inside = inside;
    }
    return BeginCircle(true);
}

}  // namespace

bool StartAddCircle() { return BeginCircle(false); }
bool StartAddDrillCircle() { return StartFixedNcCircle(true, false, false); }
bool StartAddMillCircleCCWInside() { return StartFixedNcCircle(false, false, true); }
bool StartAddMillCircleCCWOutside() { return StartFixedNcCircle(false, false, false); }
bool StartAddMillCircleCWInside() { return StartFixedNcCircle(false, true, true); }
bool StartAddMillCircleCWOutside() { return StartFixedNcCircle(false, true, false); }

bool NCCircleOptionsFixed()
{
    // The handler is compared too, since another command may be the active one.
    return IsCommandActive() && CurrentViewInputHandler() == AddCircleViewInput && Circle().fixed;
}

int AddCircleViewInput(const tagVIEWEVENT& event)
{
    tagADDCIRCLE& s = Circle();
    if (IsCancelEvent(event)) {
        // With a centre set, cancel drops only that centre; at step 0 it ends the command.
        if (s.step > 0) {
            DropCircleBand(s);
            s.step = 0;
            SetPrompt(kCircleTitle, kCircleCentre);
        } else {
            EndActiveCommand();
        }
        return 0;
    }
    const bool typed = event.message == kMsgTypedPoint;
    if (s.step == 0 && (typed || event.message == kMsgLButtonDown)) {
        // Checked again for each centre, because s.dcode follows the current D-code while the
        // command runs.
        if (!s.nc && !CheckDrawDcode(s.dcode))
            return 0;
        s.centre = AddEventPoint(event);
        s.centreMs = TickCount();
        RecordMacroPoint(kMacroKeywordAddCircle, true, s.centre.x, s.centre.y, -1);
        SetLastEnteredPoint(s.centre.x, s.centre.y);
        s.step = 1;
        SetPrompt(kCircleTitle, kCircleRadius);
        s.circle = tagRUBBERBAND();
        s.circle.first = s.centre;
        s.circlePushed = PushRubberBand(DrawRubberCircle, &s.circle);
        if (s.circlePushed)
            ReanchorRubberBand(DrawRubberCircle, &s.circle, CurrentViewCoords());
        return 0;
    }
    // Button-up counts as well, so the radius can be dragged out in one press. IsNextPointTaken
    // weighs the time since the centre and both positions; if it refuses, the step stays 1.
    if (s.step == 1 && (typed || event.message == kMsgLButtonDown || event.message == kMsgLButtonUp)) {
        const TPt<int> p = AddEventPoint(event);
        if (IsNextPointTaken(s.centreMs, TickCount(), s.centre, p))
            FinishCircle(p, (event.modifiers & kModShift) != 0);
        return 0;
    }
    const int result = ProgramDrawingInput(event);
    // The event just passed on may have ended or replaced this command, so the state must not be
    // used past this point.
    if (!IsCommandActive() || CurrentViewInputHandler() != AddCircleViewInput)
        return result;
    CLayer* layer = ActiveAddLayer();
    const tagDESIGNENV& env = GetDesignEnv();
    if (!layer || layer->IsNCLayer() != s.nc) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning", "Active layer is of wrong type.");
        EndActiveCommand();
        return result;
    }
    if (env.CurrentDcode != s.dcode || env.CurrentTool != s.tool) {
        // The cursor's record is made anew: what it shows goes first.
        DrawRubberBands(CurrentOverlayPort(), 0, 0, kRubberErase);
        s.dcode = env.CurrentDcode;
        s.tool = env.CurrentTool;
        // The pushed cursor record is refilled in place, so no second push is needed.
        SetCircleCursor(s, *layer);
    }
    return result;
}

void EndAddCircle(std::intptr_t)
{
    tagADDCIRCLE& s = Circle();
    EraseAddFeedback();
    // Pops take no argument, so the flags must match the stack: the circle was pushed after the
    // cursor and comes off first.
    if (s.circlePushed)
        PopRubberBand();
    if (s.cursorPushed)
        PopRubberBand();
    s = tagADDCIRCLE();
    CloseAddCommand();
}

void RegisterAddCircleCommands()
{
    const struct {
        int number;
        bool (*start)();
    } starters[] = {
        {kCmdAddCircle, StartAddCircle},
        {kCmdAddDrillCircle, StartAddDrillCircle},
        {kCmdAddMillCircleCCWInside, StartAddMillCircleCCWInside},
        {kCmdAddMillCircleCCWOutside, StartAddMillCircleCCWOutside},
        {kCmdAddMillCircleCWInside, StartAddMillCircleCWInside},
        {kCmdAddMillCircleCWOutside, StartAddMillCircleCWOutside},
    };
    for (const auto& s : starters)
        RegisterAddStarter(s.number, s.start);
}
