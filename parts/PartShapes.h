// Where a part's footprint lands on the board: the design's footprint library, the footprint and
// device a part names, footprint points placed by the part, the part's pads, and its box.
#pragma once

#include <cstdint>

#include "core/TPt.h"
#include "core/TRct.h"
#include "model/PartBlock.h"

class CDbItem;
class CDevice;
class CFootPrint;
class CFootPrintLibrary;
class CLayer;
class CLayerTable;

// The design's footprint library; null when the design has none yet.
const CFootPrintLibrary* DesignFootprints(CLayerTable* design);
// The part's design: its owner, else the current one.
CLayerTable* PartDesign(const CPartBlock& part);
// Bottom parts' footprints are mirrored in x before the placement (the design file's setting).
bool DesignMirrorsBottomImplicitly(CLayerTable* design);

// The part's footprint (by its footprint number, else its device's) and device (by its device
// number, else the footprint's first); null when neither is known. Looked up by number through an
// index of the library, so that a design of 10^5 parts draws without a scan per part.
const CFootPrint* PartFootprint(const CPartBlock& part, const CDevice** device = nullptr);
// 1 when the footprint's typed pins are all through or blind, 2 when both kinds are there, 0 else.
int FootprintMountClass(const CFootPrint& fp);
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
