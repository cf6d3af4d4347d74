// Keeping the paste-shape tables of a library's footprints and devices in step with its shape
// sets: use counts, entries whose set or shape went or was renamed, and pins whose pad is off its
// centre.
#pragma once

#include <unordered_map>

#include "assembly/footprints/FootPrintLibrary.h"
#include "core/StringTable.h"

class CStencilShapeSet;

// How many footprints and devices use each shape of the set: every shape of the set starts at 0;
// each device (a footprint without devices: the footprint) adds one for each distinct shape its
// table chain assigns in the set. Shapes the set does not hold are not counted. Empty without
// such a set.
std::unordered_map<STRID, int> CountShapeUse(const CFootPrintLibrary& library, STRID shapeSet);

// Every table's entries checked against the library's shape sets: an entry of a set that is gone
// is deleted, an entry whose shape the set no longer holds becomes 0 and is deleted ("NoPaste"
// stays).
void ValidateShapeTables(CFootPrintLibrary& library);

// After the set's rename was set up (its and its shapes' pending names): every entry of the set
// under its present name takes the pending names; an entry whose shape the set does not hold is
// deleted; entries of shape 0 and "NoPaste" are passed over.
void RenameShapeSet(CFootPrintLibrary& library, const CStencilShapeSet& set);

// Pins without a paste justification whose placed pad is off its centre (more than 10 units in x
// or y) get justification 9, unless a shape assigned to the pin in some shape set of the library
// justifies itself. True when any pin changed.
bool MarkOffCentrePins(CFootPrint& footprint);
