// Where a part's footprint lands on the board: the design's footprint library (read once from
// its section as the design file kept it), the footprint and device a part names, footprint
// points placed by the part, the part's pads, and its box.
#pragma once

#include <cstdint>

#include "core/TPt.h"
#include "core/TRct.h"
#include "model/PartBlock.h"
#include "parts/Footprints.h"

class CDbItem;
class CLayer;
class CLayerTable;

// The design's footprint library; empty when the design has none or it cannot be read (said once
// in the log for that design file).
const CFootprintLibrary& DesignFootprints(CLayerTable* design);
// The part's design: its owner, else the current one.
CLayerTable* PartDesign(const CPartBlock& part);
// Bottom parts' footprints are mirrored in x before the placement (the design file's setting).
bool DesignMirrorsBottomImplicitly(CLayerTable* design);

// The part's footprint (by its footprint number, else its device's) and device (by its device
// number, else the footprint's first); null when neither is known.
const tagFOOTPRINT* PartFootprint(const CPartBlock& part, const tagFOOTPRINTDEVICE** device = nullptr);
// A point of the footprint placed by the part.
TPt<int> PlaceFootprintPoint(const CPartBlock& part, const TPt<int>& p);
// The pin's design item on the own side's copper layer, else on its paste layer (null: none).
CDbItem* PartPinItem(const CPartBlock& part, int pin, CLayer** layer = nullptr);
// The pads (associated) or the placed footprint pins (unassociated), united with the placed
// outline; empty when nothing is known.
TRct<int> ComputePartExtents(const CPartBlock& part);

class CPartGeometryProvider final : public IPartGeometry {
public:
    bool GetPartExtents(const CPartBlock& part, TRct<int>& out) override;
};
