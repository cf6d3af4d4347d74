#pragma once
// The GenCAD 1.4 export of a design: gathering (pads, nets, shapes, pad stacks, vias, negative
// planes) into a model of GenCAD records, then the sections of the file written from that model
// and from the design. The file is written through the platform's atomic file: a failure leaves
// the old file as it was. Whatever the export adds to the design for its length (export D-codes of
// the footprint pins, their apertures) is undone when it ends, however it ends.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/TPt.h"
#include "core/TRct.h"
#include "io/FormatWriter.h"

class CDbItem;
class CDbPoly;
class CDrillData;
class CFootPrint;
class CDevice;
class CLayer;
class CLayerTable;
class CPartBlock;
class CPolygon;

// The via counter: every export starts it at 1, so two exports of one design are the same bytes.
int& GenCADViaCounter();

struct tagGENCADPADSTACKENTRY {
    int dcode = 0;
    int layer = 0;
    bool operator==(const tagGENCADPADSTACKENTRY&) const = default;
};

struct tagGENCADPADSTACK {
    std::string name;
    std::vector<tagGENCADPADSTACKENTRY> entries;
    // One entry applies to its own layer, two or more to every layer.
    bool AppliesTo(int layer) const
    {
        return entries.size() > 1 || (entries.size() == 1 && entries.front().layer == layer);
    }
};

struct tagGENCADVIA {
    int net = -1;  // index into the nets; -1: the pads have no net
    std::string name;
    int padstack = -1;
    TPt<int> at;
    int drill = 0;
};

// The pad of a pin that has no copper in the design: a pad stack without pads.
inline constexpr int kGenCADNoCopper = -2;
inline constexpr const char* kGenCADNoCopperPadstack = "NO_COPPER_Padstack";

struct tagGENCADPIN {
    std::string name;
    TPt<int> at;
    int dcode = -1;
    int layer = 0;
    double rotation = 0;
    bool operator==(const tagGENCADPIN&) const = default;
};

struct tagGENCADSHAPE {
    std::string name;
    int layer = 0;
    const CFootPrint* footprint = nullptr;
    std::vector<int> drills;  // per pin: the drill hit's size at its pad, 0 none
    std::vector<tagGENCADPIN> pins;
};

struct tagGENCADCOMPONENT {
    std::string name;
    const CPartBlock* part = nullptr;
    int shape = -1;
};

struct tagGENCADNET {
    std::string name;
    uint64_t designNet = 0;
    std::vector<CDbItem*> items;
};

// One exported polygon (a converted negative plane) with the net it was given.
struct tagGENCADPLANE {
    std::unique_ptr<CDbPoly> polygon;
    int net = -1;
};

class CGenCADExporter {
public:
    explicit CGenCADExporter(const CLayerTable& design);
    ~CGenCADExporter();
    CGenCADExporter(const CGenCADExporter&) = delete;
    CGenCADExporter& operator=(const CGenCADExporter&) = delete;

    // The whole export to the path. Throws CCommandAbortException when the file cannot be written
    // ("Could not open file", or the write's own reason); the old file then stays.
    void Export(const std::string& path);

    // Every gathering step in order (the drill data built first); the file is then WriteSections.
    void Gather();

    // --- the steps of Gather, public for the tests, in their order
    void PrepareFootprintPads();
    void MarkDCodeUsage();
    void NumberToolTables();
    void DefineBoard();
    void GatherExportItems();
    void GatherNets();
    void GatherParts();
    void GatherPadstacks();
    void ConvertNegativePlanes();
    // Gives a converted plane of the layer the net of the first via that lies in it or within
    // half its drill of its first edge.
    void AssignPlaneNet(int layer, tagGENCADPLANE& plane);
    // The file's text (every line ended by CR LF).
    std::string WriteSections();
    // Undoes PrepareFootprintPads; also run by the destructor when the export ended early.
    void ReleaseFootprintPads();

    // --- the model
    const std::vector<tagGENCADPADSTACK>& Padstacks() const { return m_padstacks; }
    const std::vector<tagGENCADVIA>& Vias() const { return m_vias; }
    const std::vector<tagGENCADSHAPE>& Shapes() const { return m_shapes; }
    const std::vector<tagGENCADCOMPONENT>& Components() const { return m_components; }
    const std::vector<const CDevice*>& Devices() const { return m_devices; }
    const std::vector<tagGENCADNET>& Nets() const { return m_nets; }
    const std::vector<tagGENCADPLANE>& Planes(int layer) const;
    bool BoardFromBorder() const { return m_boardFromBorder; }
    const TRct<int>& Board() const { return m_board; }
    // The layer's name in the file (cached for the export).
    const std::string& LayerName(int n) const;

private:
    struct Writer;
    friend struct Writer;

    void AddToNet(CDbItem* item);
    int FindOrAddPadstack(tagGENCADPADSTACK padstack);
    int FindOrAddShape(tagGENCADSHAPE shape);
    void NameLayers();
    // The non-empty copper layers but the negative planes, in table order.
    std::vector<CLayer*> CopperLayers() const;
    // The 1-based place of the layer's tool table among the design's; 0 without one.
    int ToolTableNumber(const CLayer* layer) const;

    const CLayerTable& m_design;
    std::unique_ptr<CDrillData> m_drills;
    bool m_padsPrepared = false;
    std::vector<tagGENCADPADSTACK> m_padstacks;
    std::unordered_map<std::string, int> m_padstackIndex;
    std::vector<tagGENCADVIA> m_vias;
    std::vector<tagGENCADCOMPONENT> m_components;
    std::vector<tagGENCADSHAPE> m_shapes;
    std::unordered_map<std::string, int> m_shapeIndex;
    std::vector<const CDevice*> m_devices;
    std::vector<uint8_t> m_flashed;
    std::vector<uint8_t> m_stroked;
    std::vector<tagGENCADNET> m_nets;
    std::unordered_map<uint64_t, int> m_netOfDesignNet;
    std::unordered_map<std::string, int> m_netByName;
    std::vector<CDbItem*> m_pads;  // the pad index: copper flashes in net, x, y, layer order
    std::unordered_set<const CDbItem*> m_viaItems;  // pads turned into vias
    TRct<int> m_board{0, 0, 0, 0};
    bool m_boardFromBorder = false;
    std::vector<std::vector<tagGENCADPLANE>> m_planes;  // by layer number
    std::vector<std::string> m_layerNames;
};

// File > Export > GenCAD after its questions: the export of the design to the path, reported
// through the message box and the log; true when the file was written.
bool ExportGenCADFile(const CLayerTable& design, const std::string& path);

// The registry's writer "GenCAD": the design to the request's path as ExportGenCADFile writes it;
// it takes no options.
std::unique_ptr<IFormatWriter> MakeGenCADFormatWriter();
