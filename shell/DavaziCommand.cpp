#include "shell/DavaziCommand.h"

#include <algorithm>
#include <cstdint>

#include "appsvc/Env.h"
#include "appsvc/PromptLine.h"
#include "commands/add/AddShapes.h"
#include "commands/add/PointEntry.h"
#include "commands/edit/RubberBands.h"
#include "core/Session.h"
#include "fab/tools/Davazi.h"
#include "fab/tools/DavaziDialog.h"
#include "layers/LayerTable.h"
#include "macro/Macro.h"
#include "platform/Clock.h"
#include "shell/AddCommandSteps.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"
#include "shell/ViewCommands.h"
#include "shell/WindowDialogs.h"
#include "view/ViewHost.h"
#include "view/ViewInput.h"
#include "view/ViewWindow.h"

namespace {

constexpr int kVkEscapeDavazi = 0x1B;

struct tagDAVAZIPICK {
    int points = 0;
    TPt<int> first{0, 0};
    std::uint64_t lastMs = 0;
    tagRUBBERBAND band;
    bool bandPushed = false;
};

tagDAVAZIPICK& DavaziPick()
{
    static CSessionValue<tagDAVAZIPICK> state(SessionTier::Shell, "shell.davaziPick");
    return *state;
}

void DavaziDropBand()
{
    tagDAVAZIPICK& c = DavaziPick();
    if (!c.bandPushed)
        return;
    DrawRubberBands(CurrentOverlayPort(), 0, 0, kRubberErase);
    PopRubberBand();
    c.bandPushed = false;
}

void DavaziPrompt() { SetPrompt("Davazi", DavaziPick().points ? "enter second point..." : "enter first point..."); }

void EndDavaziPick(std::intptr_t argument)
{
    EraseCrossHair();
    DavaziDropBand();
    DavaziPick().points = 0;
    RestoreDrawingWndProc();
    DisablePointEntry();
    if (argument != kEndStepFinished) {
        SetPrompt(nullptr, nullptr);
        SetCurrentCommand(-1);
    }
}

int DavaziWndProc(const tagVIEWEVENT& e)
{
    tagDAVAZIPICK& c = DavaziPick();
    if ((e.message == kMsgKeyDown && e.key == kVkEscapeDavazi) || IsCancelEvent(e)) {
        if (c.points > 0) {
            EraseCrossHair();
            DavaziDropBand();
            c.points = 0;
            DavaziPrompt();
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
        DavaziPrompt();
        return 0;
    }
    if (!IsNextPointTaken(c.lastMs, now, c.first, p))
        return 0;
    EraseCrossHair();
    DavaziDropBand();
    c.points = 0;
    const TRct<int> window(std::min(c.first.x, p.x), std::min(c.first.y, p.y), std::max(c.first.x, p.x),
                           std::max(c.first.y, p.y));
    RunDavaziCommand(&window);
    DavaziPrompt();
    return 0;
}

int RestartDavaziPick(std::intptr_t) { return BeginDavaziWindowPick(); }

}  // namespace

void RunDavaziCommand(const TRct<int>* window)
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return;
    const int status = RunDavaziOnDesign(*design, window);
    if (GetDesignEnv().MacroRunning)
        SetMacroStatus(status);
    AutoRedraw();
}

int BeginDavaziWindowPick()
{
    SetCurrentCommand(kCmdDavazi);
    DavaziPick().points = 0;
    DavaziPrompt();
    SetActiveCommand(EndDavaziPick, 0, RestartDavaziPick, 0);
    SetDrawingWndProc(DavaziWndProc);
    EnablePointEntry();
    return 1;
}

bool DavaziCommand()
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return false;
    tagDESIGNENV& env = GetDesignEnv();
    CDavaziDialog dialog(env.Davazi, *design, env.ActiveLayer);
    dialog.Open();
    IWindowDialogs* dialogs = WindowDialogs();
    if (!dialogs || !dialogs->ShowDavazi(dialog))
        return false;
    if (env.Davazi.Window & 1)
        BeginDavaziWindowPick();
    else
        RunDavaziCommand(nullptr);
    return true;
}

void RegisterDavaziCommand()
{
    RegisterCommandOperation(kCmdDavazi, [](int) { DavaziCommand(); });
}
