// Test points: flashes on a side's test layer, each linked to the copper pad it tests through the
// properties "TP_UNIQID" (the other item's unique id) and "TP_LYRID" (the other item's layer id),
// set on both. The D-code probe map of the design gives each test point its probe code.
#pragma once

#include <cstdint>

class CApertureList;
class CDbItem;
class CLayer;
class CLayerTable;

// The aperture of a test point of that probe size: a one-ring moire turned 45 degrees, found or
// added at the first free user D-code; -1 when the list refuses it.
int MakeTestPointAperture(CApertureList& apertures, int size);
// The probe code of a D-code in the design's probe map; 1 when the D-code has none.
int GetProbeCode(int dcode);
// A flash on a layer that is not copper carrying either link property.
bool IsTestPoint(const CDbItem* item);
// The pad a test point names; null when its link is broken.
CDbItem* GetTestPointPad(const CDbItem* testPoint);
// The test point of a pad on its side's test layer (the installed netlist names that layer).
CDbItem* GetTestPoint(const CDbItem* pad);
int GetTestPointIndex(const CDbItem* pad);
inline bool HasTestPoint(const CDbItem* pad) { return GetTestPointIndex(pad) != -1; }
