/*
 * Changes the selected flags of a footprint's pins in place and holds no state between calls. The
 * two stepping functions find one end of the present selection, work out the neighbouring index
 * and pass it to Only, which clears the other pins. The rectangle function first collects the pins
 * it holds and counts the selected ones, then gives them all one state.
 */
#include "stencil/dialogs/PinSelection.h"

#include <algorithm>
#include <vector>

#include "assembly/footprints/FootPrintLibrary.h"

namespace {

void Only(CFootPrint& footprint, int index)
{
    for (CPin& pin : footprint.pins)
        pin.SetSelected(false);
    footprint.pins[static_cast<size_t>(index)].SetSelected(true);
}

}  // namespace

int SelectNextPin(CFootPrint& footprint)
{
    const int n = footprint.GetPinCount();
    if (n == 0)
        return -1;
    int last = -1;
    // The scan runs to the end, so the highest selected index wins: pins 1 and 3 of 5 selected
    // give 4 next, and 4 wraps to 0.
    for (int i = 0; i < n; ++i)
        if (footprint.pins[static_cast<size_t>(i)].IsSelected())
            last = i;
    const int next = last < 0 || last == n - 1 ? 0 : last + 1;
    Only(footprint, next);
    return next;
}

int SelectPreviousPin(CFootPrint& footprint)
{
    const int n = footprint.GetPinCount();
    if (n == 0)
        return -1;
    int first = -1;
    for (int i = n - 1; i >= 0; --i)
        if (footprint.pins[static_cast<size_t>(i)].IsSelected())
            first = i;
    // The test covers both -1 (none selected) and 0 (the first pin).
    const int previous = first <= 0 ? n - 1 : first - 1;
    Only(footprint, previous);
    return previous;
}

void SelectAllPins(CFootPrint& footprint)
{
    for (CPin& pin : footprint.pins)
        pin.SetSelected(true);
}

void DeselectAllPins(CFootPrint& footprint)
{
    for (CPin& pin : footprint.pins)
        pin.SetSelected(false);
}

int TogglePinsInRect(CFootPrint& footprint, const TRct<int>& rect)
{
    const int x1 = std::min(rect.x1, rect.x2), x2 = std::max(rect.x1, rect.x2);
    const int y1 = std::min(rect.y1, rect.y2), y2 = std::max(rect.y1, rect.y2);
    const CApertureList& apertures = footprint.GetApertures();
    std::vector<CPin*> inside;
    int selected = 0;
    for (CPin& pin : footprint.pins) {
        const TRct<int>& e = pin.GetExtents(apertures);
        // Edges are inclusive, so a pin that just touches the window's border counts as inside.
        if (e.x1 >= x1 && e.x2 <= x2 && e.y1 >= y1 && e.y2 <= y2) {
            inside.push_back(&pin);
            selected += pin.IsSelected() ? 1 : 0;
        }
    }
    // With 3 pins inside, 1 selected selects all (1 <= 1) and 2 deselect all. A single pin simply
    // toggles.
    const bool select = selected <= static_cast<int>(inside.size()) / 2;
    for (CPin* pin : inside)
        pin->SetSelected(select);
    return static_cast<int>(inside.size());
}
