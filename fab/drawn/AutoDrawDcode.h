// The single-draw rules of the automatic drawn-pad conversion: the D-code that one horizontal or
// vertical draw paints, as a rectangle (square or rectangle pens) or an oblong (round pens).
#pragma once

class CApertureList;
class CDbItem;
class CLayer;

// A user D-code of the shape and sizes: first one of kind 1 (surface-mount) for Square, Rectangle
// and Oblong (0 for other shapes), then one of the other kind, else a new one of the first kind.
int FindOrAddAutoDrawShape(CApertureList& list, int shape, int width, int height);

// A draw of length 0 keeps its D-code; a Square or Rectangle pen drawn horizontally gives a
// Rectangle of length + pen width by the pen height, drawn vertically of pen width by length + pen
// height (the length's integer part); another pen or direction gives -1.
int AutoDrawRectangleDcode(CApertureList& list, const CDbItem& draw);

// A horizontal or vertical draw gives an Oblong of its extents (pen included), kind 1, unless an
// item of the layer of the same D-code within the draw's extents grown by the tolerance touches
// it; -1 then and for other directions.
int AutoDrawOblongDcode(CApertureList& list, CLayer& layer, const CDbItem& draw, int tolerance);
