#pragma once
// What every section writer of an IPC-2581 export gets: the XML writer, the options, the step
// list with the step being written, the number and name formatting, and the state that sections
// share (hole and slot numbers, V-cut requirement sets, the open feature set).
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/StringTable.h"
#include "io/ipc2581/write/Ipc2581Options.h"
#include "libs/ipc2581/ReqSetElement.h"
#include "libs/xmlwriter/XmlWriter.h"

// The file's element names of a requirement set and of a reference to one, as the reader knows them.
inline constexpr std::string_view kReqSetElement = Mivvet::kReqSetElement;
inline constexpr std::string_view kReqSetRefElement = Mivvet::kReqSetRefElement;

class CApertureList;
class CAperture;
class CDbItem;
class CExternalNetPt;
class CLayer;
class CLayerTable;
class CPanelBlock;
class CPropertyList;
class CUserProp;

// A failure found while writing; its text is "IPC-2581 Export: " and the reason.
class COffspringExportException : public std::runtime_error {
public:
    explicit COffspringExportException(const std::string& reason) : std::runtime_error("IPC-2581 Export: " + reason) {}
};

// One Step of the document: the top step has no namespace and no panel block.
struct CIpc2581Step {
    std::string nameSpace;
    std::string name;
    const CLayerTable* design = nullptr;
    CPanelBlock* block = nullptr;
};

// A V-cut requirement set: one per distinct "^VCUT" value of a step.
struct CIpc2581VCut {
    std::string name;
    std::string nameSpace;
    STRID value = 0;
};

// The feature set a LayerFeature has open.
struct CIpc2581OpenSet {
    bool open = false;
    bool colourWritten = false;
    bool dark = false;
    int colour = 0;
    std::string net;
    std::string toolIdRef;
    int padUsage = 0;
    int vcutIndex = -1;
    STRID geometry = 0;
};

class CIpc2581Context {
public:
    CIpc2581Context(CXmlWriter& xml, CIpc2581Options options);

    CXmlWriter& xml;
    const CIpc2581Options options;
    // Features carry a "net" attribute; the step writer sets it per step.
    bool writeNets = false;

    // --- steps
    std::vector<CIpc2581Step> steps;
    // Makes step i current (namespace, design, aperture list).
    void SelectStep(std::size_t i);
    // The step being written; -1 before the first is selected.
    int CurrentStepIndex() const { return m_current; }
    // "" for the top step.
    const std::string& Namespace() const;
    // The current step's design; the global design before any step is selected.
    const CLayerTable* Design() const;
    CApertureList* Apertures() const;
    // The name of the step being written (the top step's until the first Step).
    std::string topStepName;
    // The panel blocks leading to the step being written: its own first, the outermost last.
    std::vector<CPanelBlock*> blockStack;
    // The hidden through-hole D-codes of the current design's external-net points over a plated
    // drill, made by the step preparation for this one export (the points stay as they are).
    std::unordered_map<const CExternalNetPt*, int> pointHoles;
    // The layers of the step being written that get a LayerFeature, chosen per step; kept here,
    // not in the design.
    std::unordered_set<const CLayer*> featureLayers;
    bool IsLayerFlagged(const CLayer* layer) const { return layer && featureLayers.count(layer) != 0; }

    // --- numbers and names
    // Millimetres with five decimals or inches with seven, trailing zeros and point cut.
    std::string FormatLength(int64_t units) const;
    // Thousandths of a degree as degrees with two decimals.
    static std::string FormatAngle(int thousandths);
    static std::string FormatReal2(double value);
    // The dictionary identifier of a D-code of the current aperture list ("NS0:Round_1").
    std::string PrimitiveName(int dcode) const;
    std::string NextHoleName();
    std::string NextSlotName();
    // The value divided by cos 22.5 degrees, rounded half away from zero.
    static int OctagonAcrossCorners(int value);
    // "%s_%d" of the layer's NC tool table name and the tool, else "Layer%dTool%d".
    static std::string ToolLayerName(const CLayer* layer, int tool);
    // The colour index for an item: its NC tool's colour when the setting asks, else the layer's.
    static int ItemDisplayColour(const CDbItem* item, const CLayer* layer, bool positive);
    // The design's user properties (the global design's own list for it); null for none.
    static const CPropertyList* DesignProperties(const CLayerTable* design);
    // Attributes; every value goes through EscapeXmlText.
    static CAttribute Attr(std::string_view name, std::string_view value);
    static CAttribute Attr(std::string_view name, int value);
    CAttribute LengthAttr(std::string_view name, int64_t units) const { return Attr(name, FormatLength(units)); }

    // --- elements; the revision decides whether a reference's name is text or attribute.
    void Begin(std::string_view name, const std::vector<CAttribute>& attributes = {}, std::string_view text = {});
    void Empty(std::string_view name, const std::vector<CAttribute>& attributes = {});
    void End();
    // Revision C: <element>name</element>; else <element name="name"/>.
    void WriteNameRef(std::string_view element, std::string_view name);
    // Throws COffspringExportException with the reason.
    [[noreturn]] static void Fail(const std::string& reason);

    // --- sections' shared state
    int nextHoleNumber = 1;
    int nextSlotNumber = 1;
    std::vector<CIpc2581VCut> vcuts;
    // The V-cut requirement set index of each V-Score draw that carries user properties (-1: none).
    std::unordered_map<const CDbItem*, int> vcutIndex;
    int VCutIndexOf(const CDbItem* draw) const
    {
        const auto it = vcutIndex.find(draw);
        return it == vcutIndex.end() ? -1 : it->second;
    }
    CIpc2581OpenSet set;
    // The "daz" properties of the open feature set (shared, not copied).
    std::vector<const CUserProp*> setAttributes;
    // NonstandardAttribute elements of the "daz" properties (revision B and later).
    void WriteNonstandardAttributes(const CPropertyList* properties);
    void WriteSetAttributes();
    bool SameSetAttributes(const CPropertyList* properties) const;
    void TakeSetAttributes(const CPropertyList* properties);

private:
    int m_current = -1;
};

// Every live item of the layer in store order (the browser's filters play no part).
void ForEachLiveItem(const CLayer& layer, const std::function<void(CDbItem&)>& each);

// Name tables the sections share.
// Shape codes 0-14 "Round" ... "Custom", else "Undefined".
const char* ApertureShapeName(int shape);
// "SQUARE" for codes 1 and 2, else "ROUND".
const char* DrillShapeName(int code);
// 0 "NONE" ... 15 "TESTPOINT", else "OTHER".
const char* PadUsageName(int code);
// Revision B1: PadUsageName; earlier ones keep codes 0-4 and 6 and give "NONE" else.
const char* PadUsageText(int code, int revision);
// The text of an interned id, "" for 0.
std::string StridText(STRID id);
