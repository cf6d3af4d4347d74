/*
 * Turns view events into a two-corner window pick, one event per call, with the state between
 * calls held in the caller's tagWINDOWPICK. A press or typed point stores the first corner and
 * starts the rubber box; a later press or button release gives the second, so click-click and
 * dragging both work. Cancel goes back one stage: it drops a stored corner, or ends the active
 * command when there is none.
 */
#include "shell/WindowPick.h"

#include "appsvc/AbortCheck.h"
#include "appsvc/PromptLine.h"
#include "commands/add/AddShapes.h"
#include "commands/edit/SelectFilter.h"
#include "platform/Clock.h"
#include "shell/AddCommandSteps.h"
#include "shell/ViewCommands.h"
#include "view/ViewInput.h"

void ShowWindowPickBox(tagWINDOWPICK& pick, bool on)
{
    // The boxShown flag pairs each begin with one end, so repeating a call changes nothing.
    if (on && !pick.boxShown)
        ViewCommandHost().BeginRubberBox(pick.first);
    else if (!on && pick.boxShown)
        ViewCommandHost().EndRubberBox();
    pick.boxShown = on;
}

// Leaves pick.first intact, since TakeWindowPick still reads it after the drop.
void DropWindowPick(tagWINDOWPICK& pick)
{
    ShowWindowPickBox(pick, false);
    pick.points = 0;
}

tagWINDOWPICKED TakeWindowPick(tagWINDOWPICK& pick, const tagVIEWEVENT& e, bool macro, bool refuseSameCorner)
{
    tagWINDOWPICKED out;
    if (IsCancelMessage(e.message, static_cast<unsigned long long>(e.key), 0)) {
        if (pick.points == 0) {
            EndActiveCommand();
            out.step = WindowPickStep::Ended;
            return out;
        }
        EraseCrossHair();
        DropWindowPick(pick);
        SetPromptText("enter first point...");
        out.step = WindowPickStep::Dropped;
        return out;
    }
    const bool press = e.message == kMsgTypedPoint || e.message == kMsgLButtonDown;
    const bool up = e.message == kMsgLButtonUp;
    if (!press && !up) {
        out.step = WindowPickStep::Passed;
        out.result = ProgramDrawingInput(e);
        return out;
    }
    const TPt<int> p = AddEventPoint(e);
    const std::uint64_t now = TickCount();
    if (pick.points == 0) {
        if (up)
            return out;
        pick.first = p;
        // For macros the delay limit is 0, which the unsigned difference cannot fall below, so
        // their points pass at full speed.
        pick.firstMs = now;
        pick.points = 1;
        SetPromptText("enter second point...");
        ShowWindowPickBox(pick, true);
        out.step = WindowPickStep::FirstCorner;
        return out;
    }
    // A second click within the click delay of the first is its double.
    if (now - pick.firstMs < (macro ? 0 : MinPointInterval()) || (refuseSameCorner && p == pick.first))
        return out;
    EraseCrossHair();
    DropWindowPick(pick);
    out.step = WindowPickStep::Complete;
    out.first = pick.first;
    out.second = p;
    out.window = NormalizedRectangle(pick.first, p);
    out.crossing = (CurrentSelectFilter().mode & kSelectWindowXing) != 0;
    return out;
}
