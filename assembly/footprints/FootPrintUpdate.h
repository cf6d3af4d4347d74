// Field-by-field updates of one footprint, device, pin or step record from another, as a library
// merge brings a matched footprint up to date: a field is copied only when it differs, and each
// returns whether anything was copied.
#pragma once

#include "assembly/footprints/FootPrintLibrary.h"

// Pads, names, mount type, side, paste justification and offset, the working values and the name
// parts; the drill only when the other pin has one. Location and transform stay. The paste and
// extents caches start over.
bool UpdatePinFrom(CPin& pin, const CPin& other);
// Key, flags, thickness and the four values, and copies of the polygons; nothing when both are
// the same.
bool UpdateStepDataFrom(CStepData& step, const CStepData& other);
// Records missing from the other list deleted, every record of the other found or made and updated.
bool UpdateStepListFrom(StepDataList& list, const StepDataList& other);
// The six texts and the colour; the paste shapes merged under the footprint's table when its pin
// count is the other's table's; the step list.
bool UpdateDeviceFrom(CDevice& device, const CDevice& other);
// Name, centroid, insertion point, reference-designator place, outline and its margin, tolerance
// and times; the points and the outline then moved by the offset from the other's first pin to
// this one's, so that they keep their place at this footprint's pins. Then the paste shapes
// merged, each pin updated from the other's pin of the same index, and the step list.
bool UpdateFootPrintFrom(CFootPrint& footprint, const CFootPrint& other);
