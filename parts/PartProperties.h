// A part's properties in the properties bar: its own rows (designator, side, mirroring, binding,
// pins, angle, population, sizes, mount type), then, when it has a footprint, the footprint's and
// the device's rows and the part's user properties.
#pragma once

#include <vector>

#include "view/ItemQuery.h"

class CPartBlock;

std::vector<tagPROPERTYROW> PartPropertyRows(const CPartBlock& part);
// The bar cleared, titled "Item Properties(Part Instance)", filled with the rows and shown; a part
// without footprint fills the bar but does not bring it up.
void ShowPartProperties(const CPartBlock& part);
