// V-cuts: Add V-Cut... (1371) asks for the design's V-cut defaults before the chain of V-cuts
// starts; a V-cut's own properties are edited through the same dialog.
#pragma once

#include "core/TPt.h"

class CDbItem;

constexpr int kCmdAddVCut = 1371;

// On a V-Score active layer the "V-Cut Properties" dialog on the design's defaults, and on OK the
// V-cut chain; elsewhere the note "Active layer is not \"V-Score\" type." (none under a macro)
// and nothing starts. True when the chain started.
bool RunAddVCutCommand();
// The dialog on the item's properties (the design's defaults with its "^VCUT" text read over
// them), "Apply to All" offered; OK writes them to the item, or to every draw of its layer.
// False for Cancel or a missing item.
bool EditVCutProperties(CDbItem* item);

// "Extend V-Cut..." and "Trim V-Cut..." of the view's pop-up menu: the dialog (only with Shift once
// its "Display this dialog only if shift key is pressed." was ticked), its values kept in the
// settings, then the item's ends moved (Trim: around the clicked point). Nothing for an item that
// is no draw or when the dialog is cancelled; true when the V-cut changed.
bool ExtendVCut(CDbItem* item);
bool TrimVCut(CDbItem* item, const TPt<int>& point);
