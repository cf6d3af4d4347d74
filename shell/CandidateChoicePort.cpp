/*
 * Turns the hits of one pick into dialog rows or tab-separated list lines and returns the chosen
 * index, -1 meaning none.
 */
#include "shell/CandidateChoicePort.h"

#include "commands/edit/SelectionPick.h"
#include "platform/UiPort.h"
#include "shell/WindowDialogs.h"

int CProgramCandidateChoice::ChooseCandidate(const CDbSelectedList& candidates)
{
    CSelectionPickModel pick(candidates);
    if (IWindowDialogs* windows = WindowDialogs())
        return windows->ShowSelectionPick(pick) ? pick.PickedIndex() : -1;
    ListDialogRequest request;
    request.caption = "Choose Selection";
    for (const tagPICKROW& row : pick.Rows())
        request.entries.push_back(row.properties + "\t" + row.type + "\t" + row.layer);
    const auto chosen = UiPort().ListDialog(request);
    if (!chosen || chosen->empty())
        return -1;
    const int row = chosen->front();
    // An answer outside 0 to size - 1 counts as no choice.
    return row >= 0 && row < static_cast<int>(candidates.size()) ? row : -1;
}
