// The free slots of an associated part's pin records filled by position: the copper pad on the
// other outer layer of a through-hole part and the paste pads under the bound pads; and the drill
// hits and opposite pads of through-hole parts.
#pragma once

#include <vector>

class CAnalysisErrorList;
class CDbFlash;
class CFootPrint;
class CLayer;
class CPartBlock;

// Pin i takes flash i in the slot of the flash's layer; pins without a flash, and the markers
// (D-code 0), stay free. Pin records are made for the footprint's pins when the part has none.
void BindPinsToFlashes(CPartBlock& part, const CFootPrint& fp, const std::vector<CDbFlash*>& flashes);
// Every pin of the footprint is a through-hole pin (false without footprint).
bool IsThroughHolePart(const CPartBlock& part);

// While one lives (an association run), pad binding finds each layer's flashes through one index
// of the layer, made on first use, instead of walking the layer for every part. The layers must
// not lose flashes meanwhile.
class CPadBindingRun {
public:
    CPadBindingRun();
    ~CPadBindingRun();
    CPadBindingRun(const CPadBindingRun&) = delete;
    CPadBindingRun& operator=(const CPadBindingRun&) = delete;
};

// On the first Top and Paste Top layers (top or through-hole parts) and the first Bottom and Paste
// Bot layers (unless a top surface part). True when anything was bound.
bool BindPads(CPartBlock& part);
// One layer, the slot taken from its type (false for a type without slot).
bool BindPadsOnLayer(CPartBlock& part, CLayer& layer);
bool BindPadsOnLayerSlot(CPartBlock& part, CLayer& layer, int slot);

// The design's drill layer for the part: of the NC layers holding drill hits or slots, the one
// with the most of them at the part; null when there is none.
CLayer* ChooseDrillLayer(const CPartBlock& part);
// Binds each padded pin's drill hit and opposite copper pad, the nearest within the tolerance
// square around the pad's centre. What is missing goes into one missing-pad error added to the
// list. True when nothing was missing.
bool BindThroughHole(CPartBlock& part, CAnalysisErrorList* errors, CLayer* drillLayer, int tolerance);
