// Step areas for part instances without a manual selection: the builder runs around the paste
// data under each part (or its pins' items), for every instance of a footprint or device, or for
// one instance. Opened from the view's part menu with a position in the thickness list.
#pragma once

#include <string>
#include <vector>

#include "core/TRct.h"

class CLayerTable;
class CPartBlock;
class CStepAreaBuilder;

// The part's extents, else the union of its pins' pads on its side; false when neither is known.
bool StepPartExtents(const CPartBlock& part, TRct<int>& out);

// One instance on its side's paste layer: a silent build inside the caller's undo frame. A failed
// build appends the part's reference designator to the list; false also without a paste layer.
bool AddPartStepRegion(CLayerTable& table, CPartBlock& part, CStepAreaBuilder& builder,
                       std::vector<std::string>& failed);

// Every instance of the footprint (device), top parts first, in one frame "Add Footprint Step
// Regions" ("Add Device Step Regions"); failures named in one warning. False when no part has it,
// a paste layer is missing or the settings dialog was cancelled.
bool AddFootprintStepRegions(CLayerTable& table, int footprintId, int thicknessIndex);
bool AddDeviceStepRegions(CLayerTable& table, int deviceId, int thicknessIndex);
// This instance alone, in the frame "Add Instance Step Region"; true also after a failed build.
bool AddInstanceStepRegion(CLayerTable& table, CPartBlock& part, int thicknessIndex);
