// Parts built from the components an imported IPC-D-356 netlist names: every external-net point
// with a reference designator and a pin name is a pin of its component; each component is
// checked, given its side, a footprint and a device of the library, and placed on its pads. What
// cannot be built goes into the list "IPC Part Id Errors".
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "assembly/identify/IpcComponent.h"

class CAnalysisErrorList;
class CFlashIndex;
class CExternalNets;
class CLayerTable;

// The leading letters of a designator up to its first other character; empty for a name of
// letters only (or none).
std::string IpcRefDesPrefix(std::string_view name);

// One run's components in order of first appearance, its error list and the side answers.
class CIPCPartBuilder {
public:
    explicit CIPCPartBuilder(CLayerTable& design);
    // A list holding errors goes to the design's results (closed now); an empty one is dropped.
    ~CIPCPartBuilder();
    CIPCPartBuilder(const CIPCPartBuilder&) = delete;
    CIPCPartBuilder& operator=(const CIPCPartBuilder&) = delete;

    // Every point with both a reference designator and a pin name gives its component a pin.
    void ExtractParts(const CExternalNets& nets);
    void AddNetPoint(const std::string& refDes, const std::string& pin, const TPt<int>& at, int side);
    // With ignoreExisting a component named like a part of the design is dropped; every other one
    // is validated.
    void ValidateParts(bool ignoreExisting);
    // The parts built from the components still fit (a component missing a footprint pin builds
    // none and is not counted); a part that cannot be made stops the building.
    int BuildParts();

    // Checks one component: duplicate pin names (state 4), pins on both sides (state 1), the side
    // and its pads (state 2); the last failing check's state stands.
    void Validate(CIPCComponent& component);
    // The side of the component: through-hole ones are asked (unless a macro runs or the user
    // asked not to be asked again), then the pads are looked for on that side, else the other.
    bool ResolveSide(CIPCComponent& component);
    // Footprint, device, pads, rotation, part; made tells whether a part was made.
    bool BuildPart(CIPCComponent& component, bool& made);

    std::vector<CIPCComponent>& Components() { return m_components; }
    // Made with the first error ("IPC Part Id Errors", started now).
    CAnalysisErrorList& GetErrorList();
    bool HasErrorList() const { return m_errors != nullptr; }

    bool rememberedTop = true;
    bool askNoMore = false;

private:
    // The flashes of the top (bottom) copper layer, indexed once for the run; null without it.
    const CFlashIndex* Index(bool top);
    CLayerTable& m_design;
    std::unique_ptr<CFlashIndex> m_topIndex, m_bottomIndex;
    std::vector<CIPCComponent> m_components;
    std::unordered_map<std::string, std::size_t> m_byName;
    std::unique_ptr<CAnalysisErrorList> m_errors;
};

struct IpcIdentifyResult {
    bool ran = false;  // false: refused or cancelled before anything was built
    int total = 0;
    int built = 0;
    std::string message;
};
// The command: the refusals and questions, the three phases, the note or warning with the count.
IpcIdentifyResult IdentifyPartsFromIPC(CLayerTable& design);
