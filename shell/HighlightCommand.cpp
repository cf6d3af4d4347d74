/*
 * Keeps a waiting command on the interactive slot that searches again when the select filter
 * changes. The menu handler shows the filter and starts the command without a search; the slot's
 * restart then calls StartHighlight with 1, which does search. EndHighlight undoes what the start
 * installed.
 */
#include "shell/HighlightCommand.h"

#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/PromptLine.h"
#include "commands/add/PointEntry.h"
#include "commands/edit/HighlightMatches.h"
#include "commands/edit/SelectFilter.h"
#include "layers/LayerTable.h"
#include "macro/Macro.h"
#include "model/DbItem.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"
#include "shell/ViewCommands.h"

namespace {

constexpr int kCmdHighlight = 2130;
constexpr unsigned kHighlightLayerMask = 0x2FFFFC8;

// Every kind but block instances.
std::vector<int> HighlightKinds()
{
    return CSelectFilter::MakeKindArray({ITEM_FLASH, ITEM_DRAW, ITEM_ARC, ITEM_POLY, ITEM_TEXT, ITEM_DRILL, ITEM_SLOT,
                                         ITEM_DRILLED_CIRCLE, ITEM_DRILLED_TEXT, ITEM_MILL_PATH, ITEM_MILL_CIRCLE});
}

void HighlightNow()
{
    const int count = HighlightMatches(nullptr, true);
    // The number of matches becomes the macro status, so a macro can tell 0 hits from some.
    SetMacroStatus(count);
    ShowSelectedCount(count);
}

}  // namespace

int StartHighlight(std::intptr_t restart)
{
    SetCurrentCommand(kCmdHighlight);
    // The last argument is what a restart passes back: 1 means search now, while the first start
    // from the menu passes 0.
    SetActiveCommand(EndHighlight, 0, StartHighlight, 1);
    SetDrawingWndProc(HighlightViewInput);
    EnablePointEntry();
    SetPrompt("Highlight", "");
    if (restart)
        HighlightNow();
    // The search's report stays on the line until the filter changes again.
    if (!restart)
        SetPromptText("Change Selection Filter");
    return 1;
}

void EndHighlight(std::intptr_t)
{
    // Takes the match count off the display along with the command.
    ShowSelectedCount(0);
    RestoreDrawingWndProc();
    DisablePointEntry();
    SetPrompt(nullptr, nullptr);
    SetCurrentCommand(-1);
}

int HighlightViewInput(const tagVIEWEVENT& event)
{
    // Other messages keep their normal effect, so the drawing can be used while the command waits.
    if (IsCancelMessage(event.message, static_cast<unsigned long long>(event.key), 0)) {
        EndActiveCommand();
        return 0;
    }
    return ProgramDrawingInput(event);
}

void RegisterHighlightCommand()
{
    RegisterCommandOperation(kCmdHighlight, [](int) {
        if (!GetLayerTable() || !IsDesignOpen())
            return;
        if (!ShowSelectFilter(CurrentSelectFilter(), "Highlight", 0, HighlightKinds(), kHighlightLayerMask,
                              IsRecordingOnly(), false))
            return;
        RecordMacroLine("HIGHLIGHT");
        // The search runs once the filter is changed in the bar (the command's restart).
        StartHighlight(0);
    });
}
