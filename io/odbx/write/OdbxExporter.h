#pragma once
// The ODB++(X) writer: one design as one XML document (layers with their NC tools, user symbols,
// one step "PCB" with datum, profile, packages, components, nets and the layers' features).
// The file replaces its target only when the whole document was written; a failed or aborted
// export leaves the old file.
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/TPt.h"
#include "io/FormatWriter.h"
#include "io/odbx/write/OdbxNames.h"
#include "libs/xmlwriter/XmlWriter.h"

class CDbItem;
class CFootPrint;
class CLayer;
class CLayerTable;
class CPartBlock;
class CPolygon;
struct tagADPRIM;

struct COdbxTool {
    int size = 0;
    bool plated = false;
};

struct COdbxNet {
    std::string name;
    std::vector<CDbItem*> items;
};

class CODBXExporter {
public:
    // The design written; its aperture list names the symbols.
    explicit CODBXExporter(const CLayerTable& design);
    ~CODBXExporter();
    CODBXExporter(const CODBXExporter&) = delete;
    CODBXExporter& operator=(const CODBXExporter&) = delete;

    // The header's TITLE (the design path; '"' becomes '_').
    void SetTitle(std::string title) { m_title = std::move(title); }
    // A fixed clock for the header's DATE and TIME (two runs then give the same bytes).
    void SetClock(std::time_t when) { m_clock = when; }

    // Throws CCommandAbortException: "Could not open file", "User Abort." (Escape confirmed
    // while the features are written) or the write failure; the target is then as before.
    void Run(const std::string& path, bool netsWanted, bool compact);

    // --- collected before the file is opened (read by tests)
    void CollectParts();
    void CollectSymbolsAndTools();
    void CollectNets();
    const std::vector<int>& SymbolDCodes() const { return m_symbolDCodes; }
    // 1-based, or -1.
    int GetToolNumber(int layerNumber, int size, bool plated) const;
    std::string GetToolName(int layerNumber, int size, bool plated) const;
    const std::vector<COdbxNet>& Nets() const { return m_nets; }
    const std::vector<CPartBlock*>& Parts() const { return m_parts; }
    // The part index and 0-based pin of a pad; false for a pad of no part.
    bool FindPartPin(const CDbItem* item, int& part, int& pin) const;

    // Layers that get a CAD_LAYER and a CAD_LYR_F: not empty, not Border, in layer order.
    std::vector<CLayer*> ExportedLayers() const;

private:
    struct FeatureSet {
        std::string net, usage, symbol;
        bool positive = true, plated = false;
        int tool = -1;
        // False until the layer's first set is written.
        bool written = false;
    };

    void WriteDocument();
    void WriteHeader();
    void WriteLayerList();
    void WriteSymbolList();
    void WriteSymbolSet(bool positive);
    void WriteShapeBegin();
    void WriteShapeEnd();
    void WriteCircleShape(int diameter, const TPt<int>& centre);
    void WriteRingShape(int outer, int inner, const TPt<int>& centre);
    void WritePrimitive(const tagADPRIM& prim);
    void WriteProfile();
    void WritePackageList();
    void WritePackagePad(const CFootPrint& fp, int pin);
    void WriteComponentList();
    void WriteComponent(const CPartBlock& part);
    void WriteLogicalNets();
    void WritePhysicalNets();
    void WriteLayerFeatureList();
    void WriteLayerFeatures(CLayer& layer);
    void WriteItem(CLayer& layer, CDbItem& item);
    void WriteFeatureSet(const std::string& net, const char* usage, const std::string& symbol, bool positive,
                         bool plated, int tool);
    void GerberSet(const CDbItem& item, const std::string& symbol, const char* usage = "NONE");
    void NcSet(int layerNumber, int size, bool plated);
    void WritePad(const TPt<int>& at, const std::string& symbol, int rotation, const std::string& pin);
    void WriteLine(const TPt<int>& s, const TPt<int>& e);
    void WriteArc(const TPt<int>& s, const TPt<int>& e, const TPt<int>& c, bool cw);
    void WriteOutline(const CPolygon& corners, bool asLines, bool hole);
    void WriteContour(const CPolygon& corners);
    void WriteLocation(const TPt<int>& at);
    void AddLayerTool(int layerNumber, int size, bool plated);
    std::string NetNameOf(const CDbItem& item);

    void Begin(const char* name, std::vector<CAttribute> attributes = {});
    void Empty(const char* name, std::vector<CAttribute> attributes = {});
    void End();

    const CLayerTable& m_design;
    CXmlWriter m_xml;
    std::string m_title;
    std::optional<std::time_t> m_clock;
    bool m_netsWanted = false;
    std::vector<int> m_symbolDCodes;
    std::map<int, std::vector<COdbxTool>> m_layerTools;
    // (layer, size, plated) to the 1-based tool number: every NC feature looks its tool up.
    static uint64_t ToolKey(int layer, int size, bool plated)
    {
        return (static_cast<uint64_t>(static_cast<uint32_t>(layer)) << 33) |
               (static_cast<uint64_t>(static_cast<uint32_t>(size)) << 1) | (plated ? 1u : 0u);
    }
    std::unordered_map<uint64_t, int> m_toolIndex;
    std::vector<CPartBlock*> m_parts;
    std::vector<const CFootPrint*> m_packages;
    std::unordered_set<const CFootPrint*> m_packageSet;
    std::unordered_map<const CDbItem*, std::pair<int, int>> m_pinOfItem;
    std::vector<COdbxNet> m_nets;
    COdbxNetNames m_netNames;
    FeatureSet m_set;
};

// Whether an item of a layer other than Border carries a net: the nets are then written.
bool OdbxDesignHasNets(const CLayerTable& design);

// The writer "ODB++(X)": the design as one file, titled with the design file's path, nets written
// when the design has any. It has no choices of its own (options are not read).
std::unique_ptr<IFormatWriter> MakeOdbxFormatWriter();
