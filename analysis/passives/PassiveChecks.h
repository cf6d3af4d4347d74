// The embedded-passive checks (types 111-118): each linked resistor flash of a passive layer is
// measured against the check's value, and a failing one becomes an error of the passive family
// in the pass's list. Registered with the analysis by the composition root.
#pragma once

#include "core/TPt.h"

class CAnalysisPass;
class CDbItem;
class CEPCheck;
class CLayerTable;

// Registers the run of every embedded-passive check type.
void RegisterPassiveCheckRuns();

// Runs the check over the linked resistor flashes of the layer; false when the run must stop
// (the to-copper check without a netlist while an abort is pending).
bool RunPassiveCheck(CEPCheck& check, CAnalysisPass& pass, int layerNumber);

// Measures one resistor flash; a failure is appended to the pass's errors (true).
bool CheckPassiveItem(CEPCheck& check, CAnalysisPass& pass, CDbItem* resistor);

// What the to-copper check asks before it runs on a "Passive Add" layer: a netlist in step with the
// layers, generated when the user agrees (installed by the composition root). Without it the check
// goes on with the nets as they are.
class IPassiveNetlist {
public:
    virtual ~IPassiveNetlist();
    virtual bool EnsureNetlist(CLayerTable& design) = 0;
};
// Null uninstalls.
void SetPassiveNetlist(IPassiveNetlist* netlist);

// The flash's aperture is a square or a rectangle.
bool IsRectangularFlash(const CDbItem* item);
// The flash lies on a "Passive Add" layer.
bool OnPassiveAddLayer(const CDbItem* item);
// The point d beyond `to` on the line from `from` through `to` (d < 0: back towards `from`, as
// ExtendLine gives it); `to` itself when both points coincide.
TPt<int> BarLinePointBeyond(const TPt<int>& from, const TPt<int>& to, int d);
