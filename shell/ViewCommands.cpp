#include "shell/ViewCommands.h"

#include "shell/CommandState.h"

#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "appsvc/PromptLine.h"
#include "shell/HotKeyActions.h"
#include "shell/ShellOperations.h"
#include "shell/ViewContextMenu.h"
#include "commands/edit/RubberBands.h"
#include "core/Session.h"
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

// The window zoom's rubber box: from its fixed corner to the cursor, XOR-ed in white.
struct tagCORNERBOX {
    bool pushed = false;
    bool shown = false;
    CPoint corner, last;
};

tagCORNERBOX& CornerBox()
{
    static CSessionValue<tagCORNERBOX> box(SessionTier::Shell, "shell.viewRubberBox");
    return *box;
}

void XorBox(CDrawPort& port, CPoint a, CPoint b)
{
    const int rop = port.SetRop(RopXorPen);
    const DrawPen pen = port.GetPen();
    port.SetPen(DrawPen{0xFFFFFF, 1, false});
    // Each side once: its last pixel is the next side's first.
    const CPoint corners[4] = {a, CPoint(b.x, a.y), b, CPoint(a.x, b.y)};
    if (a.x == b.x || a.y == b.y) {
        port.Line(a, b);
    } else {
        for (int i = 0; i < 4; ++i)
            port.Line(corners[i], corners[(i + 1) % 4]);
    }
    port.SetPen(pen);
    port.SetRop(rop);
}

void CornerBoxDrawer(CDrawPort* port, int x, int y, int mode, void* data)
{
    auto& box = *static_cast<tagCORNERBOX*>(data);
    if (mode & kRubberErase) {
        if (box.shown && port)
            XorBox(*port, box.corner, box.last);
        box.shown = false;
        return;
    }
    if (!(mode & kRubberFollow))
        return;
    if (box.shown && port)
        XorBox(*port, box.corner, box.last);
    box.last = CPoint(x, y);
    box.shown = port != nullptr;
    if (port)
        XorBox(*port, box.corner, box.last);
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
    void BeginRubberBox(CPoint corner) override
    {
        EndRubberBox();
        tagCORNERBOX& box = CornerBox();
        box.corner = box.last = corner;
        box.shown = false;
        box.pushed = true;
        PushRubberBand(CornerBoxDrawer, &box);
    }
    void EndRubberBox() override
    {
        tagCORNERBOX& box = CornerBox();
        if (!box.pushed)
            return;
        CornerBoxDrawer(CurrentOverlay(), 0, 0, kRubberErase, &box);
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
    void ViewChanged() override
    {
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
