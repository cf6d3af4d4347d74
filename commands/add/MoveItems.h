// Moving items by an offset, on their own layers or onto one destination layer, converted as
// copying converts them: the item is updated in place on its own layer; onto another layer its
// converted copy replaces it, and only when the copy added something.
#pragma once

#include <vector>

#include "core/TPt.h"

class CDbItem;

// One item: destination -1 keeps it on its own layer. True when the item moved.
bool MoveItemTo(CDbItem* item, const TPt<int>& offset, int destination, bool moveGroup, bool shiftHeld);

// The items of a select group (group) or a window, part instances left out, in one undo frame
// "Move Group" or "Move Window". When any went to another layer the log says "Moved %d items",
// or "Failed to move %d of %d items" as a warning when some stayed.
struct tagMOVECOUNTS {
    int movedAcross = 0;
    int failed = 0;
};
tagMOVECOUNTS MoveSelectedItems(const std::vector<CDbItem*>& items, const TPt<int>& offset, int destination,
                                bool group, bool shiftHeld);
