// The stack-up editor's working copy: one row per design layer, the impedance definitions and
// the layers' references to them, the notes and the board information, built from the stack-up
// and its requirement sets and committed back into them. Also the drill spans of the stack-up page.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/StringTable.h"
#include "core/TList.h"
#include "layers/SUEValue.h"
#include "pxdb/stackup/StackupModel.h"

class CLayer;

// The icon of a layer type in every layer list.
int LayerTypeIconIndex(int layerType);
// The lists' icon of raster polygons, external-net points and design-wide rows (after the layer
// types' icons and the composite group's).
constexpr int kRasterPointIcon = 21;

class CSUEImpRef {
public:
    explicit CSUEImpRef(STRID name = 0) : name(name) {}
    // Into the first free slot (false when both are taken); the smaller number goes first.
    bool AddRefLayer(int layer);
    std::string Text() const;
    // The reference layers named by the requirement set's REF_PLANE_LAYER_ID properties.
    bool FillFromReqSet(const pxdb::CReqSet* reqSet);

    STRID name = 0;
    int refLayer1 = -1;
    int refLayer2 = -1;
    bool flag = false;
};

class CSUEImpDef {
public:
    // Made from requirement set entries: name 0, impedance allowed {1}, lengths {5,3,6,4,2}.
    CSUEImpDef();
    // A blank definition for reading a definition file.
    static CSUEImpDef Blank();

    bool Equals(const CSUEImpDef& o) const;
    bool Matches(const pxdb::CImpedanceReqSetEntry* entry) const;
    void SetName(STRID n);
    void SetTransmission(int t);
    void SetStructure(int s);
    void SetComment(const std::string& c);
    void SetImpedance(const SUEValue& v);
    void SetLineWidth(const SUEValue& v);
    void SetDiffPairSpacing(const SUEValue& v);
    void SetCoplanarSpacing(const SUEValue& v);
    void SetLineWidthType(int type);
    void SetDiffPairSpacingType(int type);
    void SetCoplanarSpacingType(int type);
    // The name from the values ("S_MMCi50w0.10"), made unique among the definitions; true when
    // a row's reference took the new name.
    bool MakeName(std::vector<CSUEImpDef*>& defs, std::vector<class CSUEStackupData*>& rows);
    std::string BaseName() const;
    std::string TipText() const;

    STRID name = 0;
    int transmission = 0;
    int structure = 0;
    SUEValue impedance;
    SUEValue lineWidth;
    SUEValue diffPairSpacing;
    SUEValue coplanarSpacing;
    std::string comment;
    bool changed = false;
};

class CSUENote {
public:
    explicit CSUENote(int kind = 0);
    std::string TypeText() const;
    std::string Text() const;
    void SetText(const std::string& text);
    bool Equals(const CSUENote& o) const;

    int kind = 0;  // 0 designer, 1 standard, 2 compliance
    bool flag = true;
    int generalType = 6;
    int complianceType = 6;
    pxdb::CReqSetProperty property;
};

class CSUEBoardInfo {
public:
    CSUEBoardInfo();
    SUEValue thickness;
    SUEValue minLineWidth;
    SUEValue minLineSpacing;
    STRID surfaceFinish = 0;
};

class CSUEStackupData {
public:
    CSUEStackupData() = default;
    CSUEStackupData(const CSUEStackupData&) = delete;
    CSUEStackupData& operator=(const CSUEStackupData&) = delete;
    void Fill(const CLayer* layer, pxdb::CStackupLayer* stackupLayer);
    bool IsCopper() const;
    bool IsDielectric() const { return layerFunction >= 4 && layerFunction <= 7; }
    unsigned LineColor() const;
    unsigned TextColor() const;
    std::string DkText() const;
    std::string DfText() const;
    void SetDk(const std::string& text);
    void SetDf(const std::string& text);
    void UpdateImpedanceText();
    CSUEImpRef* FindRef(STRID defName) const;

    std::string layerName;
    int layerNumber = -1;
    int layerTypeIcon = 0;
    pxdb::CStackupLayer* stackupLayer = nullptr;
    int thickness = 0;
    int layerFunction = 38;
    std::string material;
    STRID color = 0;
    std::string impedanceText;
    double dk = pxdb::kReqSetUnset;
    double df = pxdb::kReqSetUnset;
    std::vector<std::unique_ptr<CSUEImpRef>> impRefs;
};

struct tagREQSETNAMES {
    STRID standard = 0;
    STRID designer = 0;
    STRID compliance = 0;
    STRID boardInfo = 0;
};

class CStackupEditorData {
public:
    CStackupEditorData();
    CStackupEditorData(const CStackupEditorData&) = delete;
    CStackupEditorData& operator=(const CStackupEditorData&) = delete;
    ~CStackupEditorData();

    bool AskReqSetNames();
    void Load();
    // The line width, spacing and surface finish of the named requirement set (defaults without it).
    void LoadBoardInfo(STRID reqSetName);
    void Commit();
    int CountCopperRows() const;
    std::vector<CSUEStackupData*> RowPointers();

    std::vector<std::unique_ptr<CSUEStackupData>> rows;
    std::vector<CSUEImpDef*> impDefs;  // owned
    std::vector<std::unique_ptr<CSUENote>> standardNotes;
    std::vector<std::unique_ptr<CSUENote>> designerNotes;
    std::vector<std::unique_ptr<CSUENote>> complianceNotes;
    CSUEBoardInfo boardInfo;
    tagREQSETNAMES reqSetNames;
};

// The notes of the named requirement set (kind 0 designer: its "INSTRUCTION" entries; 1 standard:
// every general entry; 2 compliance: its compliance entries); none without that set.
void LoadReqSetNotes(int kind, STRID reqSetName, std::vector<std::unique_ptr<CSUENote>>& notes);

// Impedance definition lists.
CSUEImpDef* FindEqualDef(const std::vector<CSUEImpDef*>& defs, const CSUEImpDef& def);
CSUEImpDef* FindDefByName(STRID name, const std::vector<CSUEImpDef*>& defs);
// The definition a requirement set's impedance entries make (false when it has none).
bool MakeImpedanceDef(const pxdb::CReqSet& reqSet, CSUEImpDef& def);
// Definitions of the design's requirement sets, equal ones once (appended, owned by the caller).
void BuildImpedanceDefs(std::vector<CSUEImpDef*>& defs);
int DominantLengthType(std::vector<CSUEImpDef*>& defs, bool apply);
bool IsDefReferenced(STRID name, const std::vector<CSUEStackupData*>& rows);
void RenameRefs(STRID oldName, STRID newName, CSUEStackupData& row);

// Drill spans of the stack-up page: sequences of the first and last stack-up layer a drill goes
// through, placed in 16 lanes.
struct _DrillSpan {
    int first = -1;
    int last = -1;
};
inline constexpr int kDrillLanes = 16;
using DrillLanes = std::array<std::vector<_DrillSpan>, kDrillLanes>;
void BuildDrillSpans(DrillLanes& lanes, const std::vector<CSUEStackupData*>& rows);
// Places sorted spans into the lanes (the last step of BuildDrillSpans).
void PlaceDrillSpans(DrillLanes& lanes, std::vector<_DrillSpan> spans);
int LaneCount(const DrillLanes& lanes);
bool RowInLaneSpan(const DrillLanes& lanes, int lane, const CSUEStackupData& row);
