// One layer cut to the area another layer covers: what lies inside it is kept (outside set) or
// cut away, the control area first grown or shrunk, and small leftovers dropped; the clip layer
// then holds only polygon items, and the whole change is one undo step.
#pragma once

class CLayer;

// Size (database units) shrinks the control area when positive and grows it when negative; with
// fill, the control layer's closed unfilled outlines count with their enclosed areas. Pieces
// narrower or lower than the minimum size (when above 0) are removed. False, and nothing changed,
// when either layer gives no polygons.
bool ClipLayerToLayer(CLayer& clip, CLayer& control, int size, bool outside, bool fill, int minimumSize);
