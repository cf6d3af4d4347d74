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

constexpr int kVkPageUp = 0x21, kVkPageDown = 0x22, kVkEndKey = 0x23, kVkEscapeKey = 0x1B;
constexpr const char* kSelectTitle = "Part Identification";
constexpr const char* kSelectPrompt =
    "click a candidate part (Page Down/Page Up: next/previous group, End: finish, Escape: drop the rest)...";

struct TwoPinSelection {
    std::shared_ptr<CTwoPinReview> review;
    int group = 0;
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
        const CFootPrint* fp = library ? library->FindFootPrintById(c->footprint) : nullptr;
        const TRct<int>& e = c->extents;
        request.entries.push_back((fp ? fp->name : std::string("?")) + " at (" + std::to_string((e.x1 + e.x2) / 2) +
                                  ", " + std::to_string((e.y1 + e.y2) / 2) + ")");
    }
    const std::optional<std::vector<int>> chosen = UiPort().ListDialog(request);
    return chosen && !chosen->empty() ? chosen->front() : -1;
}

void Finish(bool dropRest)
{
    CLayerTable* design = GetLayerTable();
    EndActiveCommand();
    if (!design)
        return;
    if (dropRest)
        ClearTwoPinCandidates(TwoPinCandidates());
    else
        MakeUnambiguousTwoPinParts(TwoPinCandidates(), *design, PendingPartIdentification().errors.get());
    const PartIdSummary summary = FinishPendingPartIdentification(*design, kSelectTitle, dropRest);
    ReloadNavigator();
    AutoRedraw();
    if (summary.found > 0)
        SetDocumentModified(true);
    ShowPartIdSummaryBox(kSelectTitle, summary.text);
}

void EndTwoPinSelection(std::intptr_t)
{
    TwoPinSelection& s = Selection();
    if (s.review)
        s.review->End();
    s.review.reset();
    s.group = 0;
    RestoreDrawingWndProc();
    SetPrompt(nullptr, nullptr);
    SetCurrentCommand(-1);
}

}  // namespace

bool StartTwoPinSelection(CLayerTable& design)
{
    CFP2PinsSet& set = TwoPinCandidates();
    if (set.Empty())
        return false;
    NumberTwoPinGroups(set);
    TwoPinSelection& s = Selection();
    Redraw(design);
    s.group = s.review->ShowCandidate(set, 1, true);
    SetCurrentCommand(kCmdIdentifyUsingFootprintLibrary);
    SetPrompt(kSelectTitle, kSelectPrompt);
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
        const bool taken = PickTwoPinCandidate(set, at, *design, PendingPartIdentification().errors.get(), [&](const std::vector<const CFP2Pins*>& o) {
            return ChooseCandidate(*design, o);
        });
        if (taken) {
            if (set.Empty()) {
                Finish(false);
                return 0;
            }
            // The part and its rivals' outlines go; the others stay for the next pick.
            s.review->RemoveStaleHighlights(set);
            Redraw(*design);
            AutoRedraw();
        }
        return 0;
    }
    if (event.message == kMsgKeyDown && (event.key == kVkPageDown || event.key == kVkPageUp)) {
        s.group = s.review->ShowCandidate(set, NextTwoPinGroup(set, s.group, event.key == kVkPageDown),
                                          event.key == kVkPageDown);
        return 0;
    }
    if (event.message == kMsgKeyDown && event.key == kVkEndKey) {
        Finish(false);
        return 0;
    }
    if ((event.message == kMsgKeyDown && event.key == kVkEscapeKey) || IsCancelEvent(event)) {
        Finish(true);
        return 0;
    }
    return ProgramDrawingInput(event);
}

int TwoPinSelectionGroup() { return Selection().group; }
