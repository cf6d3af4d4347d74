// A new part placed on the pads that form it: the design's way of adding a part block.
#pragma once

#include <string>
#include <vector>

class CAnalysisErrorList;
class CDbItem;
class CDevice;
class CFootPrint;
class CLayerTable;
class CPartBlock;

// Builds the part from its pad flashes (device may be null, refDes empty: both chosen), lists it
// in the design with one instance at the identity transform, marks the design modified and fits
// its placement to the pads. Null when it could not be built; construction errors go to the list.
CPartBlock* AddPartBlock(CLayerTable& design, const std::vector<CDbItem*>& flashes, int angle, CFootPrint* footprint,
                         CDevice* device, const std::string& refDes, CAnalysisErrorList* errors);
