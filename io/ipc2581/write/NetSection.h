#pragma once
// Logical nets (component pins per net) and physical nets (pad points per net) of a step.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "io/ipc2581/write/Ipc2581Sections.h"

class CDbItem;
class CExternalNets;
class CExternalNetPt;

// A "PinRef" property value "component:pin;title": the component before the first colon, the
// pin up to the next semicolon, the title the rest; each part at most 255 characters (longer
// parts are cut). A value without a colon is all component; false when every part is empty.
struct CPinRefText {
    std::string component;
    std::string pin;
    std::string title;
};
bool ParsePinRefText(std::string_view value, CPinRefText& out);
// The PinRef attributes of such a value: pin, componentRef and title, each only when not empty.
std::vector<CAttribute> PinRefAttributes(const CPinRefText& ref);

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
// WritePhyNetGroup (cx) takes the process-wide external netlist for the current design.
// "AllPhyNets"; nothing when PhysicalNetlist is off or the design steps panels. External-net points
// on a side whose layer the design lacks are left out, with one log line giving their number.
void WritePhyNetGroup(CIpc2581Context& context, const CIpc2581NetSources& sources);

// The "PinRef" property of an item; false when it has none or it splits into nothing.
bool ItemPinRef(const CDbItem& item, CPinRefText& out);
