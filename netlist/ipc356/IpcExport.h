// The IPC-D-356, -356A and -356B export of the design's netlist for bare-board testers: the
// exporter classes, the net-name aliases and the pad groups the feature records are made of.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/TPt.h"
#include "io/FormatWriter.h"

class CAtomicFile;
class CDbItem;
class CDrillData;
class CLayerTable;
class CNetList;
struct tagDRILLREC;
struct tagNETLIST_SETTINGS;

// Nets whose names do not fit columns 4-17 written under aliases NNAMEFFFFF, NNAMEFFFFE ...
class CNetNameMap {
public:
    // Aliases for the long names of the list's nets in its order, passing over names that a net
    // already has; false when the aliases ran out.
    bool Build(const CNetList& nets);
    void Clear();
    // The alias of a net; null when it is written under its own name.
    const std::string* Find(std::uint64_t net) const;
    // The alias, else the net's own name; empty for no net.
    std::string NameOf(std::uint64_t net) const;
    // A record carries the net: its alias is written.
    void MarkWritten(std::uint64_t net);
    struct Entry {
        std::uint64_t net = 0;
        std::string alias;
        bool written = false;
    };
    const std::vector<Entry>& Entries() const { return m_entries; }

private:
    std::vector<Entry> m_entries;
    std::unordered_map<std::uint64_t, std::size_t> m_index;
};

class CZandroPEdgeList;
class CZandroPoly;
class CZandroPolyList;

// A pad tested against one side's mask openings: covered, and the shape of the part left open
// when only a part is.
struct tagIPCMASKTEST {
    bool covered = false;
    bool partial = false;
    TPt<int> centre;
    int width = 0, height = 0;
    int rotation = 0;  // thousandths of a degree
    bool circle = false;
};

// The openings of one mask layer, by box, for the pads' tests.
class CIPC356MaskOpenings {
public:
    explicit CIPC356MaskOpenings(std::unique_ptr<CZandroPolyList> openings);
    ~CIPC356MaskOpenings();
    tagIPCMASKTEST Test(const CDbItem& pad, const TPt<int>& at) const;

private:
    struct Opening;
    std::unique_ptr<CZandroPolyList> m_list;
    std::vector<Opening> m_openings;  // by the left of their boxes
    int m_widest = 0;
};

// One copper flash taking part in the feature records.
struct tagIPCPADREC {
    TPt<int> pt;     // the flash's centre: groups, drills and masks go by it
    TPt<int> probe;  // where the pad's record puts it: the centre moved by the aperture's probe offset
    std::uint64_t net = 0;
    int layer = 0;
    int dcode = 0;
    CDbItem* item = nullptr;
    bool done = false;
};

enum class FeatureGroupKind { Single = 0, Through = 1, BlindTop = 2, BlindBottom = 3, Buried = 4 };

// The pads of one net at one place, one per layer, with the drill that joins them.
class CIPC356FeatureGroup {
public:
    CIPC356FeatureGroup(std::vector<tagIPCPADREC>& pads, CDrillData* drills, const CLayerTable& table,
                        int tolerance);
    // The next group from the cursor on; false when every pad is done.
    bool Next();

    std::vector<int> members;  // pad indices
    int firstLayer = -1, lastLayer = -1;
    FeatureGroupKind kind = FeatureGroupKind::Single;
    const tagDRILLREC* drill = nullptr;
    int drillDiameter = 0;

private:
    void DropLayerDuplicates(bool hasDrill);
    // Whether a pad other than `except`, not written yet, lies on that place.
    bool PadWaitsAt(const TPt<int>& at, std::size_t except) const;
    std::vector<tagIPCPADREC>& m_pads;
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> m_padsAt;  // by place
    CDrillData* m_drills;
    const CLayerTable& m_table;
    int m_tolerance;
    std::size_t m_cursor = 0;
    std::vector<const tagDRILLREC*> m_doneDrills;
};

// The base of the three variants: the file, the pads, the layer numbers and the name map.
class CIPC356Export {
public:
    // The export of the table's layers and nets (the table's net list found beforehand: see
    // PrepareIpc356Export) with a copy of the settings.
    CIPC356Export(const CLayerTable& table, const tagNETLIST_SETTINGS& settings);
    virtual ~CIPC356Export();
    CIPC356Export(const CIPC356Export&) = delete;
    CIPC356Export& operator=(const CIPC356Export&) = delete;

    // Writes the whole file beside its target and renames it over the target at the end: true
    // when the file was written completely. A failure leaves an existing file as it was.
    bool Run();
    // Asks whether to go on when clear conductor items will be left out; false on Cancel.
    bool ConfirmClearData();

    // The IPC layer number of a design layer: its position among the copper layers from 1; 0
    // for any other layer.
    int IpcLayer(int layer) const;
    // The text of the record lines written so far (for the writers' tests); the alias lines come
    // in at the end.
    const std::string& Text() const { return m_text; }

protected:
    virtual void WriteHeader();
    virtual void WriteNetShortComments();
    virtual void WriteFeatures() = 0;
    virtual void WriteConductors() = 0;
    virtual void AppendMidPointFlag(std::string& line, bool midPoint) = 0;
    void WriteAdjacency();

    // Field writers; a coordinate beyond the six-digit field stops the export.
    std::string Location(const TPt<int>& p) const;
    std::string Size(int v) const;
    std::string LayerNo(int layer) const;
    void WriteLine(std::string_view line);
    // Breaks a record into continuation lines ("078 ") at the last blank or "*" within the limit.
    void WriteWrapped(std::string record, std::size_t limit);
    void WriteCommonHeader();
    // Marks the place of the alias lines; they are put there at the end, for the nets a record
    // carries (an alias no record uses would rename a net of its bare number when read).
    void WriteAliases(std::size_t nameColumn);
    void InsertAliases();
    // The net's alias is needed when lines were written since `before`.
    void NoteRecords(std::size_t before, std::uint64_t net);

    void LoadFeatures();
    std::string GroupNetName(const CIPC356FeatureGroup& g) const;
    bool SkipForProbePoints(const CIPC356FeatureGroup& g) const;
    // The group's first member on a layer of that type; -1 when none.
    int MemberOfType(const CIPC356FeatureGroup& g, int type) const;
    int LayerType(int layer) const;
    bool DesignHasType(int type) const;
    bool IsMidPoint(const tagIPCPADREC& p) const;
    void AppendRefPin(std::string& line, const tagIPCPADREC& p) const;
    bool IsExportLayer(int layer) const;
    bool IsConductorLayer(int layer) const;

public:
    // The conductor path of a group of draws, arcs and polygons (every edge once).
    struct PathEdge {
        TPt<int> a, b, centre;
        bool arc = false;
        bool cw = false;
    };

protected:
    std::string BuildPath(const std::vector<PathEdge>& edges, bool arcsAsMidPoints) const;
    void CollectConductors(std::vector<CDbItem*>& out, bool withRaster) const;
    std::vector<PathEdge> ItemEdges(CDbItem& item) const;

    const CLayerTable& m_table;
    std::unique_ptr<tagNETLIST_SETTINGS> m_ownSettings;
    tagNETLIST_SETTINGS& m_settings;
    bool m_metric = false;
    bool m_radians = false;
    std::vector<tagIPCPADREC> m_pads;
    std::vector<int> m_layerNumbers;  // design layer -> IPC layer number
    CNetNameMap m_names;
    CNetList* m_nets = nullptr;
    std::unique_ptr<CDrillData> m_drills;
    void LoadMasks();
    // The pad tested against its side's openings (no openings: exposed).
    tagIPCMASKTEST TestMask(const tagIPCPADREC& p, bool bottom) const;
    std::unique_ptr<CIPC356MaskOpenings> m_topMask, m_bottomMask;
    std::unordered_map<const CDbItem*, std::pair<std::string, std::string>> m_refPins;
    std::string m_text;
    std::size_t m_aliasAt = std::string::npos;
    std::size_t m_aliasColumn = 0;
    std::unique_ptr<CAtomicFile> m_file;
};

class CIPC356AExport : public CIPC356Export {
public:
    using CIPC356Export::CIPC356Export;

protected:
    void WriteHeader() override;
    void WriteFeatures() override;
    void WriteConductors() override;
    void AppendMidPointFlag(std::string& line, bool midPoint) override;

private:
    void WriteTestPoint(const CIPC356FeatureGroup& g);
    // A plane's edges for its record: sized inward by the fill size, its outlines, voids and fill
    // rows. False when nothing is left (warned once per export).
    bool RasterEdges(CDbItem& item, std::vector<PathEdge>& edges);
    // The round aperture twice the fill size across that plane records name (added when missing).
    int FillDcode();
    void ConductorFailure();
    bool m_smallWarned = false;
};

class CIPC356BExport : public CIPC356Export {
public:
    using CIPC356Export::CIPC356Export;

protected:
    void WriteHeader() override;
    void WriteFeatures() override;
    void WriteConductors() override;
    void AppendMidPointFlag(std::string& line, bool midPoint) override;

private:
    void WritePad(const tagIPCPADREC& p, const char* covered, const char* exposed, const char* part, bool refPin);
    void WritePlaneOutlines();
    // One outline or void: the head, then its edges in reversed order.
    void WritePlaneOutline(const CZandroPEdgeList* contour, std::string line);
};

// What an export reads of the design made ready: the extents recomputed, the net list found, an
// adjacency distance below 1 the default in the settings.
void PrepareIpc356Export(CLayerTable& table, tagNETLIST_SETTINGS& settings);
// The exporter of a format (0 and 1 IPC-D-356A, 2 IPC-D-356B); null for any other. The first
// makes the design ready; the second takes it ready.
std::unique_ptr<CIPC356Export> MakeIpc356Exporter(CLayerTable& table, tagNETLIST_SETTINGS& settings);
std::unique_ptr<CIPC356Export> MakeIpc356Exporter(const CLayerTable& table, const tagNETLIST_SETTINGS& settings);

// The writer "IPC-D-356": the export of the options' record (CIpc356ExportOptions; none: the
// current export settings) to the request's path. The design's net list must have been found.
std::unique_ptr<IFormatWriter> MakeIpc356FormatWriter();

// The log line of a coordinate that does not fit the six-digit field.
std::string IpcCoordinateOverflowText(const TPt<int>& p);
