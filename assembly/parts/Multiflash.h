// A paste opening drawn as several flashes becomes one flash of a custom aperture, so that a pin's
// paste slot can hold it.
#pragma once

#include <vector>

#include "core/TRct.h"

class CDbFlash;

// The caption of the undo step that restores the flashes.
inline constexpr const char* kMultiflashUndoCaption = "Part Multiflash Replacement";
// The custom definition's name (made unique when the list has one of that name with another shape).
inline constexpr const char* kCompoundCustomName = "CompoundCustom";

// The flash's aperture box; its location alone when the aperture gives none.
TRct<int> MultiflashBox(const CDbFlash& flash);

// The flashes (of one layer, the first one's) deleted and one flash of a custom aperture made of
// them added at the integer centre of their united boxes, in one undo step. The aperture and its
// definition are found among equal ones or added before the step, so undo leaves them. Null, the
// flashes unchanged, when the list is empty, the flashes are not all on one stored layer, or no
// custom aperture can be made.
CDbFlash* ReplaceMultiflash(const std::vector<CDbFlash*>& flashes);
