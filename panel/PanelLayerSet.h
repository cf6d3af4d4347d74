// Panel layer sets: named groups of panel layers and what the panel generation lays on them
// outside the board images (a vent or thieving pattern, robber bars along the panel sides, a
// clearance cut into negative planes), their "$PanelLayerSet" records, the conversion of
// imported CAM350 vents and the services of the macro keywords that define a set.
//
// The negative-plane clearance is one distance inward from the panel outline: a positive value
// shrinks the panel area by it. Files and the registry have always stored it so; the macro
// keyword and the set-up page take the same value.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/TRct.h"
#include "layers/LayerSet.h"
#include "panel/VTPattern.h"

class CApertureList;
class ILayerTableListener;
class CLayer;
class CLayerTable;
class CPanelData;
class CPolygon;

// A layer whose name begins with "KeepOut" (case-blind) gets nothing; the others keep clear of it.
bool IsKeepOutLayer(const CLayer* layer);

// One "$PanelLayerSet" record may hold at most this many layer rows; longer lists fail it. A
// panel keeps at most kMaxPanelLayerSets records from a file.
constexpr std::size_t kMaxPanelLayerSetRows = 4096;
constexpr std::size_t kMaxPanelLayerSets = 4096;

// A layer row as the file saved it, before the design's layers are known: the number (from 0)
// and the layer type.
struct tagSAVEDPANELLAYER {
    int number = -1;
    int type = 0;
    bool operator==(const tagSAVEDPANELLAYER&) const = default;
};

// A vent definition of an imported CAM350 design, its layers already turned into design layer
// numbers by the import.
struct tagCAM350VENT {
    struct DotRow {
        bool present = false;
        int shape = 0;  // aperture shape: 0 round, 1 square
        int size = 0, step = 0, offset = 0;
    };
    struct HatchLine {
        bool enabled = false;
        int width = 0, spacing = 0;
        double angle = 0;
    };
    std::string name;
    int kind = 0;  // 1 dots, 2 hatch lines, any other solid
    int edgeClearance = 0, imageOffset = 0, symbolOffset = 0, robberBarWidth = 0;
    TPt<int> patternOffset{0, 0};
    bool negative = false, border = false, outline = false, wholeDots = false, patternOffsetSet = false;
    DotRow dotRows[2];
    int rowDistance = 0;
    HatchLine hatchLines[3];
    std::vector<int> layers;
};

class CPanelLyrSet {
public:
    // "UnNamed", the registry defaults of section "Advanced Panel", no active pattern.
    CPanelLyrSet();
    explicit CPanelLyrSet(std::string_view name);
    ~CPanelLyrSet();
    CPanelLyrSet(const CPanelLyrSet&) = delete;
    CPanelLyrSet& operator=(const CPanelLyrSet&) = delete;

    // Everything but the current and preview state; the target's layers become this set's.
    void CopyTo(CPanelLyrSet& target) const;

    std::string GetName() const { return layerSet.GetNameText(); }
    void SetName(std::string_view name);
    // The layer numbers (from 0), in the order they were added.
    const std::vector<int>& Layers() const { return layerSet.members; }
    void AddLayer(int number);
    void ClearLayers();

    // 1 dot, 2 hatched, 3 star burst, 4 solid; anything else none.
    void SetPatternType(int kind);
    int GetPatternType() const { return m_activeKind; }
    CVTPattern* GetActivePattern();
    const CVTPattern* GetActivePattern() const;
    CVTPattern* GetPattern(int kind);
    // A copy into this set's pattern of that kind, which becomes active (an unknown kind: none).
    void SetPattern(const CVTPattern& pattern);

    bool HasNegPlaneLayer(const CLayerTable& table) const;
    // Left, right, top, bottom strips inside the panel rectangle; false with robber bars off.
    bool GetRobberBarStrips(const TRct<int>& panel, TRct<int> strips[4]) const;

    CLayer* GetPreviewLayer();
    void DeletePreviewLayer();

    // The body after "$PanelLayerSet" (indented as the design file has it) and back. A failed
    // Read keeps the fields read before the line that failed; error says which line and why.
    void Write(std::string& out, const CLayerTable* table) const;
    bool Read(CPatternLineReader& in, const CApertureList* apertures, std::string* error);

    // Numbers to the table's unique ids (toNumbers false) and back; a layer gone is left out.
    void RemapLayers(const CLayerTable& table, bool toNumbers);

    // The rows read and not yet matched to the design's layers; ResolveSavedLayers matches them.
    const std::vector<tagSAVEDPANELLAYER>& SavedLayers() const { return m_saved; }
    // Each saved row becomes a layer of the table (ResolveLayer); rows that match none are left
    // out with a log line.
    void ResolveSavedLayers(CLayerTable& table);
    // The saved layer's place in the design: its own number when of the saved type, else the
    // first layer of the type not yet in this set, else its own number when of type Other, else
    // the first Other not yet in the set; -1 when none.
    int ResolveLayer(const CLayerTable& table, int number, int type) const;

    // Fills this set from one CAM350 vent; true when something could not be converted (each
    // such thing logged as an error line naming the vent).
    bool FromCam350Vent(const tagCAM350VENT& vent);

    // Lays this set's negative-plane clearance, pattern and robber bars onto its layers.
    void GenerateNegPlaneClearance(const CPolygon* outline, CLayerTable& table);
    void GenerateVentThieving(const CPolygon* outline, CLayerTable& table);
    void GenerateRobberBars(const TRct<int>& panel, CLayerTable& table);

    CLayerSet layerSet;
    CVTPatternDot dot;
    CVTPatternHatched hatched;
    CVTPatternStarBurst starBurst;
    CVTPatternSolid solid;
    int32_t edgeClearance = 0;
    tagPATTERNCLEARANCES clearances;  // pattern: data, NC, V-score
    bool robberBar = false;
    int32_t rbWidth = 0;
    int32_t rbClearance = 0;
    tagPATTERNCLEARANCES rbClearances;  // robber bars: data, NC, V-score
    bool left = true, right = true, top = true, bottom = true;
    bool genNegPlaneClearance = false;
    int32_t negPlaneClearance = 0;
    bool current = false;
    bool previewCurrent = false;

private:
    int m_activeKind = kPatternNone;
    std::vector<tagSAVEDPANELLAYER> m_saved;
    std::unique_ptr<CLayer> m_preview;
};

class CPanelLyrSetList {
public:
    CPanelLyrSetList();
    ~CPanelLyrSetList();
    CPanelLyrSetList(const CPanelLyrSetList&) = delete;
    CPanelLyrSetList& operator=(const CPanelLyrSetList&) = delete;

    int GetCount() const { return static_cast<int>(m_sets.size()); }
    bool IsEmpty() const { return m_sets.empty(); }
    CPanelLyrSet* GetAt(int i) const;
    CPanelLyrSet& Append(std::unique_ptr<CPanelLyrSet> set);
    CPanelLyrSet& AppendNew();

    // The target's sets replaced by copies of these, in order.
    void CopyTo(CPanelLyrSetList& target) const;
    // Every set, in order, to the end of the target.
    void MoveTo(CPanelLyrSetList& target);
    void DeleteAll();
    CPanelLyrSet* FindByName(std::string_view name) const;
    std::unique_ptr<CPanelLyrSet> RemoveByName(std::string_view name);
    CPanelLyrSet* GetCurrent() const;
    void ClearCurrent();
    void SetCurrent(CPanelLyrSet* set);
    void DeletePreviewLayers();
    // Layer numbers to unique ids (toNumbers false) before the table's layers change, back after.
    void RemapLayers(const CLayerTable& table, bool toNumbers);
    void ResolveSavedLayers(CLayerTable& table);

    // Negative-plane clearances, patterns, robber bars of every set, then the Plane Neg layers'
    // generated items moved in front of their own. Polygon-library and memory exceptions of the
    // clearance and bar steps reach the caller.
    void Generate(const TRct<int>& panel, const CPolygon* outline, CLayerTable& table);

    // One new set per vent; one warning box after the last when any reported a problem.
    void AddCam350Vents(const std::vector<tagCAM350VENT>& vents);

    // The records inside "$PanelLayerSets". Read empties the list first; a record that fails is
    // left out with a log line (the sets before it stay) and false comes back.
    void Write(std::string& out, const CLayerTable* table) const;
    bool Read(const std::string& text, const CApertureList* apertures);

    // Same sets, settings and layers (the current and preview state not counted).
    bool SameAs(const CPanelLyrSetList& other) const;

private:
    std::vector<std::unique_ptr<CPanelLyrSet>> m_sets;
};

// Keeps the layer sets of a table's advanced panel on their layers while the table renumbers them
// (the composition root installs it).
ILayerTableListener& PanelLayerSetRenumbering();

// An imported CAM350 panel: one layer set per vent in the record's list, then, with a panel
// outline, the sets generated into the table.
void GenerateCam350LayerSets(CPanelData& record, const std::vector<tagCAM350VENT>& vents, CLayerTable& table);

// The design's advanced panel layer sets matched to its layers, once they are read.
void ResolvePanelLayerSets(CLayerTable& table);

// Every panel-generated item deleted, then the design's advanced panel layer sets generated
// again for its panel rectangle and outline. False, changing nothing, without an advanced panel
// or a layer-set list.
bool GenerateVentingThieving(CLayerTable& table);

// ---- the macro keywords that define a layer set (MDEFINEADVPANELLAYERSET and the DAPLS_ lines)
// A new set with the defaults becomes the one under definition (the previous one is freed).
CPanelLyrSet& MacroLayerSetBegin();
// Null when none is under definition.
CPanelLyrSet* MacroLayerSetUnderDefinition();
// Each does nothing when no set is under definition.
void MacroLayerSetAddLayer(CLayerTable& table, int number);
void MacroLayerSetAddLayerType(CLayerTable& table, int type);
void MacroLayerSetRobberBarEdge(int side);
void MacroLayerSetNegPlaneClearance(int32_t clearance);
// "Solid" or a pattern file path; false when no pattern kind reads the file.
bool MacroLayerSetVentThieving(const std::string& text, const CApertureList* apertures);
// The set goes into the design's advanced panel (made when missing), replacing one of its name.
bool MacroLayerSetDefineGo(CLayerTable& table);
