#include "shell/DavaziCommand.h"

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "analysis/AnalysisError.h"
#include "analysis/AnalysisResults.h"
#include "appsvc/Env.h"
#include "appsvc/PromptLine.h"
#include "appsvc/ShellUtils.h"
#include "commands/add/AddShapes.h"
#include "commands/add/PointEntry.h"
#include "commands/edit/RubberBands.h"
#include "core/Session.h"
#include "fab/tools/Davazi.h"
#include "fab/tools/DavaziDialog.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "macro/Macro.h"
#include "model/Browse.h"
#include "model/DbItem.h"
#include "model/Highlights.h"
#include "model/ItemStore.h"
#include "netlist/NetlistCheck.h"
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

// The failed host pads of the last run, drawn highlighted until the next run.
CDbSelectedList& DavaziFailedPads()
{
    static CSessionValue<CDbSelectedList> items(SessionTier::Shell, "shell.davaziFailedPads");
    return *items;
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

std::string DavaziDesignFolder()
{
    const std::string design = GetDesignPath();
    if (!design.empty())
        return std::filesystem::path(design).parent_path().string();
    return GetWorkingDir();
}

}  // namespace

void RunDavaziCommand(const TRct<int>* window)
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return;
    SetPrompt("Davazi", nullptr);
    tagDESIGNENV& env = GetDesignEnv();
    const bool macro = env.MacroRunning != 0;
    if (!EnsureNetlist(*design, kCmdDavazi, true, macro ? 1 : -1, false)) {
        SetPrompt(nullptr, nullptr);
        return;
    }
    tagDAVAZI& settings = env.Davazi;
    // The previous run's failures stop being shown.
    IHighlights& highlights = Highlights();
    if (settings.HighlightSlot >= 0)
        highlights.RemoveHighlightProc(settings.HighlightSlot);
    settings.HighlightSlot = -1;
    DavaziFailedPads().clear();

    tagDAVAZIRUN how;
    how.window = window;
    how.macroRunning = macro;
    how.reportConfirmed = !settings.ReportFile.empty() && settings.ReportFile == settings.ConfirmedReport;
    how.designFolder = DavaziDesignFolder();
    const tagDAVAZIRESULT r = RunDavazi(*design, settings, how);
    if (r.errors) {
        AddAnalysisErrorList(AnalysisResults(), r.errors);
        MarkAnalysisResultsChanged();
    }
    if (r.ran) {
        for (CDbItem* item : r.failedPads) {
            CLayer* layer = item ? item->GetLayer() : nullptr;
            if (layer)
                DavaziFailedPads().push_back(CDbSelectedItem{0, layer->GetSlot(item->GetStoreIndex())});
        }
        if (!r.aborted && !DavaziFailedPads().empty())
            settings.HighlightSlot = highlights.AddHighlightProc(highlights.StandardProc(HighlightKind::ItemList),
                                                                 &DavaziFailedPads(), &QueryHighlightColor());
        if (macro)
            SetMacroStatus(r.macroStatus);
    }
    AutoRedraw();
    SetPrompt(nullptr, nullptr);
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

void RegisterDavaziCommand() { RegisterCommandOperation(kCmdDavazi, [](int) { DavaziCommand(); }); }
