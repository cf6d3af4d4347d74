// Deleting parts as one undoable change: undo puts each part back as it was written (designator,
// device, placement, pin records) with its instances, marks its pads as its own again and names
// its fiducials after it again; redo deletes it again. Parts just made are recorded the other way
// round. Parts are named by id, never by pointer.
#pragma once

#include <cstdint>
#include <vector>

class CLayerTable;

// Deletes the parts (ids of parts not found are passed over) and records one undo action for
// those deleted, inside the caller's frame when one is open. Answers how many were deleted.
int DeletePartsUndoable(CLayerTable& design, const std::vector<int32_t>& ids);
// Every part of the design deleted at once (no search per part) under the same undo action.
int DeleteAllPartsUndoable(CLayerTable& design);
// Records one undo action for parts just made (ids of parts not found are passed over), inside
// the caller's frame when one is open: undo deletes them, redo puts them back as they were
// written. Answers how many were recorded.
int RecordPartsAddedUndo(CLayerTable& design, const std::vector<int32_t>& ids);
