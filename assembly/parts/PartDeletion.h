// Deleting parts as one undoable change: undo puts each part back as it was written (designator,
// device, placement, pin records) with its instances, marks its pads as its own again and names
// its fiducials after it again; redo deletes it again. Parts are named by id, never by pointer.
#pragma once

#include <cstdint>
#include <vector>

class CLayerTable;

// Deletes the parts (ids of parts not found are passed over) and records one undo action for
// those deleted, inside the caller's frame when one is open. Answers how many were deleted.
int DeletePartsUndoable(CLayerTable& design, const std::vector<int32_t>& ids);
