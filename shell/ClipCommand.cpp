/*
 * Collects one or two points in the drawing view, makes a boundary of them and clips the filtered
 * items against it. BeginClip installs ClipWndProc, which takes points, changes shape on Shift
 * keys and passes complete input to ClipRun, then waits for the next boundary until the command
 * ends. Shape, side and radius sit in ClipSettings, while the first point and the rubber band are
 * session state. A change of shape or of the number of points must renew both the band and the
 * prompt.
 */
#include "shell/ClipCommand.h"

#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "appsvc/Units.h"
#include "commands/add/AddShapes.h"
#include "commands/add/Clip.h"
#include "commands/add/PointEntry.h"
#include "commands/edit/EditRun.h"
#include "commands/edit/RubberBands.h"
#include "commands/edit/SelectFilter.h"
#include "commands/edit/Undo.h"
#include "core/Exceptions.h"
#include "core/Session.h"
#include "fab/PolyListItems.h"
#include "layers/LayerTable.h"
#include "macro/MacroRecorder.h"
#include "model/Browse.h"
#include "model/DbItem.h"
#include "model/Highlights.h"
#include "platform/Clock.h"
#include "platform/UiPort.h"
#include "shell/AddCommandSteps.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"
#include "shell/ViewCommands.h"
#include "view/Highlights.h"
#include "view/ViewHost.h"
#include "view/ViewInput.h"
#include "view/ViewWindow.h"

namespace {

constexpr int kCmdClipNumber = 1390;
constexpr int kKeyClip = 0xB064;
constexpr int kVkEscape = 0x1B;

// points is 0 or 1, and first and lastMs have meaning only while it is 1. The band is handed to
// the rubber-band code by address, so it lives here and not in a local variable.
struct tagCLIPCMD {
    int points = 0;
    TPt<int> first{0, 0};
    std::uint64_t lastMs = 0;
    tagRUBBERBAND band;
    bool bandPushed = false;
};

tagCLIPCMD& ClipState()
{
    static CSessionValue<tagCLIPCMD> state(SessionTier::Shell, "shell.clipCommand");
    return *state;
}

bool ClipMacro() { return GetDesignEnv().MacroRunning != 0; }

const char* ClipPromptText(int mode, int points)
{
    // Rows follow the mode numbers 0 to 3, as do the names in ClipRenewPrompt, so a new mode needs
    // both. Each row leaves out the key of its own mode. With mode 2 and one point taken, the text
    // is row 2, column 1: "enter next point..." without Shift+D.
    static const char* const texts[4][2] = {
        {"enter first point...(Shift+C)enter, (Shift+D)iameter, (Shift+S)ize",
         "enter next point...(Shift+C)enter, (Shift+D)iameter, (Shift+S)ize"},
        {"enter center point...(Shift+D)iameter, (Shift+S)ize, (Shift+R)ectangle",
         "enter next point...(Shift+D)iameter, (Shift+S)ize, (Shift+R)ectangle"},
        {"enter first point...(Shift+C)enter, (Shift+S)ize, (Shift+R)ectangle",
         "enter next point...(Shift+C)enter, (Shift+S)ize, (Shift+R)ectangle"},
        {"enter center point...(Shift+C)enter, (Shift+D)iameter, (Shift+R)ectangle",
         "enter center point...(Shift+C)enter, (Shift+D)iameter, (Shift+R)ectangle"},
    };
    return texts[mode][points > 0 ? 1 : 0];
}

void ClipRenewPrompt()
{
    const tagCLIPSETTINGS& s = ClipSettings();
    static const char* const shapes[] = {"Rect", "Center", "Dia", "Size"};
    char title[80];
    std::snprintf(title, sizeof title, "Clip %s (%s/%s)",
                  (CurrentSelectFilter().mode & kSelectGroup) ? "Group" : "Window", s.inside ? "Inside" : "Outside",
                  shapes[s.mode]);
    SetPrompt(title, ClipPromptText(s.mode, ClipState().points));
}

void ClipDropBand()
{
    tagCLIPCMD& c = ClipState();
    // Lets callers drop the band at any time; a second call does nothing.
    if (!c.bandPushed)
        return;
    // Erased while it is still pushed, because after the pop there is no band left to draw.
    DrawRubberBands(CurrentOverlayPort(), 0, 0, kRubberErase);
    PopRubberBand();
    c.bandPushed = false;
}

// The band of the mode and the points taken: none, or a box, a circle about the first point, a
// circle on the diameter, or a circle of the set size at the cursor.
void ClipRenewBand()
{
    // The old band must be gone before the state it points to is reset below.
    ClipDropBand();
    tagCLIPCMD& c = ClipState();
    const tagCLIPSETTINGS& s = ClipSettings();
    RubberBandDrawer drawer = nullptr;
    c.band = tagRUBBERBAND();
    c.band.first = c.first;
    // Only this shape shows a band before any point is taken, as its size is already known.
    if (s.mode == kClipSize) {
        drawer = DrawRubberFixedCircle;
        // Here first carries the radius in x, not a place in the design.
        c.band.first = TPt<int>(s.radius, 0);
    } else if (c.points > 0) {
        drawer = s.mode == kClipRect ? DrawRubberBox : s.mode == kClipCenter ? DrawRubberCircle : DrawRubberDiameterCircle;
    }
    if (!drawer)
        return;
    // If the push fails the flag stays false, and ClipDropBand then pops nothing.
    c.bandPushed = PushRubberBand(drawer, &c.band);
    if (c.bandPushed)
        ReanchorRubberBand(drawer, &c.band, CurrentViewCoords());
}

// The button names the state a click leads to, so it reads "Enable Outside" while Inside is on.
void ClipButtonText() { SetStatusButtonText(ClipSettings().inside ? "Enable Outside" : "Enable Inside"); }

void ClipToggleInside()
{
    ClipSettings().inside = !ClipSettings().inside;
    ClipButtonText();
    ClipRenewPrompt();
}

void ClipHighlight(std::vector<CDbItem*>& items, bool on)
{
    for (CDbItem* item : items)
        HighlightItem(item, on ? QueryHighlightColor() : kHighlightItemColours, 1, kHighlightCopyRop);
}

// One clip of the boundary the points give.
void ClipRun(const TPt<int>& first, const TPt<int>& second)
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return;
    const tagCLIPSETTINGS& s = ClipSettings();
    // In Size mode both points are the same and the radius gives the extent; the call passes all
    // values and leaves the choice to the mode.
    const TRct<int> boundary = ClipBoundary(s.mode, first, second, s.radius);
    const bool rect = s.mode == kClipRect;
    const CSelectFilter filter = CurrentSelectFilter();
    SetBusy(true, false);
    std::vector<CDbItem*> items = ClipCandidates(*design, filter, boundary, rect, s.inside);
    SetBusy(false, false);
    if (items.empty())
        return;
    // With undo off the clip could not be taken back, so the items are marked and the user is
    // asked first. A macro marks them but goes on without the question.
    if (!GetDesignEnv().Undo) {
        ClipHighlight(items, true);
        if (!ClipMacro() && ShowMessage(MsgYesNo | MsgIconQuestion, "Confirm", "Clip items?") != IdYes) {
            ClipHighlight(items, false);
            return;
        }
    }
    SetPromptText("working...");
    SetBusy(true, false);
    // The frame closes on every way out; a failure is reported as the long operations report it.
    try {
        // Inside the try, so the undo frame is closed before a handler shows its message.
        CUndoFrameScope frame("Clip Window");
        ClipItems(*design, boundary, rect, s.inside, ClipFilterCrossing(filter.mode), items);
    } catch (const CMallocException&) {
        AddLogLine("Memory allocation failure.", LOG_ERROR);
        ShowMessage(MsgOk | MsgIconError, "Error", "Memory allocation failure.");
    } catch (const std::bad_alloc&) {
        AddLogLine("Memory allocation failure.", LOG_ERROR);
        ShowMessage(MsgOk | MsgIconError, "Error", "Memory allocation failure.");
    } catch (const CZandroException& e) {
        ReportZandroException(e);
    } catch (const CCommandAbortException& e) {
        AddLogLine(e.GetReason(), e.GetLogType());
        // Only a user's abort during a macro goes without a message; it is still logged.
        if (!e.IsUserAbort() || !ClipMacro())
            ShowMessage(MsgOk | MsgIconWarning, e.GetTitle(), e.GetReason());
    }
    SetBusy(false, false);
    GetDesignEnv().Modified = 1;
    AutoRedraw();
}

void EndClip(std::intptr_t argument)
{
    EraseCrossHair();
    ClipDropBand();
    ClipState().points = 0;
    RestoreDrawingWndProc();
    DisablePointEntry();
    ShowStatusButton(nullptr, nullptr);
    // A finished step keeps the prompt and command number; any other end clears them.
    if (argument != kEndStepFinished) {
        SetPrompt(nullptr, nullptr);
        SetCurrentCommand(-1);
    }
}

// The number of points is left alone, so a first point taken for a rectangle becomes the centre
// when Shift+C follows.
void ClipSwitchMode(int mode)
{
    tagCLIPSETTINGS& s = ClipSettings();
    if (s.mode == mode)
        return;
    s.mode = mode;
    ClipRenewBand();
    ClipRenewPrompt();
}

void ClipAskSize()
{
    tagCLIPSETTINGS& s = ClipSettings();
    const bool metric = GetDesignEnv().ViewMetric != 0;
    // Settings hold the radius, but the user reads and types a diameter, hence the doubling here
    // and the halving below.
    const std::string current = FormatLength(s.radius * 2, kDesignDecimals, metric);
    const std::optional<std::string> text = PromptForString("Clip", "Enter diameter of clip circle", current, 40);
    if (!text)
        return;
    double value = 0;
    // Written as a negated test so that a NaN is refused too. Bad input leaves the shape and size
    // as they were.
    if (!ParseNumber(*text, value) || !(value > 0))
        return;
    int diameter = 0;
    if (!ToDbUnitsChecked(value, metric, GetDesignEnv().Units, diameter) || diameter <= 0)
        return;
    // Integer halving drops an odd unit: a diameter of 2541 units gives a radius of 1270, and the
    // next question shows 2540.
    s.radius = diameter / 2;
    if (s.mode != kClipSize) {
        s.mode = kClipSize;
        // This shape needs one point only, so a first point taken for another shape is dropped.
        ClipState().points = 0;
    }
    ClipRenewBand();
    ClipRenewPrompt();
}

int ClipWndProc(const tagVIEWEVENT& e)
{
    tagCLIPCMD& c = ClipState();
    tagCLIPSETTINGS& s = ClipSettings();
    const bool shift = (e.modifiers & kModShift) != 0, ctrl = (e.modifiers & kModCtrl) != 0;
    const bool escape = e.message == kMsgKeyDown && e.key == kVkEscape;
    // Works in two stages: the first cancel takes back the entered point, and one with no point
    // entered ends the command.
    if (escape || IsCancelEvent(e)) {
        if (c.points > 0) {
            EraseCrossHair();
            c.points = 0;
            ClipRenewBand();
            ClipRenewPrompt();
        } else {
            EndActiveCommand();
        }
        return 0;
    }
    // With Ctrl held as well, or with another letter, the key is left to the drawing view.
    if (e.message == kMsgKeyDown && shift && !ctrl) {
        switch (e.key) {
        case 'C':
        case 'c':
            ClipSwitchMode(kClipCenter);
            return 0;
        case 'D':
        case 'd':
            ClipSwitchMode(kClipDiameter);
            return 0;
        case 'R':
        case 'r':
            ClipSwitchMode(kClipRect);
            return 0;
        case 'S':
        case 's':
            ClipAskSize();
            return 0;
        default:
            break;
        }
    }
    // A point typed in counts the same as a mouse press.
    const bool press = e.message == kMsgLButtonDown || e.message == kMsgTypedPoint;
    const bool up = e.message == kMsgLButtonUp;
    if (!press && !up)
        return ProgramDrawingInput(e);
    const TPt<int> p = AddEventPoint(e);
    if (s.mode == kClipSize) {
        // The release that follows a press must not clip a second time.
        if (!press)
            return 0;
        RecordMacroPoint(kKeyClip, false, p.x, p.y, -1);
        EndMacroRecordCommand();
        // The band and cross hair leave the screen before the clip asks or redraws, and the band
        // returns afterwards.
        ClipDropBand();
        EraseCrossHair();
        ClipRun(p, p);
        ClipRenewBand();
        ClipRenewPrompt();
        return 0;
    }
    const std::uint64_t now = TickCount();
    if (c.points == 0) {
        if (!press)
            return 0;
        c.first = p;
        c.lastMs = now;
        c.points = 1;
        SetLastEnteredPoint(p.x, p.y);
        ClipRenewPrompt();
        ClipRenewBand();
        return 0;
    }
    // The second point may come from a second press or from the release after a drag. Times and
    // places of both points go into the test, which tells a drag's end from the release of the
    // first click.
    if (!IsNextPointTaken(c.lastMs, now, c.first, p))
        return 0;
    RecordMacroPoint(kKeyClip, false, c.first.x, c.first.y, -1);
    RecordMacroPoint(kKeyClip, true, p.x, p.y, -1);
    EndMacroRecordCommand();
    EraseCrossHair();
    // Set to 0 before the band is renewed, so the two-point band disappears before the clip; first
    // itself stays intact for ClipRun.
    c.points = 0;
    ClipRenewBand();
    ClipRun(c.first, p);
    ClipRenewPrompt();
    return 0;
}

}  // namespace

int BeginClip(std::intptr_t)
{
    SetCurrentCommand(kCmdClipNumber);
    tagCLIPCMD& c = ClipState();
    c.points = 0;
    if ((CurrentSelectFilter().mode & kSelectGroup) && GetEnvironment().SelectGroupCount == 0 && !ClipMacro()) {
        ShowMessage(MsgOk | MsgIconWarning, "Note", "No select group!");
        SetCurrentCommand(-1);
        return 0;
    }
    ClipRenewPrompt();
    if (!ClipMacro())
        ShowStatusButton(ClipSettings().inside ? "Enable Outside" : "Enable Inside", ClipToggleInside);
    SetActiveCommand(EndClip, 0, BeginClip, 0);
    SetDrawingWndProc(ClipWndProc);
    EnablePointEntry();
    ClipRenewBand();
    return 1;
}

void RegisterClipCommand() { RegisterCommandOperation(kCmdClipNumber, [](int) { BeginClip(0); }); }
