/*
 * Runs the mill path command as repeated rounds of picks over one session state: the outline
 * items, a side point when compensation is on, then the start point. The input handler turns view
 * events into item selections or hands points to CreateMillPickPoint, which advances the step and
 * at the last one builds the path and starts a new round. Milling mode 1 gathers items one by one
 * until the End key; otherwise one click selects a chain and moves straight on. The command lasts
 * until it is cancelled or another command ends it.
 */
#include "shell/CreateMillPathCommand.h"

#include <memory>
#include <vector>

#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/PromptLine.h"
#include "commands/add/PointEntry.h"
#include "core/Session.h"
#include "layers/LayerTable.h"
#include "macro/MacroRecorder.h"
#include "model/Browse.h"
#include "nc/millpath/CreateMillingDialog.h"
#include "nc/millpath/MillFromOutline.h"
#include "shell/AddCommandSteps.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"
#include "shell/ViewCommands.h"
#include "shell/WindowDialogs.h"
#include "view/Highlights.h"
#include "view/ViewInput.h"

namespace {

constexpr const char* kMillFromTitle = "Create Mill From";
constexpr int kOutlineKinds = kPickDraws | kPickArcs | kPickPolygons;

// State of the running round. The step is 0 for items, 1 for the side point and 2 for the start
// point; the highlight group doubles as the list of picked items and is null once the command has
// ended.
struct tagCREATEMILLCMD {
    int step = 0;
    tagMILLFROMPICKS picks;
    bool noItemYet = true;
    std::shared_ptr<CHighlightGroup> group;
};

tagCREATEMILLCMD& MillCmd()
{
    static CSessionValue<tagCREATEMILLCMD> v(SessionTier::Domain, "shell.createMillPath");
    return *v;
}

bool MillCmdMacro() { return GetDesignEnv().MacroRunning != 0; }

// Starts a round over without ending the command: the group object stays but is emptied, and the
// input handler remains installed.
void MillCmdRound(const char* prompt)
{
    tagCREATEMILLCMD& c = MillCmd();
    if (c.group)
        c.group->Clear(true);
    c.step = 0;
    c.picks = tagMILLFROMPICKS();
    c.noItemYet = true;
    SetPrompt(kMillFromTitle, prompt);
}

void BuildFromPicks()
{
    tagCREATEMILLCMD& c = MillCmd();
    EraseCrossHair();
    // The item pointers are copied out and used before MillCmdRound, which clears both the group
    // and the picks they belong to.
    std::vector<CDbItem*> items;
    if (c.group)
        for (const CDbSelectedItem& s : c.group->GetItems())
            if (CDbItem* item = s.GetItem())
                items.push_back(item);
    BuildMillPathFromSelection(items, c.picks);
    MillCmdRound("select item...");
    AutoRedraw();
}

}  // namespace

int CreateMillPickStep() { return MillCmd().step; }

int CreateMillPickedCount() { return MillCmd().group ? static_cast<int>(MillCmd().group->GetItems().size()) : 0; }

// Advances the round by one step. With compensation on the steps run 0, 1, 2 and back to 0; with
// it off they run 0, 2 and back to 0. The point is ignored at step 0, which merely closes the item
// selection.
void CreateMillPickPoint(const TPt<int>& p)
{
    tagCREATEMILLCMD& c = MillCmd();
    switch (c.step) {
    case 0:
        if (GetDesignEnv().Milling.Compensate) {
            SetPrompt(kMillFromTitle, "select side to offset...");
            c.step = 1;
        } else {
            SetPrompt(kMillFromTitle, "select start of path...");
            c.step = 2;
        }
        break;
    case 1:
        c.picks.side = p;
        // The flag tells a side point that was really given from a default one, since any
        // coordinates, the origin included, can be a valid pick.
        c.picks.sideGiven = true;
        SetPrompt(kMillFromTitle, "select start of path...");
        c.step = 2;
        break;
    case 2:
        c.picks.start = p;
        BuildFromPicks();
        break;
    default:
        MillCmdRound("select item...");
        AutoRedraw();
        break;
    }
}

int CreateMillPickInput(const tagVIEWEVENT& e)
{
    tagCREATEMILLCMD& c = MillCmd();
    const bool interactive = GetDesignEnv().Milling.Mode == 1;
    if (IsCancelMessage(e.message, static_cast<unsigned long long>(e.key), 0)) {
        // Cancel works in two stages: while a round is under way it drops that round's picks, and
        // with nothing picked it ends the command.
        if (c.step != 0 || (interactive && !c.noItemYet))
            MillCmdRound("select item...");
        else
            EndActiveCommand();
        return 0;
    }
    // The End key acts on its release and only in mode 1. An empty point will do, because
    // CreateMillPickPoint does not read it at step 0.
    if (interactive && e.message == kMsgKeyUp && e.key == kKeyEnd) {
        // The sequence goes on only once an item was picked.
        if (c.step == 0 && !c.noItemYet)
            CreateMillPickPoint(TPt<int>());
        return 0;
    }
    const bool press = e.message == kMsgLButtonDown || e.message == kMsgTypedPoint;
    if (!press)
        return ProgramDrawingInput(e);
    const TPt<int> p = AddEventPoint(e);
    // Recorded before the step is looked at, so the outline, side and start clicks go into the
    // macro in the order they were made. Mode 1 clicks are not recorded here.
    if (!interactive)
        RecordMacroPoint(kMacroKeywordCreateMillPath, true, p.x, p.y, -1);
    if (c.step != 0) {
        CreateMillPickPoint(p);
        return 0;
    }
    EraseCrossHair();
    if (!c.group)
        c.group = std::make_shared<CHighlightGroup>();
    if (interactive) {
        if (!c.group->SelectNearest(p, -1, kOutlineKinds)) {
            // A miss after the first item leaves the prompt alone, so the user still sees that End
            // continues.
            if (c.noItemYet)
                SetPrompt(kMillFromTitle, "select item...");
            return 0;
        }
        c.noItemYet = false;
        SetPrompt(kMillFromTitle, "select next item, [End] to continue.");
        return 0;
    }
    // One click has to yield the whole outline here. When it does, the same click also moves the
    // round on to the side or start step, with no End key needed.
    if (!c.group->SelectChain(p, GetDesignEnv().Milling.Length, -1, kOutlineKinds)) {
        SetPrompt(kMillFromTitle, "select item...");
        return 0;
    }
    c.noItemYet = false;
    CreateMillPickPoint(p);
    return 0;
}

void StartCreateMillPath()
{
    tagCREATEMILLCMD& c = MillCmd();
    SetCurrentCommand(kCmdCreateMillPathFrom);
    c.group = std::make_shared<CHighlightGroup>();
    c.step = 0;
    c.picks = tagMILLFROMPICKS();
    c.noItemYet = true;
    SetActiveCommand(EndCreateMillPath, 0, nullptr, 0);
    SetDrawingWndProc(CreateMillPickInput);
    EnablePointEntry();
    SetPrompt(kMillFromTitle, "select item...");
}

void EndCreateMillPath(std::intptr_t)
{
    tagCREATEMILLCMD& c = MillCmd();
    // The highlights are cleared while the group still exists; after the reset,
    // CreateMillPickedCount reports 0.
    if (c.group)
        c.group->Clear(true);
    c.group.reset();
    c.step = 0;
    RestoreDrawingWndProc();
    DisablePointEntry();
    SetPrompt(nullptr, nullptr);
    SetCurrentCommand(-1);
}

void CreateMillPathFrom()
{
    CLayerTable* table = GetLayerTable();
    if (!table || !IsDesignOpen())
        return;
    // A running command is ended before the dialog opens, so it stays ended even if the dialog is
    // then cancelled.
    if (IsCommandActive())
        EndActiveCommand();
    CCreateMillingDialog dlg(*table);
    // Without a window (or in a macro) the stored settings serve.
    IWindowDialogs* w = MillCmdMacro() ? nullptr : WindowDialogs();
    if (w && !w->ShowCreateMilling(dlg))
        return;
    // Written after the dialog was accepted, so a cancelled one leaves no entry, and before the
    // picks, so the keyword precedes its points.
    RecordMacroCommand(kMacroKeywordCreateMillPath);
    StartCreateMillPath();
}

void RegisterCreateMillPathCommand()
{
    RegisterCommandOperation(kCmdCreateMillPathFrom, [](int) { CreateMillPathFrom(); });
}
