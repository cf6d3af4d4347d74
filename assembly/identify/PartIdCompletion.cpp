/*
 * Finishes an identification run in two independent steps: footprints from the given list that no
 * part block refers to are removed from the design's library, and a modal summary is shown. The
 * summary's check box is written to a session flag through a reference, and the next call reads
 * that flag to decide whether Shift is needed.
 */
#include "assembly/identify/PartIdCompletion.h"

#include <algorithm>

#include "appsvc/Env.h"
#include "appsvc/HotKeys.h"
#include "appsvc/LogList.h"
#include "appsvc/MessageBoxEx.h"
#include "appsvc/PromptLine.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "core/Session.h"
#include "layers/LayerTable.h"
#include "model/PartBlock.h"

bool& PartIdSummaryOnlyWithShift()
{
    static CSessionValue<bool> flag(SessionTier::Domain, "assembly.partIdSummaryShiftOnly", false);
    return *flag;
}

int RemoveUnusedFootPrints(CLayerTable& design, const std::vector<int>& numbers)
{
    if (numbers.empty())
        return 0;
    // The ids are gathered once, so the run's parts must already be in the design: a footprint
    // whose part is added later would count as unused. With parts using 4 and 7, the list {4, 9}
    // removes 9 if the library has it.
    std::vector<uint32_t> used;
    for (const CPartBlock* part : design.GetPartBlocks())
        if (part)
            used.push_back(part->FootPrintId);
    CFootPrintLibrary& library = GetFootPrintLibrary(design);
    int removed = 0;
    for (int number : numbers) {
        CFootPrint* fp = library.FindFootPrintById(number);
        if (!fp || std::find(used.begin(), used.end(), static_cast<uint32_t>(number)) != used.end())
            continue;
        library.RemoveFootPrint(fp);
        ++removed;
    }
    return removed;
}

void ShowPartIdSummaryBox(const char* title, const std::string& text)
{
    if (GetDesignEnv().MacroRunning)
        return;
    bool& onlyWithShift = PartIdSummaryOnlyWithShift();
    if (onlyWithShift && (GetModifierKeys() & kHotKeyShift) == 0)
        return;
    SetPromptText("finished...");
    CMessageBoxEx box(title, text, {"OK"}, true, onlyWithShift);
    box.SetIcon(kBoxIconInformation);
    box.DoModal();
    onlyWithShift = box.GetCheck();
}
