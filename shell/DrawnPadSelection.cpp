/*
 * Gathers the example items for a drawn pad and narrows the shared select filter to their kinds
 * for as long as the object lives. The constructor collects, highlights and stores the pattern;
 * the destructor takes the highlight, the count and the filter change back. When nothing is found,
 * Count() is 0 and the filter and pattern are left alone.
 */
#include "shell/DrawnPadSelection.h"

#include <vector>

#include "appsvc/Env.h"
#include "appsvc/PromptLine.h"
#include "commands/add/AddShapes.h"
#include "commands/edit/EditRun.h"
#include "commands/edit/SelectFilter.h"
#include "fab/DrawToFlash.h"
#include "model/DbItem.h"
#include "model/Highlights.h"
#include "shell/SelectFilterBar.h"
#include "shell/ShellOperations.h"
#include "view/Highlights.h"

// The filter is copied in the initializer list, before the body changes it, so the destructor has
// the user's own settings to put back.
CDrawnPadSelection::CDrawnPadSelection(CLayerTable& design, const TPt<int>& a, const TPt<int>& b)
    : m_saved(CurrentSelectFilter())
{
    CSelectFilter& filter = CurrentSelectFilter();
    SetPromptText("searching...");
    std::vector<CDbItem*> items;
    const bool group = (filter.mode & kSelectGroup) != 0;
    if (group) {
        items = SelectGroupItemsOf(design);
    } else if (filter.mode & (kSelectWindow | kSelectWindowXing)) {
        items = FilteredItemsIn(design, NormalizedRectangle(a, b));
    } else if (CDbItem* hit = PickFilteredItem(design, a)) {
        items.push_back(hit);
    }
    m_count = static_cast<int>(items.size());
    if (items.empty())
        return;
    ShowSelectedCount(m_count);
    // Group items are not highlighted here, so m_highlighted stays false for them and
    // ClearHighlight does no redraw.
    if (!group) {
        AutoRedraw();
        for (CDbItem* item : items)
            HighlightItem(item, QueryHighlightColor(), 1, kHighlightCopyRop);
        m_highlighted = true;
    }
    // the scan takes only the kinds of the example
    std::vector<int> kinds(kFilterKinds, 0);
    // Two items of type 1 and one of type 3 leave only entries 1 and 3 set. The range test keeps
    // the index inside the array.
    for (const CDbItem* item : items)
        if (item->GetType() >= 0 && item->GetType() < kFilterKinds)
            kinds[static_cast<std::size_t>(item->GetType())] = 1;
    filter.SetKindArray(kinds);
    UpdateSelectFilterBar();
    SetDrawToFlashExample(design, GetDesignEnv().DrawToFlash, items);
    SetPromptText("confirm...");
}

void CDrawnPadSelection::ClearHighlight()
{
    // An explicit call clears the flag, so the destructor's own call then does nothing.
    if (!m_highlighted)
        return;
    m_highlighted = false;
    AutoRedraw();
}

CDrawnPadSelection::~CDrawnPadSelection()
{
    ClearHighlight();
    ShowSelectedCount(0);
    CurrentSelectFilter() = m_saved;
    UpdateSelectFilterBar();
}
