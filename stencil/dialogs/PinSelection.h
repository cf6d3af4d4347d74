// Selecting the pins of a footprint shown in a preview: next and previous, all, and a window
// that selects or deselects the pins it holds. Pins without a pad are never selected.
#pragma once

#include "core/TRct.h"

class CFootPrint;

// Every selected pin deselected and the pin after the last selected one selected: the first pin
// when that was the last or when none was selected. The index selected, -1 without pins.
int SelectNextPin(CFootPrint& footprint);
// The pin before the first selected one: the last pin when that was the first or when none was.
int SelectPreviousPin(CFootPrint& footprint);
void SelectAllPins(CFootPrint& footprint);
void DeselectAllPins(CFootPrint& footprint);
// Of the pins whose extents lie wholly inside the rectangle (corners in any order): all selected
// when at most half of them (integer half) are selected, else all deselected. The number of pins
// inside.
int TogglePinsInRect(CFootPrint& footprint, const TRct<int>& rect);
