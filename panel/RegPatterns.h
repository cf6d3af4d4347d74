// The step-and-repeat groups of a panel's image instances, for the writers that step an image
// instead of writing every copy.
#pragma once

#include <string>
#include <vector>

#include "model/PanelBlock.h"

class CLayerTable;

// The live panel instances of the design's work layer grouped into patterns, one run per image
// file, rotation, mirror and flip; false when there is none.
bool FindRegPatterns(const CLayerTable* design, std::vector<CRegPattern>& out);
// The file name of the pattern block's image; empty without a block.
std::string GetRegPatternImageName(const CRegPattern& pattern);
