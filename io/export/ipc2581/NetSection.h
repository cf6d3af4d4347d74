#pragma once
// Logical nets (component pins per net) and physical nets (pad points per net) of a step.
#include "io/export/ipc2581/SectionContext.h"

class CDbItem;
class CExternalNets;
class CExternalNetPt;

struct CIpc2581NetSources {
    // The step design's external netlist; null: the design's own nets.
    CExternalNets* externalNets = nullptr;
    // The D-code a point's PrimitiveRef names (the frame's hole D-code for a point with a hole);
    // none given: the point's pad D-code.
    std::function<int(const CExternalNetPt&)> pointDCode;
};

void WriteLogicalNets(CIpc2581Context& context);
// The PinRef (LogicalNetPin at revision code 0) of one flash of a net; nothing when it is no
// counted part pin and carries no usable "PinRef" property.
void WriteLogicalNetPin(CIpc2581Context& context, CDbItem& flash);
// "AllPhyNets"; nothing when PhysicalNetlist is off or the design steps panels. External-net points
// on a side whose layer the design lacks are left out, with one log line giving their number.
void WritePhyNetGroup(CIpc2581Context& context, const CIpc2581NetSources& sources);

// The "PinRef" property of an item; false when it has none or it splits into nothing.
bool ItemPinRef(const CDbItem& item, CPinRefText& out);
