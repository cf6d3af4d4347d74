/*
 * Runs the copper area calculation, either straight from its dialog or over windows the user
 * picks. CopperAreaCommand shows the dialog and then calls RunCopperAreaCommand without a window
 * or starts the pick. CopperAreaWndProc collects two corners in a session-held state, runs the
 * calculation on them and waits for the next window. A cancel steps back from the second corner to
 * the first before it ends the command.
 */
#include "shell/CopperAreaCommand.h"

#include <algorithm>
#include <cstdint>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "commands/add/AddShapes.h"
#include "commands/add/PointEntry.h"
#include "commands/edit/RubberBands.h"
#include "core/Session.h"
#include "fab/CopperArea.h"
#include "layers/LayerTable.h"
#include "platform/Clock.h"
#include "platform/UiPort.h"
#include "shell/AddCommandSteps.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"
#include "shell/ViewCommands.h"
#include "shell/WindowDialogs.h"
#include "view/ViewHost.h"
#include "view/ViewInput.h"
#include "view/ViewWindow.h"

namespace {

constexpr int kVkEscapeCopper = 0x1B;

// The pick between events: points is 0 or 1, and the first corner, its time and the band have
// meaning only at 1. The band is pushed by address and so has to outlive the handler's call.
struct tagCOPPERPICK {
    int points = 0;
    TPt<int> first{0, 0};
    std::uint64_t lastMs = 0;
    tagRUBBERBAND band;
    bool bandPushed = false;
};

tagCOPPERPICK& CopperPick()
{
    static CSessionValue<tagCOPPERPICK> state(SessionTier::Shell, "shell.copperAreaPick");
    return *state;
}

void CopperDropBand()
{
    tagCOPPERPICK& c = CopperPick();
    if (!c.bandPushed)
        return;
    DrawRubberBands(CurrentOverlayPort(), 0, 0, kRubberErase);
    PopRubberBand();
    c.bandPushed = false;
}

void CopperPrompt() { SetPrompt("Copper Area", CopperPick().points ? "enter second point..." : "enter first point..."); }

void EndCopperAreaPick(std::intptr_t argument)
{
    EraseCrossHair();
    CopperDropBand();
    CopperPick().points = 0;
    RestoreDrawingWndProc();
    DisablePointEntry();
    // A finished step keeps the prompt and the current command, since the restart sets both again.
    if (argument != kEndStepFinished) {
        SetPrompt(nullptr, nullptr);
        SetCurrentCommand(-1);
    }
}

int CopperAreaWndProc(const tagVIEWEVENT& e)
{
    tagCOPPERPICK& c = CopperPick();
    if ((e.message == kMsgKeyDown && e.key == kVkEscapeCopper) || IsCancelEvent(e)) {
        // With a corner placed, a cancel drops only that corner and asks for a new one; with none
        // placed, it ends the command.
        if (c.points > 0) {
            EraseCrossHair();
            CopperDropBand();
            c.points = 0;
            CopperPrompt();
        } else {
            EndActiveCommand();
        }
        return 0;
    }
    const bool press = e.message == kMsgLButtonDown || e.message == kMsgTypedPoint;
    const bool up = e.message == kMsgLButtonUp;
    if (!press && !up)
        return ProgramDrawingInput(e);
    const TPt<int> p = AddEventPoint(e);
    const std::uint64_t now = TickCount();
    if (c.points == 0) {
        // Only a press or a typed point can set the first corner. The release after a press that
        // completed a window also comes here and is swallowed.
        if (!press)
            return 0;
        c.first = p;
        c.lastMs = now;
        c.points = 1;
        SetLastEnteredPoint(p.x, p.y);
        c.band = tagRUBBERBAND();
        c.band.first = p;
        c.bandPushed = PushRubberBand(DrawRubberBox, &c.band);
        if (c.bandPushed)
            ReanchorRubberBand(DrawRubberBox, &c.band, CurrentViewCoords());
        CopperPrompt();
        return 0;
    }
    // Filters out the release of the click that set the first corner, by time and position; the
    // corner and band then stay for a later event.
    if (!IsNextPointTaken(c.lastMs, now, c.first, p))
        return 0;
    EraseCrossHair();
    CopperDropBand();
    c.points = 0;
    // The corners may be picked in any order: (50, 10) and (20, 40) give left 20, top value 10,
    // right 50 and last value 40.
    const TRct<int> window(std::min(c.first.x, p.x), std::min(c.first.y, p.y), std::max(c.first.x, p.x),
                           std::max(c.first.y, p.y));
    // The band is gone and points is back at 0 before the run, so its redraw meets no leftover
    // band and the next press starts a new window.
    RunCopperAreaCommand(-1, &window);
    CopperPrompt();
    return 0;
}

int RestartCopperAreaPick(std::intptr_t) { return BeginCopperAreaWindowPick(); }

}  // namespace

void RunCopperAreaCommand(int layer, const TRct<int>* window)
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return;
    // The run keeps its own prompt, busy state and abort check and reports its failures.
    const tagCOPPERAREARESULT r = RunCopperArea(*design, layer, window, GetDesignEnv().DesignName);
    AutoRedraw();
    const bool macro = GetDesignEnv().MacroRunning != 0;
    // The report opens only for a complete run with lines beyond its header: with 3 header lines,
    // 3 lines show nothing and 4 open it. Under a macro no window is shown.
    if (r.ok && r.report.complete && static_cast<int>(r.report.lines.size()) > r.report.headerLines && !macro)
        if (IWindowDialogs* dialogs = WindowDialogs())
            dialogs->ShowTextReport("Copper Area", r.report.lines);
}

int BeginCopperAreaWindowPick()
{
    SetCurrentCommand(kCmdCopperArea);
    // Reset before CopperPrompt, which chooses its text by this count.
    CopperPick().points = 0;
    CopperPrompt();
    SetActiveCommand(EndCopperAreaPick, 0, RestartCopperAreaPick, 0);
    SetDrawingWndProc(CopperAreaWndProc);
    EnablePointEntry();
    return 1;
}

bool CopperAreaCommand()
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return false;
    tagCOPPERAREA& settings = GetDesignEnv().CopperArea;
    CCopperDialog dialog(settings, *design);
    dialog.Open();
    IWindowDialogs* dialogs = WindowDialogs();
    if (!dialogs || !dialogs->ShowCopperArea(dialog))
        return false;
    // Read after the dialog, which was given these settings to edit. The function returns true
    // once the dialog is accepted, whatever the calculation then gives.
    if (settings.Window)
        BeginCopperAreaWindowPick();
    else
        RunCopperAreaCommand(-1, nullptr);
    return true;
}

void RegisterCopperAreaCommand() { RegisterCommandOperation(kCmdCopperArea, [](int) { CopperAreaCommand(); }); }
