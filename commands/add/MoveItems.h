// Moving items by an offset, on their own layers or onto one destination layer, converted as
// copying converts them: the item is updated in place on its own layer; onto another layer its
// converted copy replaces it, and only when the copy added something.
#pragma once

#include <string>
#include <vector>

#include "core/TPt.h"

class CDbItem;

// One item: destination -1 keeps it on its own layer. True when the item moved. Here and below, the
// parts whose copper pads move are released first (after the no-undo question; a refusal moves
// nothing) and then follow by the offset where their pads are found again.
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

// ---- the Move command's destination ----

// The one destination layer of the Move command (-1: each item stays on its own layer).
int& MoveDestination();

// The "Move" dialog's model (dialog 5235): the "Move to Layer:" field.
class CMoveDialog {
public:
    // "Same" without a destination; else the destination's number plus one when it is a layer,
    // else the current layer's.
    void Open();
    // OK: the field's number minus one; "Same", any other text or no such layer give -1.
    void Accept();
    // The status-bar button's text: "Destination Layer(%d)..." with the destination plus one.
    static std::string ButtonText();

    std::string layerText;
};
