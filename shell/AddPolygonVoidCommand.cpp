/*
 * Cuts voids into a picked polygon, driven by clicks, typed points and shape keys. The void state
 * in AddVoidState holds the picked polygon, the step and the points, while the feedback state here
 * holds the bands drawn from it. AddVoidViewInput changes the void state and then calls
 * RefreshVoidFeedback, which rebuilds the bands and the prompt. StartAddVoid saves the ortho snap
 * and EndAddVoid puts it back. An end after a finished step keeps the prompt, button and command
 * number for the next cycle.
 */
#include "shell/AddPolygonVoidCommand.h"

#include <string>
#include <vector>

#include "appsvc/Env.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "commands/add/AddPolygonVoid.h"
#include "commands/add/PointEntry.h"
#include "commands/edit/RubberBands.h"
#include "commands/edit/SelectFilter.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/Browse.h"
#include "model/DbItem.h"
#include "platform/Clock.h"
#include "shell/AddCommandSteps.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"
#include "shell/ViewCommands.h"
#include "view/ViewHost.h"

namespace {

constexpr unsigned kVoidLayerMask = 0x2FFFFC8;
constexpr int kVoidKeyEnd = 0x23;
constexpr int kVoidKeyEscape = 27;
constexpr const char* kVoidTitle = "Add Polygon Void";

// The command's feedback: the shape's rubber band and the drawn void so far.
struct tagVOIDFEEDBACK {
    bool buttonOffered = false;
    // The number of bands pushed successfully, so that exactly these are popped.
    int bands = 0;
    tagRUBBERBAND shape;
    tagRUBBERBAND outline;
    // The outline band points into this vector, so it has to stay alive and in place while the
    // band is pushed.
    std::vector<CPolyCrn> corners;
};

tagVOIDFEEDBACK& VoidFeedback()
{
    static CSessionValue<tagVOIDFEEDBACK> state(SessionTier::Shell, "shell.addVoidFeedback");
    return *state;
}

void ShowVoidPrompt() { SetPrompt(kVoidTitle, AddVoidPrompt().c_str()); }

void DropVoidFeedback()
{
    tagVOIDFEEDBACK& f = VoidFeedback();
    // One erase covers all the bands and must come before the first pop, while they are still on
    // the stack.
    if (f.bands > 0)
        EraseAddFeedback();
    for (; f.bands > 0; --f.bands)
        PopRubberBand();
}

void PushVoidBand(RubberBandDrawer drawer, tagRUBBERBAND& band)
{
    if (PushRubberBand(drawer, &band))
        ++VoidFeedback().bands;
}

// Rebuilt after every event: a circle or box from the anchor, the line or arc of the drawn void's
// next edge, and the drawn void itself.
void RefreshVoidFeedback()
{
    // The old bands go first, because they are erased from the same shape, outline and corners
    // that are overwritten below.
    DropVoidFeedback();
    tagVOIDFEEDBACK& f = VoidFeedback();
    const tagADDVOID& s = AddVoidState();
    f.shape = tagRUBBERBAND();
    f.outline = tagRUBBERBAND();
    f.shape.first = s.anchor;
    f.shape.second = s.second;
    const int shape = AddVoidShape();
    if (s.selected && s.step > 0) {
        if (shape == kVoidCircle)
            PushVoidBand(DrawRubberCircle, f.shape);
        else if (shape == kVoidRectangle)
            PushVoidBand(DrawRubberBox, f.shape);
        else if (shape == kVoidDrawn)
            PushVoidBand(s.step == 2 ? DrawRubberArc3 : DrawRubberLine, f.shape);
    }
    // One corner gives no edge to show, so the outline band starts at two.
    if (shape == kVoidDrawn && s.drawn.GetCount() >= 2) {
        f.corners = s.drawn.GetCrns();
        f.outline.corners = &f.corners;
        PushVoidBand(DrawRubberPolyline, f.outline);
    }
    ShowVoidPrompt();
}

void ShowPromptsButton();

void TogglePrompts()
{
    AddVoidPromptsDisabled() = !AddVoidPromptsDisabled();
    ShowPromptsButton();
}

void ShowPromptsButton()
{
    ShowStatusButton(AddVoidPromptsDisabled() ? "Enable Prompts" : "Disable Prompts", TogglePrompts);
}

void EndAddVoid(std::intptr_t argument)
{
    DropVoidFeedback();
    tagADDVOID& s = AddVoidState();
    // The snap is restored before BeginAddVoidState prepares the state anew, and the flag is
    // cleared so that the next start saves the snap again.
    if (s.snapSaved)
        GetDesignEnv().Ortho.OrthoSnap = s.savedSnap;
    s.snapSaved = false;
    BeginAddVoidState();
    RestoreDrawingWndProc();
    DisablePointEntry();
    GetEnvironment().ShowPickBox(false);
    // Full clean-up happens only when the command really ends. After a finished step buttonOffered
    // has to survive.
    if (argument != kEndStepFinished) {
        if (VoidFeedback().buttonOffered)
            ShowStatusButton(nullptr, nullptr);
        VoidFeedback() = tagVOIDFEEDBACK();
        SetPrompt(nullptr, nullptr);
        SetCurrentCommand(-1);
    }
}

int BeginAddVoid(std::intptr_t restart)
{
    BeginAddVoidState();
    // StartAddVoid is registered with the argument 1, so a restarted cycle arrives with restart
    // set and does not show the button again.
    SetActiveCommand(EndAddVoid, 0, StartAddVoid, 1);
    SetDrawingWndProc(AddVoidViewInput);
    EnablePointEntry();
    GetEnvironment().ShowPickBox(false);
    if (!restart && VoidFeedback().buttonOffered)
        ShowPromptsButton();
    RefreshVoidFeedback();
    return 1;
}

bool IsVoidModeKey(int key)
{
    const int k = key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key;
    return k == '9' || k == 'A' || k == 'C' || k == 'D' || k == 'F' || k == 'R' || k == 'T';
}

}  // namespace

int StartAddVoid(std::intptr_t restart)
{
    ShowSelectedCount(0);
    const tagDESIGNENV& env = GetDesignEnv();
    tagVOIDFEEDBACK& f = VoidFeedback();
    // The button is offered only outside a macro and with undo on. A macro switches the prompts
    // off, undo being off switches them on, and otherwise the user's last choice stands.
    f.buttonOffered = !env.MacroRunning && env.Undo != 0;
    if (env.MacroRunning)
        AddVoidPromptsDisabled() = true;
    else if (env.Undo == 0)
        AddVoidPromptsDisabled() = false;
    tagADDVOID& s = AddVoidState();
    // The flag keeps a repeated start from overwriting the saved snap before EndAddVoid has
    // restored it.
    if (!s.snapSaved) {
        s.savedSnap = env.Ortho.OrthoSnap;
        s.snapSaved = true;
    }
    return BeginAddVoid(restart);
}

bool StartAddVoidCommand()
{
    ShowSelectFilter(CurrentSelectFilter(), "Edit Polygon Add Void", kSelectItem,
                     CSelectFilter::MakeKindArray({ITEM_POLY}), kVoidLayerMask, false, false);
    // The number is set here and not in BeginAddVoid, because it stays in force between cycles and
    // a restart need not set it again.
    SetCurrentCommand(kCmdAddPolygonVoid);
    return StartAddVoid(0) != 0;
}

int AddVoidViewInput(const tagVIEWEVENT& event)
{
    tagADDVOID& s = AddVoidState();
    if (IsCancelEvent(event)) {
        // A cancel first takes back one step of the void; the command ends only when there is
        // nothing left to step back.
        if (!StepBackVoid()) {
            EndActiveCommand();
            return 0;
        }
        RefreshVoidFeedback();
        return 0;
    }
    const bool ctrl = (event.modifiers & kModCtrl) != 0;
    if (event.message == kMsgKeyDown || event.message == kMsgKeyUp || event.message == kMsgChar) {
        // Escape messages that did not count as a cancel above are swallowed here and do not reach
        // the general input.
        if (event.key == kVoidKeyEscape)
            return 0;
        // Character messages are left out because 0x23 is also the code of the # character. The
        // void is closed on key down; the release only refreshes the feedback.
        if (event.key == kVoidKeyEnd && event.message != kMsgChar) {
            if (event.message == kMsgKeyDown && CloseDrawnVoidByKey(TickCount()))
                AutoRedraw();
            RefreshVoidFeedback();
            return 0;
        }
        if (IsVoidModeKey(event.key) && !ctrl) {
            // The key acts once, when it goes down; its other messages are swallowed.
            if (event.message == kMsgKeyDown) {
                s.shiftHeld = (event.modifiers & kModShift) != 0;
                const int before = s.selected ? 1 : 0;
                AddVoidKey(event.key, s.anchor);
                // A key that makes the selection disappear calls for a redraw; one pressed with
                // nothing selected does not.
                if (before && !s.selected)
                    AutoRedraw();
                RefreshVoidFeedback();
            }
            return 0;
        }
        return ProgramDrawingInput(event);
    }
    if (event.message != kMsgLButtonDown && event.message != kMsgTypedPoint)
        return ProgramDrawingInput(event);
    const TPt<int> p = AddEventPoint(event);
    s.shiftHeld = (event.modifiers & kModShift) != 0;
    if (s.step == 0) {
        CLayerTable* design = GetLayerTable();
        CDbItem* found = design ? PickFilteredItem(*design, p) : nullptr;
        // There is no return after a successful pick, so if it set s.selected, the same point goes
        // on to AddVoidPoint below.
        if (TakeVoidPick(found))
            ShowSelectedCount(1);
        else
            CountFailedVoidPick();
    }
    if (s.selected) {
        CDbItem* before = s.selected;
        AddVoidPoint(p, TickCount());
        // The old pointer is only compared and never followed, so it does not matter whether the
        // item still exists after the point was added.
        if (s.selected != before)
            AutoRedraw();
    }
    RefreshVoidFeedback();
    return 0;
}

void RegisterAddPolygonVoidCommand()
{
    RegisterCommandOperation(kCmdAddPolygonVoid, [](int) {
        if (GetLayerTable() && IsDesignOpen())
            StartAddVoidCommand();
    });
}
