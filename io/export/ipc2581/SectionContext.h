#pragma once
// What the IPC-2581 section writers of a step's content get from the writer: the XML writer, the
// selected step's design, the options, the unit formatting and the names the frame makes.
#include <array>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/StringTable.h"
#include "core/TPt.h"
#include "libs/xmlwriter/XmlWriter.h"

class CLayer;
class CLayerTable;
class CTransform;
namespace pxdb {
class CBom;
}

// Indexes of the optional-section flags.
enum Ipc2581Section : int {
    IPC_SEC_PADSTACK_DEFINITIONS = 0,
    IPC_SEC_BOM_AVL = 1,
    IPC_SEC_COMPONENT_PACKAGES = 2,
    IPC_SEC_COMPONENT_ASSEMBLY = 3,
    IPC_SEC_LOGICAL_NETLIST = 15,
    IPC_SEC_PHYSICAL_NETLIST = 16,
    IPC_SEC_COUNT = 19,
};

// Function-mode codes.
enum Ipc2581Mode : int {
    IPC_MODE_FULL = 0,
    IPC_MODE_USERDEF = 1,
    IPC_MODE_BOM = 2,
    IPC_MODE_STACKUP = 3,
    IPC_MODE_DESIGN = 4,
    IPC_MODE_FABRICATION = 5,
    IPC_MODE_ASSEMBLY = 6,
    IPC_MODE_TEST = 7,
    IPC_MODE_STENCIL = 8,
};

// A reason that ends the export; its text starts "IPC-2581 Export: ".
class CIpc2581SectionError : public std::runtime_error {
public:
    explicit CIpc2581SectionError(const std::string& reason) : std::runtime_error("IPC-2581 Export: " + reason) {}
};

// One attribute, its value escaped.
CAttribute XmlAttr(std::string_view name, std::string_view value);
// The same for a number written with "%d".
CAttribute XmlAttr(std::string_view name, int value);

struct CIpc2581Context {
    explicit CIpc2581Context(CXmlWriter& writer) : xml(writer) { sections.fill(true); }

    CXmlWriter& xml;
    // The selected step's design (never null while a section writes).
    CLayerTable* design = nullptr;
    // That design's bill of materials, null when it has none.
    pxdb::CBom* bom = nullptr;
    // 0 (written "C"), 1 A, 2 B, 3 B1.
    int revision = 2;
    int functionMode = IPC_MODE_FULL;
    int functionLevel = 1;
    std::array<bool, IPC_SEC_COUNT> sections{};
    bool metric = true;
    bool writeNets = false;
    // The selected step's name.
    std::string stepName;
    // File-wide hole and slot numbers.
    int nextHoleNumber = 1;
    int nextSlotNumber = 1;

    // Supplied by the frame; the defaults are what a step without panel blocks needs.
    // The layer's name in the file.
    std::function<std::string(const CLayer&)> layerName;
    // The step name of a panel block's design (the block's name, lowered, made a step name).
    std::function<std::string(const std::string& blockName)> panelStepName;
    // ContainsParts of a design.
    std::function<bool(CLayerTable&)> containsParts;
    // Geometry elements of the frame: PrimitiveRef of a D-code, Location, Xform.
    std::function<void(int dcode)> writePrimitiveRef;
    std::function<void(const TPt<int>&)> writeLocation;
    std::function<void(const CTransform&, bool withOffsets)> writeXform;

    bool Section(int index) const { return index >= 0 && index < IPC_SEC_COUNT && sections[index]; }
    bool IsModeLevel(int mode, int level) const { return functionMode == mode && functionLevel == level; }
    // The length in the output unit, trailing zeros and point cut.
    std::string FormatLength(int units) const;
    std::string NextHoleName() { return "Hole" + std::to_string(nextHoleNumber++); }
    std::string NextSlotName() { return "Slot" + std::to_string(nextSlotNumber++); }
    std::string LayerName(const CLayer& layer) const;
};

// The text of a string id, "" for none.
std::string StridText(STRID id);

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

class CPropertyList;
// The design's user properties: its own list, else for the current design the session's list.
const CPropertyList* DesignProperties(const CLayerTable& design);
// The text of the design property of that name; false when the design has none.
bool FindDesignPropertyText(const CLayerTable& design, const char* name, std::string& out);
