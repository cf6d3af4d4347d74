// The items that the TransCode command (a new D-code for items) changes: the process-wide list it
// fills, highlights and changes, collected by the command select filter in its layer or window mode.
#pragma once

#include "core/TRct.h"
#include "model/Browse.h"

// The TransCode command's item list.
CDbSelectedList& TransCodeItems();

// Replaces the list with the items that the current select filter passes on its layers, inside or
// crossing the window (busy indicator and "scanning..." meanwhile); their number.
int CollectTransCodeItems(const TRct<int>& window);

// The window of the layer mode: the whole 32-bit plane.
TRct<int> WholePlane();
