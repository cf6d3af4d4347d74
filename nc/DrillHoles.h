// The drill holes of a design as circles in a layer's polygon list.
#pragma once

class CDrillData;
class CZandroPolyList;
class CZandroRect;

// The union of the boxes of the hole circles (radius (size + 1)/2) of every drill whose entry
// spans the layer; false, with the box untouched, when there is none.
bool GetDrillDataBox(int layer, CDrillData& drills, CZandroRect& box);

// Merges the circles of the holes spanning the layer into the list in place. A hole of a record
// with a tool or D-code runs clockwise and so cuts the list; one without adds a disc. The abort
// check runs after each entry; on an exception the list keeps what the polygon library left.
void AddDrillHoles(int layer, CDrillData& drills, CZandroPolyList& list);
