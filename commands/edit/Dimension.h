// Dimensions: the design's list of dimension records, the value text with its placeholders and
// escapes, the geometry of a dimension (dimension line, extension lines, arrowheads, text) made
// into one hidden custom aperture flashed on a "Drawing" layer, the upkeep when measured items
// change, the "$Dimensions" records of the design file, and the undo of every list change.
// Records name their items and graphic by layer id and slot index, never by address.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "appsvc/Env.h"
#include "core/TPt.h"
#include "core/TRct.h"
#include "layers/LayerTableListener.h"
#include "model/Dimensions.h"

class CDbItem;
class CLayer;
class CLayerTable;

// One node of the list: the record and the sequence numbers of its two items in the file being
// written (-1 not known).
struct tagDIMNODE {
    CDimension dim;
    int seq1 = -1;
    int seq2 = -1;
};
using DimensionList = std::vector<tagDIMNODE>;

// The design's list, head first (made empty on first use).
DimensionList& DesignDimensions(const CLayerTable& table);

// The number format of all dimension texts.
struct tagDIMPROPERTIES {
    int digits = 4;  // 0-6; 0 is the shortest form
    std::string imperial = "\"";
    std::string metric = "mm";
};
tagDIMPROPERTIES& DimensionProperties();
// The last dimension number given; reading a design raises it to the design's.
int& DimensionRunningNumber();
// Properties back to their defaults and the environment's template to a new record.
void InitDimensions();

// The arrow style names, in style order.
constexpr int kArrowStyleCount = 15;
const char* ArrowStyleName(int style);
// The two preview placement numbers of a style.
void ArrowStylePlacement(int style, int& a, int& b);
// The arrowhead of a style with its tip at p, pointing back along the angle (radians) with the
// D-code, and the stroke from 0.15 inch along the angle back to the head.
void DrawDimensionArrowhead(CLayer& layer, int style, const TPt<int>& p, double angle, int dcode);

// --- the list (every change in the open undo frame)
void AddDimensionToList(CLayerTable& table, const CDimension& record);
bool RemoveDimension(CLayerTable& table, std::size_t index);
void ClearDimensions(CLayerTable& table);
int CountDimensions(const CLayerTable& table);
// Index of the dimension whose graphic, or whose first or second item, is the item; -1 none.
int FindDimensionByGraphic(const CLayerTable& table, const CDbItem& item);
int FindDimensionOfItem(const CLayerTable& table, const CDbItem& item);
// Records the list as it is now in the open frame, so that one undo puts it back with its
// graphics and apertures. Nothing without a recording frame.
void RecordDimensionsUndo(CLayerTable& table);

// The item of a reference (null when gone).
CDbItem* DimensionItem(const CLayerTable& table, const tagDIMITEMREF& ref);
CDbItem* DimensionGraphic(const CLayerTable& table, const CDimension& dim);
tagITEMREF RefOfItem(const CDbItem& item);
// The area the graphic covers in the design (its aperture's drawing at the flash); empty without.
TRct<int> DimensionGraphicExtents(const CLayerTable& table, const CDimension& dim);

// --- measuring and text
double DimensionLength(const CDimension& dim);
// The value in inches or millimetres with the properties' digits and suffix.
std::string FormatDimensionValue(double lengthDb, bool metric);
// The template with "<>" (the value in the design's units) and "[]" (in the other system) filled
// and its backslash escapes made; the value alone when the template has nothing above a space.
// No lines without a template.
std::vector<std::string> DimensionTextLines(const CDimension& dim, bool designMetric);
std::string ExpandDimensionTemplate(const std::string& text, double lengthDb, bool designMetric);

// The polyline of the dimension line for a line position; the line position is set as the rule
// says.
std::vector<TPt<int>> DimensionPolyline(CDimension& dim, const TPt<int>& at);
// The text box in database units: corners top-left, bottom-left, bottom-right, top-left again
// are 0, 1, 2, 3 (4 repeats 0), hanging down from (0, 0).
struct tagDIMTEXTBOX {
    TPt<int> c[5];
    long width = 0;
    long height = 0;
};
tagDIMTEXTBOX MeasureDimensionText(CDimension& dim);
// The move that puts the measured box in its place for the line position.
TPt<int> DimensionTextOffset(const CDimension& dim, const tagDIMTEXTBOX& box, const TPt<int>& at);
// Where the ray from p towards the box's centre meets the box's outline (p when inside).
TPt<int> RayToBoxEdge(const TPt<int>& p, const tagDIMTEXTBOX& box);
// Arrows outside when the length is below the text extent and two arrows; the text off the line
// when it is below the text extent too. Not for Ordinate.
void FitDimensionText(CDimension& dim, const tagDIMTEXTBOX& box);

// --- items
// The reference points of an item picked at a point; false for an item without any.
bool GetItemRefPoints(const CDbItem& item, const TPt<int>& pick, const CDimension& dim, tagDIMITEMREF& ref);

// --- graphics
// A new aperture name ("Dimension%d") and the graphic built on the layer; false when no aperture
// could be made.
bool GenerateDimension(CLayerTable& table, CDimension& dim, CLayer& layer);
bool RegenerateDimension(CLayerTable& table, std::size_t index);
void UpdateAllDimensions(CLayerTable& table);
// Every dimension that measures the item: reference points taken again (same chosen point) and
// regenerated.
void UpdateItemDimensions(CLayerTable& table, const CDbItem& item);
// Every dimension that measures the item goes with its graphic and aperture (recorded).
void DeleteItemDimensions(CLayerTable& table, const CDbItem& item);
// Line positions and reference points move by the vector; with undo a record of kind 9.
void ShiftDimensions(CLayerTable& table, const TPt<int>& offset, bool undo);
void RemapDimensionDCodes(CLayerTable& table);

// --- the design file
void ResetDimensionItemNumbers(CLayerTable& table);
void NumberDimensionItems(const CDbItem& item);
std::string WriteDimensionSection(CLayerTable& table);
bool ReadDimensionRecord(CLayerTable& table, const std::string& line, const std::function<bool(std::string&)>& next,
                         const std::vector<tagITEMREF>& items, unsigned versionMajor,
                         const tagDIMMERGE* merge = nullptr);
void ReportOrphanedDimensions(CLayerTable& table);

// The model as the items, layers and design file see it (installed by the composition root),
// and the undo kinds of the list (registered with it).
class CDimensionModel final : public IDimensions, public ILayerTableListener {
public:
    CDimensionModel();
    void DropDimensionLinks(CDbItem* item) override;
    void UpdateDimensions(CDbItem* item) override;
    void RegenerateDimensions(CLayerTable* owner) override;
    void MoveItemDimensions(CDbItem* from, CDbItem* to) override;
    void ShiftDimensions(CLayerTable* owner, const TPt<int>& offset, bool undo) override;
    void DeleteItemDimensions(CDbItem* item) override;
    void UpdateItemDimensions(CDbItem* oldItem, CDbItem* newItem, bool redraw) override;
    bool ReadsDimensions() const override { return true; }
    void ResetDimensionItemNumbers(CLayerTable* owner) override;
    void NumberDimensionItems(const CDbItem* item) override;
    std::string WriteDimensionSection(CLayerTable* owner) override;
    bool ReadDimensionRecord(CLayerTable* owner, const std::string& line,
                             const std::function<bool(std::string&)>& next, const std::vector<tagITEMREF>& items,
                             unsigned versionMajor, const tagDIMMERGE* merge) override;
    void ReportOrphanedDimensions(CLayerTable* owner) override;
    void ClearDimensions(CLayerTable* owner) override;
    void LayerIdChanged(CLayerTable* owner, uint32_t oldId, uint32_t newId) override;
    int CountDimensions(const CLayerTable* owner) const override;
    // A table reset or freed takes its dimensions with it.
    void OnDesignDataReleased(CLayerTable& table) override;
};
// Registers the undo kinds of dimensions (once).
void RegisterDimensionUndoKinds();
