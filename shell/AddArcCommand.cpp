/*
 * Adds single arcs to the active layer from three entered points, either start, end and a point on
 * the arc, or centre, start and end direction. StartAddArc resets the shared session state, pushes
 * the cursor flash and installs one of two view handlers. Both handlers treat cancel first, then
 * points, and leave other messages to OtherArcInput; each accepted point advances the step and
 * replaces the rubber band. The third point adds the arc and returns to step 0, so the command
 * runs until it is cancelled there or ended from outside, and EndAddArc takes the feedback down.
 */
#include "shell/AddArcCommand.h"

#include <cmath>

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
#include "platform/Clock.h"
#include "platform/UiPort.h"
#include "shell/AddChainCommand.h"
#include "shell/AddCommandSteps.h"
#include "shell/CommandKeys.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"
#include "shell/ViewCommands.h"
#include "view/ViewHost.h"
#include "view/ViewInput.h"
#include "view/ViewWindow.h"

namespace {

constexpr int kArcKey90 = '9';
// A three-point arc on the screen larger than this many pixels is drawn straight.
constexpr double kArcMaxPixels = 90000;

struct tagADDARC {
    int command = 0;
    // The number of points already taken, 0 to 2, so points[step - 1] is the previous point once
    // step is above 0.
    int step = 0;
    TPt<int> points[2];
    std::uint64_t lastMs = 0;
    TPt<int> last{0, 0};
    // The last mouse position in pixels. A key press needs it because the quarter arc bulges
    // towards the cursor.
    CPoint cursor{0, 0};
    int dcode = 0;
    // Set from the result of the push, so that a pop is made only for a push that succeeded.
    bool flashPushed = false;
    bool bandPushed = false;
    tagRUBBERBAND flash;
    tagRUBBERBAND band;
};

tagADDARC& Arc()
{
    static CSessionValue<tagADDARC> state(SessionTier::Shell, "shell.addArc");
    return *state;
}

const char* ArcTitle(const tagADDARC& s) { return s.command == kCmdAddArc3Pt ? "Add 3Pt Arc" : "Add Arc"; }
int ArcKeyword(const tagADDARC& s) { return s.command == kCmdAddArc3Pt ? kMacroKeywordAdd3PtArc : kMacroKeywordAddArc; }

void DropArcBand(tagADDARC& s)
{
    // The bands are erased while this one is still on the stack, then it is popped. The flag makes
    // a second call do nothing, which lets BackToFirstPoint follow an earlier drop.
    if (!s.bandPushed)
        return;
    DrawRubberBands(CurrentOverlayPort(), 0, 0, kRubberErase);
    PopRubberBand();
    s.bandPushed = false;
}

void PushArcBand(tagADDARC& s, RubberBandDrawer drawer, const TPt<int>& first, const TPt<int>& second)
{
    // The stack is given the address of s.band, so the old band has to be off it before the
    // structure is overwritten.
    DropArcBand(s);
    s.band = tagRUBBERBAND();
    s.band.first = first;
    s.band.second = second;
    s.bandPushed = PushRubberBand(drawer, &s.band);
    if (s.bandPushed)
        ReanchorRubberBand(drawer, &s.band, CurrentViewCoords());
}

void BackToFirstPoint(tagADDARC& s, const char* prompt)
{
    DropArcBand(s);
    s.step = 0;
    SetPrompt(ArcTitle(s), prompt);
}

// A point of the arc: the first on a press, a later one on a press or release that is not too
// soon and not where the last point was. Recorded and kept as the base of relative entry.
bool TakeArcPoint(tagADDARC& s, const tagVIEWEVENT& e, const TPt<int>& differentFrom, TPt<int>& out)
{
    const bool typed = e.message == kMsgTypedPoint;
    // A button release counts only after the first point. This lets the user press at one point,
    // drag and release at the next, while a release at step 0 takes nothing.
    if (!typed && e.message != kMsgLButtonDown && (s.step == 0 || e.message != kMsgLButtonUp))
        return false;
    out = AddEventPoint(e);
    // Rejects the release that belongs to the same click as the last press. The first point has no
    // predecessor and skips this test.
    if (s.step > 0 && !IsNextPointTaken(s.lastMs, TickCount(), differentFrom, out))
        return false;
    s.lastMs = TickCount();
    RecordMacroPoint(ArcKeyword(s), true, out.x, out.y, -1);
    SetLastEnteredPoint(out.x, out.y);
    return true;
}

double ArcMaxRadius()
{
    const tagVIEWCOORDS view = CurrentViewCoords();
    // The pixel limit turned into world units: at a scale of 0.5 pixels per unit, 90000 pixels
    // give 180000. A scale of zero or less gives 0 instead of a division by it.
    return view.scale > 0 ? kArcMaxPixels / view.scale : 0;
}

void ArcAdded()
{
    EndMacroRecordCommand();
    RunViewOperation(ViewOp::Redraw);
}

// What both handlers do with the other messages: the default handler, then the layer and D-code
// checks.
int OtherArcInput(const tagVIEWEVENT& event, ViewInputHandler self)
{
    tagADDARC& s = Arc();
    if (event.message == kMsgMouseMove)
        s.cursor = CPoint{event.x, event.y};
    const int result = ProgramDrawingInput(event);
    // The default handler may end this command or start another, which resets or replaces the
    // state. Nothing below may run unless this handler is still the current one.
    if (!IsCommandActive() || CurrentViewInputHandler() != self)
        return result;
    CLayer* layer = ActiveAddLayer();
    // The active layer can change while the command runs. These arcs are not for NC layers, so the
    // command ends there.
    if (!layer || layer->IsNCLayer()) {
        EndActiveCommand();
        return result;
    }
    // The flash shows the old D-code, so it is erased before its parameter changes. The next arc
    // then uses the new D-code too.
    if (GetDesignEnv().CurrentDcode != s.dcode) {
        DrawRubberBands(CurrentOverlayPort(), 0, 0, kRubberErase);
        s.dcode = GetDesignEnv().CurrentDcode;
        s.flash.parameter = s.dcode;
    }
    return result;
}

bool ArcCancel(const tagVIEWEVENT& event, const char* firstPrompt)
{
    if (!IsCancelEvent(event))
        return false;
    // Cancel works in two stages: with points entered it drops them and waits for a new first
    // point, and at step 0 it ends the command.
    tagADDARC& s = Arc();
    if (s.step > 0)
        BackToFirstPoint(s, firstPrompt);
    else
        EndActiveCommand();
    return true;
}

}  // namespace

bool StartAddArc(int command)
{
    CLayer* layer = ActiveAddLayer();
    if (!layer)
        return false;
    const tagDESIGNENV& env = GetDesignEnv();
    // Arcs on NC layers are mill paths.
    if (layer->IsNCLayer())
        return StartAddArcChain();
    if (!CheckDrawDcode(env.CurrentDcode))
        return false;
    tagADDARC& s = Arc();
    s = tagADDARC();
    s.command = command;
    s.dcode = env.CurrentDcode;
    s.flash.parameter = s.dcode;
    s.flash.shape = layer;
    // The flash goes on the stack first and stays for the whole run. The bands of the steps are
    // pushed above it, which is why they can be popped on their own.
    s.flashPushed = PushRubberBand(DrawRubberFlash, &s.flash);
    const bool threePoints = command == kCmdAddArc3Pt;
    BeginAddCommand(EndAddArc, threePoints ? AddArc3PtViewInput : AddArcCtrViewInput, ArcTitle(s),
                    threePoints ? "enter arc start point..." : "enter arc center point...", command);
    RemoveCommandKeys();
    if (threePoints)
        AddCommandKey("90 Degrees\t9", kMsgKeyDown, kArcKey90, 0);
    return true;
}

int AddArc3PtViewInput(const tagVIEWEVENT& event)
{
    tagADDARC& s = Arc();
    if (ArcCancel(event, "enter arc start point..."))
        return 0;
    // Key 9 counts only when start and end are known. The last mouse position stands in for the
    // third point, and the command returns to the first point whether or not an arc was added.
    if (s.step == 2 && event.message == kMsgKeyDown && event.key == kArcKey90) {
        CLayer* layer = ActiveAddLayer();
        const TPt<int> cursor = PixelToWorld(s.cursor.x, s.cursor.y, true);
        if (layer && Add90DegreeArc(*layer, s.points[0], s.points[1], cursor, s.dcode))
            ArcAdded();
        BackToFirstPoint(s, "enter arc start point...");
        return 0;
    }
    TPt<int> p;
    const TPt<int> previous = s.step == 0 ? TPt<int>() : s.points[s.step - 1];
    // All three point messages end here even when the point is refused, so a rejected release does
    // not reach the default handler.
    if (event.message == kMsgTypedPoint || event.message == kMsgLButtonDown || event.message == kMsgLButtonUp) {
        if (!TakeArcPoint(s, event, previous, p))
            return 0;
        if (s.step == 0) {
            s.points[0] = p;
            s.step = 1;
            SetPrompt(ArcTitle(s), "enter arc end point...");
            PushArcBand(s, DrawRubberLine, p, p);
        } else if (s.step == 1) {
            s.points[1] = p;
            s.step = 2;
            SetPrompt(ArcTitle(s), "enter third point on arc...(9 to enter 90 degree Arc)");
            PushArcBand(s, DrawRubberArc3, s.points[0], p);
        } else {
            // The band goes before the arc is added, so that it is not on the stack when ArcAdded
            // redraws the view.
            DropArcBand(s);
            CLayer* layer = ActiveAddLayer();
            if (layer && FinishArc3Pt(*layer, s.points[0], s.points[1], p, s.dcode, ArcMaxRadius()))
                ArcAdded();
            BackToFirstPoint(s, "enter arc start point...");
        }
        return 0;
    }
    return OtherArcInput(event, AddArc3PtViewInput);
}

int AddArcCtrViewInput(const tagVIEWEVENT& event)
{
    tagADDARC& s = Arc();
    if (ArcCancel(event, "enter center point..."))
        return 0;
    TPt<int> p;
    const TPt<int> previous = s.step == 0 ? TPt<int>() : s.points[s.step - 1];
    if (event.message == kMsgTypedPoint || event.message == kMsgLButtonDown || event.message == kMsgLButtonUp) {
        if (!TakeArcPoint(s, event, previous, p))
            return 0;
        if (s.step == 0) {
            s.points[0] = p;
            s.step = 1;
            SetPrompt(ArcTitle(s), "enter point on radius at start angle...");
            PushArcBand(s, DrawRubberCircle, p, p);
        } else if (s.step == 1) {
            s.points[1] = p;
            s.step = 2;
            SetPrompt(ArcTitle(s), "enter point at end angle...");
            PushArcBand(s, DrawRubberSweepArc, s.points[0], p);
            if (s.bandPushed) {
                // The sweep from the start's direction, counter-clockwise, on the start's radius.
                const double dx = static_cast<double>(p.x) - s.points[0].x,
                             dy = static_cast<double>(p.y) - s.points[0].y;
                // The angle in tenths of a degree. A start 300 right of and 400 above the centre
                // gives 531 tenths and a radius of 500.
                const int tenths = static_cast<int>(std::lround(std::atan2(dy, dx) * 1800.0 / 3.14159265358979));
                s.band.radius = static_cast<int>(std::hypot(dx, dy));
                // Brings the angle into 0 to 3599, since atan2 gives negative values below the
                // centre: a start straight down gives -900, which becomes 2700.
                s.band.startAngle = (tenths + 3600) % 3600;
                // PushArcBand anchored the band before its radius and start angle were known, so
                // it is anchored again with them.
                ReanchorRubberBand(DrawRubberSweepArc, &s.band, CurrentViewCoords());
            }
        } else {
            DropArcBand(s);
            CLayer* layer = ActiveAddLayer();
            // The third point gives only the direction of the end; the end itself is worked out
            // from the centre and the start.
            const TPt<int> end = CentreArcEnd(s.points[0], s.points[1], p);
            if (layer && AddArcToLayer(*layer, s.points[1], s.points[0], end, false, s.dcode, "Add Arc"))
                ArcAdded();
            BackToFirstPoint(s, "enter center point...");
        }
        return 0;
    }
    return OtherArcInput(event, AddArcCtrViewInput);
}

void EndAddArc(std::intptr_t)
{
    tagADDARC& s = Arc();
    EraseAddFeedback();
    // Popped in the reverse order of pushing, the step's band before the flash. The state is
    // cleared only afterwards because the flags live in it.
    if (s.bandPushed)
        PopRubberBand();
    if (s.flashPushed)
        PopRubberBand();
    s = tagADDARC();
    CloseAddCommand();
}

void RegisterAddArcCommands()
{
    RegisterAddStarter(kCmdAddArc3Pt, [] { return StartAddArc(kCmdAddArc3Pt); });
    RegisterAddStarter(kCmdAddArcCtr, [] { return StartAddArc(kCmdAddArcCtr); });
}
