// The netlist compare run and the two operations that carry a clean compare back into the design.
#pragma once

#include <vector>

#include "core/StringTable.h"

class INetlistCompareSource;

// The internal nets the netlist-compare errors of the design's results name: every net an open
// spans, the net of every short. Names may repeat.
std::vector<STRID> CollectErrorNets();

// The external net names onto the design's nets and items; fromCompare words the question asked
// when the compare was not successful. False when nothing was applied.
bool ApplyExternalNetNames(bool fromCompare);
// Each pad's reference(pin), or its external net's name, as its user data.
bool ApplyExternalNetData(bool fromCompare);

// What the netlist group needs before its checks: the netlist up to date, the points matched.
INetlistCompareSource& ProgramNetlistCompareSource();
