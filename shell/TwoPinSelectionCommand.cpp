/*
 * Lets the user settle by clicks which pads form two-pin parts when part identification has left
 * several candidates. Starting numbers the candidate groups, outlines them and installs the view
 * handler; each accepted click shrinks the shared candidate set and the outlines are drawn again.
 * Ending the command resumes the pending identification, which either starts another round over
 * what is left or finishes with a summary.
 */
#include "shell/TwoPinSelectionCommand.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/identify/PartIdCompletion.h"
#include "assembly/identify/PartIdentification.h"
#include "assembly/identify/TwoPinIdentification.h"
#include "assembly/identify/TwoPinReview.h"
#include "core/Session.h"
#include "layers/LayerTable.h"
#include "layers/NavigatorUpdates.h"
#include "platform/UiPort.h"
#include "shell/AddCommandSteps.h"
#include "shell/Dispatcher.h"
#include "shell/PartIdentificationCommand.h"
#include "shell/ShellOperations.h"
#include "shell/ViewCommands.h"

namespace {

constexpr int kKeyNext = 'N', kKeyPrevious = 'P';
constexpr const char* kSelectPrompt = "select 2 pin part instance (<N>ext, <P>revious, <Escape> to end...";

struct TwoPinSelection {
    std::shared_ptr<CTwoPinReview> review;
    // The group shown now, from which N and P step on; 0 when no pick runs.
    int group = 0;
    int command = -1;  // the run's command number, kept while the pick runs
    std::string title = "Part Identification";
};

TwoPinSelection& Selection()
{
    static CSessionValue<TwoPinSelection> v(SessionTier::Shell, "shell.twoPinSelection");
    return *v;
}

// The outlines drawn again for what is left.
void Redraw(CLayerTable& design)
{
    TwoPinSelection& s = Selection();
    // The old review ends before it is replaced, so its outlines do not stay beside the new ones.
    if (s.review)
        s.review->End();
    s.review = std::make_shared<CTwoPinReview>(design);
    s.review->Begin(TwoPinCandidates());
}

// Several candidates under the click: the user picks one by its footprint and pads.
int ChooseCandidate(const CLayerTable& design, const std::vector<const CFP2Pins*>& offered)
{
    ListDialogRequest request;
    request.caption = "Select Part";
    CFootPrintLibrary* library = FindFootPrintLibrary(design);
    for (const CFP2Pins* c : offered) {
        // Without a library or a known footprint the entry shows "?" and can still be chosen. The
        // position is the middle of the extents: x from 100 to 300 and y from 40 to 80 read "at
        // (200, 60)".
        const CFootPrint* fp = library ? library->FindFootPrintById(c->footprint) : nullptr;
        const TRct<int>& e = c->extents;
        request.entries.push_back((fp ? fp->name : std::string("?")) + " at (" + std::to_string((e.x1 + e.x2) / 2) +
                                  ", " + std::to_string((e.y1 + e.y2) / 2) + ")");
    }
    const std::optional<std::vector<int>> chosen = UiPort().ListDialog(request);
    // The index into the offered candidates, or -1 when the dialog is cancelled or nothing is
    // chosen.
    return chosen && !chosen->empty() ? chosen->front() : -1;
}

// The end of the pick (Escape, the right button, or another command): the outlines go, and the
// run goes on with phase 3 over what is left, which may start the pick again or finish the run.
void EndTwoPinSelection(std::intptr_t)
{
    TwoPinSelection& s = Selection();
    if (s.review)
        s.review->End();
    s.review.reset();
    s.group = 0;
    RestoreDrawingWndProc();
    SetPrompt(nullptr, nullptr);
    CLayerTable* design = GetLayerTable();
    if (!design) {
        SetCurrentCommand(-1);
        return;
    }
    // Kept aside to start the next round under the same command number.
    const int command = s.command;
    PartIdSummary summary = ResumePendingPartIdentification(*design);
    ReloadNavigator();
    AutoRedraw();
    if (summary.found > 0)
        SetDocumentModified(true);
    if (summary.interactivePending) {
        // A new round has installed its own handlers and command number, so the function leaves
        // before the clearing below. When no candidates are left the start is refused, and the
        // identification is finished here instead.
        if (StartTwoPinSelection(*design, command))
            return;
        summary = FinishPendingPartIdentification(*design, nullptr, false);
    }
    SetCurrentCommand(-1);
    ShowPartIdSummaryBox(s.title.c_str(), summary.text);
}

}  // namespace

bool StartTwoPinSelection(CLayerTable& design, int command)
{
    CFP2PinsSet& set = TwoPinCandidates();
    // With nothing to pick, false comes back before any state, prompt or handler is changed, and
    // the caller has to finish the run itself.
    if (set.Empty())
        return false;
    // Numbered before anything is shown, as the display starts with group 1 and steps by these
    // numbers.
    NumberTwoPinGroups(set);
    TwoPinSelection& s = Selection();
    Redraw(design);
    s.group = s.review->ShowCandidate(set, 1, true);
    s.command = command;
    const PendingPartIdFinish& pending = PendingPartIdentification();
    s.title = pending.pending && !pending.title.empty() ? pending.title : std::string("Part Identification");
    SetCurrentCommand(command);
    SetPrompt(s.title.c_str(), kSelectPrompt);
    SetActiveCommand(EndTwoPinSelection, 0, nullptr, 0);
    SetDrawingWndProc(TwoPinSelectionViewProc);
    return true;
}

int TwoPinSelectionViewProc(const tagVIEWEVENT& event)
{
    CLayerTable* design = GetLayerTable();
    TwoPinSelection& s = Selection();
    if (!design || !s.review)
        return ProgramDrawingInput(event);
    CFP2PinsSet& set = TwoPinCandidates();
    if (IsPressEvent(event)) {
        const TPt<int> at = AddEventPoint(event);
        // Takes the candidate under the click and changes the set itself; the callback is there to
        // ask the user when several lie under the point.
        const bool taken = PickTwoPinCandidate(set, at, *design, PendingPartIdentification().errors.get(), [&](const std::vector<const CFP2Pins*>& o) {
            return ChooseCandidate(*design, o);
        });
        if (taken) {
            // The last candidate is settled, so the command ends. Its end handler drops the review
            // or starts a new round, so nothing from before may be used after this call.
            if (set.Empty()) {
                EndActiveCommand();
                return 0;
            }
            // The part and its rivals' outlines go; the others stay for the next pick.
            s.review->RemoveStaleHighlights(set);
            Redraw(*design);
            AutoRedraw();
        }
        return 0;
    }
    // Keys with Shift, Ctrl or Alt are left to the normal handling, so a shortcut such as Ctrl+P
    // does not step through the groups.
    if (event.message == kMsgKeyDown && !(event.modifiers & (kModShift | kModCtrl | kModAlt))) {
        // Folds small letters to capitals: 'n' is 110, and 110 - 97 + 65 gives 78, which is 'N'.
        const int key = event.key >= 'a' && event.key <= 'z' ? event.key - 'a' + 'A' : event.key;
        if (key == kKeyNext || key == kKeyPrevious) {
            const bool forward = key == kKeyNext;
            s.group = s.review->ShowCandidate(set, NextTwoPinGroup(set, s.group, forward), forward);
            return 0;
        }
    }
    if (IsCancelEvent(event)) {
        EndActiveCommand();
        return 0;
    }
    return ProgramDrawingInput(event);
}

int TwoPinSelectionGroup() { return Selection().group; }
