// Part steps: the step polygons the footprint library holds for a part's device or footprint
// and a shape set, placed on the part's paste layer as step areas.
#pragma once

#include <string>

#include "core/StringTable.h"

class CLayerTable;

struct PartStepResult {
    int parts = 0;  // parts that received step areas
    int errors = 0;
    std::string text;  // the result line
};

// One undo frame; the areas a part's earlier run placed are replaced. Areas this run placed for
// a neighbour stay.
PartStepResult GeneratePartSteps(CLayerTable& table, STRID shapeSet, bool top, bool bottom);
// The result in a box captioned "Generate Part Step Areas" (unless a macro runs) and in the log.
void ShowPartStepResult(const PartStepResult& result);
