#include "shell/ViewCommands.h"

#include "shell/CommandState.h"

#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "appsvc/PromptLine.h"
#include "commands/edit/RubberBands.h"
#include "core/Session.h"
#include "shell/HotKeyActions.h"
#include "shell/ShellOperations.h"
#include "shell/ViewContextMenu.h"
#include "view/ViewHost.h"
#include "view/ViewInput.h"
#include "view/ViewWindow.h"
#include "view/ZoomPan.h"

namespace {

// The View menu's Recall View 1-8 and Save View 1-8, ten apart.
constexpr int kFirstRecallCmd = 2780;
constexpr int kFirstSaveViewCmd = 2880;

tagVIEWINPUT ToViewInput(const tagVIEWEVENT& e)
{
    tagVIEWINPUT in;
    in.message = e.message;
    in.key = e.key;
    in.modifiers = e.modifiers;
    in.x = e.x;
    in.y = e.y;
    in.timeMs = ViewClockMs();
    in.idleMove = e.message == kViewMouseMove && e.key == kViewIdleMove;
    return in;
}

int RunningCommandInput(const tagVIEWEVENT& e) { return ViewCommandInput(ToViewInput(e)); }

// The rubber box of the windows the view and the commands take: from its corner (kept in database
// units, so that it stays on the corner when the view zooms or pans) to the cursor.
struct tagCORNERBOX {
    bool pushed = false;
    tagRUBBERBAND band;
};

tagCORNERBOX& CornerBox()
{
    static CSessionValue<tagCORNERBOX> box(SessionTier::Shell, "shell.viewRubberBox");
    return *box;
}

CDrawPort* CurrentOverlay()
{
    const ViewWindowId w = CurrentViewWindow();
    return w ? ViewHost().OverlayPort(w) : nullptr;
}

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
        return !IsCommandActive() && (!d.MacroRunning || GetEnvironment().WaitingForInput) && d.DesignLoaded;
    }
    std::string MouseButtonCommand(int button) override
    {
        if (button < 0 || button > 2)
            return "None";
        return Options().mouseButtons[static_cast<size_t>(button)];
    }
    void ShowContextMenu(CPoint at) override { ShowViewContextMenu(at); }
    void ShowCursorPosition(std::string_view text) override { SetCursorCoordsText(text); }
    void FollowRubberBands(CDrawPort& port, CPoint at) override { DrawRubberBands(&port, at.x, at.y, kRubberFollow); }
    void BeginRubberBox(TPt<int> corner) override
    {
        EndRubberBox();
        tagCORNERBOX& box = CornerBox();
        box.band = tagRUBBERBAND();
        box.band.first = corner;
        ReanchorRubberBand(DrawRubberBox, &box.band, CurrentViewCoords());
        box.pushed = PushRubberBand(DrawRubberBox, &box.band);
    }
    void EndRubberBox() override
    {
        tagCORNERBOX& box = CornerBox();
        if (!box.pushed)
            return;
        DrawRubberBox(CurrentOverlay(), 0, 0, kRubberErase, &box.band);
        PopRubberBand();
        box.pushed = false;
    }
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
    void ViewChanging() override
    {
        // Ghosts and previews are drawn from database points through the view: only the view they
        // were drawn in takes them off again.
        DrawRubberBands(CurrentOverlay(), 0, 0, kRubberErase);
    }
    void ViewChanged() override
    {
        // What is still on the screen goes (its pixels are the old view's) and the drawers' points
        // take the new view's pixels; the next move draws them again.
        const tagVIEWCOORDS view = CurrentViewCoords();
        DrawRubberBands(CurrentOverlay(), 0, 0, kRubberErase | kRubberToPixels, &view);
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

void ViewOverlayCleared()
{
    GetDesignEnv().CrossHair.Drawn = false;
    // Nothing of the bands is on the new overlay: without a port the drawers only forget.
    DrawRubberBands(nullptr, 0, 0, kRubberErase);
}

bool SendCursorMove(int x, int y)
{
    const ViewWindowId window = CurrentViewWindow();
    if (!window || GetDesignEnv().CrossHair.Drawn || !IsCommandActive() || !ViewHost().HasFocus(window))
        return false;
    const CRect client = ViewHost().ClientRect(window);
    if (x < client.left || x >= client.right || y < client.top || y >= client.bottom)
        return false;
    tagVIEWEVENT move;
    move.message = kViewMouseMove;
    move.key = kViewIdleMove;
    move.x = x;
    move.y = y;
    ForwardViewInput(move);
    return true;
}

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
    for (int slot = 0; slot < 8; ++slot) {
        RegisterCommandOperation(kFirstRecallCmd + 10 * slot, [slot](int) { RecallSavedView(slot); });
        RegisterCommandOperation(kFirstSaveViewCmd + 10 * slot, [slot](int) { SaveView(slot); });
    }
}
