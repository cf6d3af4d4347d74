/*
 * Connects the view code to the shell. ProgramDrawingInput stamps a window event with the time and
 * gives it to the current drawing handler; while a view command runs, that handler is
 * RunningCommandInput, put in place by BeginCommand and taken out again through RestoreInput. The
 * host object also answers the view's questions about keys, mouse buttons and whether a mouse
 * command may start. RegisterViewZoomOperations links view operations and command numbers to the
 * zoom, pan and saved-view functions.
 */
#include "app/shell/ViewCommands.h"

#include "app/shell/CommandState.h"

#include "app/Env.h"
#include "app/Options.h"
#include "app/shell/HotKeyActions.h"
#include "app/shell/ShellOperations.h"
#include "commands/edit/RubberBands.h"
#include "view/ViewInput.h"
#include "view/ZoomPan.h"

namespace {

// The View menu's Recall View 1-8 and Save View 1-8, ten apart.
constexpr int kCmdFirstRecall = 2780;
constexpr int kCmdFirstSaveView = 2880;

tagVIEWINPUT ToViewInput(const tagVIEWEVENT& e)
{
    tagVIEWINPUT in;
    in.message = e.message;
    in.key = e.key;
    in.modifiers = e.modifiers;
    in.x = e.x;
    in.y = e.y;
    // The window event carries no time, so it is read here, at the moment of the hand-over.
    in.timeMs = ViewClockMs();
    return in;
}

int RunningCommandInput(const tagVIEWEVENT& e) { return ViewCommandInput(ToViewInput(e)); }

void RunningCommandEnd(std::intptr_t) { ViewCommandEnded(); }

class CProgramViewCommands final : public IViewCommandHost {
public:
    int HandleKey(int message, int key, unsigned modifiers) override
    {
        return OnViewKey(true, message, key, modifiers);
    }
    bool CanRunMouseCommand() override
    {
        const tagDESIGNENV& d = GetDesignEnv();
        // A running macro blocks mouse commands except while it waits for input; an active command
        // or a missing design blocks them in every case.
        return !IsCommandActive() && (!d.MacroRunning || GetEnvironment().WaitingForInput) && d.DesignLoaded;
    }
    std::string MouseButtonCommand(int button) override
    {
        // Buttons are numbered 0 to 2; any other number yields "None" instead of an index outside
        // the option array.
        if (button < 0 || button > 2)
            return "None";
        return Options().mouseButtons[static_cast<size_t>(button)];
    }
    // The context menu and the XY read-out belong to the window, which does not answer here yet.
    void ShowContextMenu(CPoint) override {}
    void ShowCursorPosition(std::string_view) override {}
    void FollowRubberBands(CDrawPort& port, CPoint at) override { DrawRubberBands(&port, at.x, at.y, kRubberFollow); }
    void BeginRubberBox(CPoint) override {}
    void EndRubberBox() override {}
    void BeginCommand() override
    {
        SetActiveCommand(RunningCommandEnd, 0, nullptr, 0);
        SetDrawingWndProc(RunningCommandInput);
    }
    void EndCommand() override { EndActiveCommand(); }
    void RestoreInput() override { RestoreDrawingWndProc(); }
    void RecordMacro(std::string_view keyword, std::string_view arguments) override
    {
        RecordMacroLine(keyword, arguments);
    }
    void ViewChanged() override
    {
        // Zooming is passed on only when both link switches are set and an operation is registered
        // for it, so a program without a sender does nothing here.
        const tagCROSSPROBE& link = GetDesignEnv().CrossProbe;
        if (link.Enabled && link.SendOnZoom && HasViewOperation(ViewOp::CrossProbeSend))
            RunViewOperation(ViewOp::CrossProbeSend);
    }
};

}  // namespace

IViewCommandHost& ProgramViewCommands()
{
    static CProgramViewCommands commands;
    return commands;
}

int ProgramDrawingInput(const tagVIEWEVENT& event) { return DrawingWndProc(ToViewInput(event)); }

void RegisterViewZoomOperations()
{
    RegisterViewOperation(ViewOp::Window, StartViewWindowCommand);
    RegisterViewOperation(ViewOp::ZoomIn, ZoomInAtCursor);
    RegisterViewOperation(ViewOp::ZoomOut, ZoomOutAtCursor);
    RegisterViewOperation(ViewOp::Pan, PanAtCursor);
    RegisterViewOperation(ViewOp::All, DoViewAll);
    RegisterViewOperation(ViewOp::FilmBox, ViewFilmBoxNow);
    RegisterViewOperation(ViewOp::Redraw, [] { RedrawView(true); });
    RegisterViewOperation(ViewOp::Previous, ViewPrevious);
    RegisterViewOperation(ViewOp::ZoomClose, ZoomInClose);
    RegisterViewOperation(ViewOp::PageDown, [] { PageView(78); });
    RegisterViewOperation(ViewOp::PageLeft, [] { PageView(79); });
    RegisterViewOperation(ViewOp::PageRight, [] { PageView(80); });
    RegisterViewOperation(ViewOp::PageUp, [] { PageView(81); });
    // The menu's Zoom In, Zoom Out and Pan pick their points with the mouse.
    RegisterCommandOperation(3010, [](int) { StartZoomInCommand(); });
    RegisterCommandOperation(3020, [](int) { StartZoomOutCommand(); });
    RegisterCommandOperation(2760, [](int) { StartPanCommand(); });
    // The numbers run in tens: slot 0 gives 2780 and 2880, slot 7 gives 2850 and 2950. Each lambda
    // copies slot, because the loop variable is gone when the command runs.
    for (int slot = 0; slot < 8; ++slot) {
        RegisterCommandOperation(kCmdFirstRecall + 10 * slot, [slot](int) { RecallSavedView(slot); });
        RegisterCommandOperation(kCmdFirstSaveView + 10 * slot, [slot](int) { SaveView(slot); });
    }
}
