// The stepped-stencil step thicknesses of a design: one record per foil thickness in use, to which
// step areas and step outlines (polygons of the paste layers) point by their identifier. The
// layer table holds the list; the design file keeps it in its "$StencilStepData" section, one
// record a line ("ThicknessData2"; the older "ThicknessData1" and "ThicknessData" are read too).
#pragma once

#include <optional>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include "core/StringTable.h"

class CDbItem;
class CLayer;
class CLayerTable;

struct CST_Data {
    int Id = -1;
    int Thickness = 12700;  // database units
    bool UseOwnColours = true;
    int TopColour = 0, BottomColour = 0;  // indexes of the named colour table
    STRID ShapeSet = 0;  // the stencil shape set's name; 0 none
    bool ExportTopStep = true, ExportBottomStep = true, ExportTopCut = true, ExportBottomCut = true;
    std::string TopStepName, BottomStepName, TopCutName, BottomCutName;

    // The thickness in the stencil thickness units (ThicknessToText).
    std::string GetThicknessText() const;
    // The newest line form, without a line end.
    std::string FormatRecord() const;
};

// A record with its values and the next identifier; a colour given as -1 takes the palette entry
// Id mod 16 (top) or 16 + Id mod 16 (bottom).
CST_Data NewStepThickness(int thickness, bool useOwnColours = true, int topColour = -1, int bottomColour = -1,
                          STRID shapeSet = 0);
// The last identifier handed out (a session value, 0 at the start).
int StepThicknessIdCounter();
// A record read with this identifier: later records never reuse it.
void RaiseStepThicknessIdCounter(int id);

// A record with a longer shape-set or file name is refused.
constexpr std::size_t kMaxStepText = 1023;

// A record from one line; nothing when its keyword, numbers or texts do not read.
std::optional<CST_Data> ParseStepThicknessRecord(std::string_view line);
// Takes the next braced text off the front of the line: empty without "{" or without its "}".
std::string TakeBracedText(std::string_view& line);
// Reads record lines up to "$End" (or the end of the file) onto the list's end; false when a line
// did not read (it is dropped, the others are kept).
template <class NextLine>
bool ReadStepThicknessSection(std::vector<CST_Data>& list, NextLine next);
// A tab, the record and a line break for each record.
std::string WriteStepThicknessSection(const std::vector<CST_Data>& list);

// The first record with the identifier; null when none.
const CST_Data* FindStepThickness(const std::vector<CST_Data>& list, int id);
// The record at a 0-based position; null outside the list.
const CST_Data* GetStepThicknessAt(const std::vector<CST_Data>& list, int index);
// The destination becomes a copy of the source, identifiers included (a dialog's working list).
void CloneStepThicknessList(std::vector<CST_Data>& destination, const std::vector<CST_Data>& source);
void DeleteStepThicknesses(std::vector<CST_Data>& list);
// Appends the incoming records; one whose identifier the list already holds takes a fresh one,
// so no two records share an identifier. The (old, new) pairs of the renamed records.
std::vector<std::pair<int, int>> AppendStepThicknesses(std::vector<CST_Data>& list, std::vector<CST_Data> incoming);

// Some polygon of the layer names the identifier (step areas and outlines both count).
bool IsStepThicknessUsedOnLayer(const CLayer* layer, int id);
// Used on the top paste layer, else on the bottom one; a missing layer counts as unused.
bool IsStepThicknessUsed(const CLayerTable& table, int id);
// Every polygon of both paste layers naming the old identifier names the new one.
void ReplaceStepThickness(CLayerTable& table, int oldId, int newId);
// One record per thickness value, in the order of first appearance: of two, the lower identifier
// survives unless only the higher is used; step polygons of a dropped used record are re-pointed.
void MergeDuplicateThicknesses(CLayerTable& table);
// The colour index the view draws a step area of the record on the layer in: the record's own
// on its paste layer, else the layer's colour for the item.
int GetStepDrawColour(const CST_Data& record, const CLayer& layer, int layerColour);
// "Step\n" and the thickness text; empty without a record.
std::string StepAreaLabelText(const CST_Data* record);
// The label is drawn only when it is smaller than the area's extents on screen both ways.
bool StepAreaLabelFits(int textWidth, int textHeight, int extentsWidth, int extentsHeight);

// Every flash of the layer loses its step mark (-1).
void ClearLayerStepMarks(CLayer& layer);
// The first top and bottom copper layers; the top and bottom paste layers.
void ClearCopperStepMarks(CLayerTable& table);
void ClearPasteStepMarks(CLayerTable& table);
// A paste layer with an undeleted step area; false for every other layer type.
bool HasStepAreas(const CLayer& layer, const std::vector<CST_Data>& list);

// The stencil thickness the report and the stencil dialogs start with ("Paste Layer Report",
// "Thickness"; 12700 when missing or not positive).
int GetReportThickness();
void SetReportThickness(int thickness);
// A text in the stencil thickness units to database units; empty gives 0.
int TextToThickness(std::string_view text);

// Clearances and corner radius of new step areas, per user ("Step Area Thickness").
struct CStepAreaSettings {
    int SelectedClearanceX = 25400;
    int SelectedClearanceY = 25400;
    int UnselectedClearanceX = 25400;
    int UnselectedClearanceY = 25400;
    int CornerRadius = 12700;
    bool UseCornerRadius = true;
    // Each key read with the current value as its default.
    void Load();
    bool Save() const;
};
// The run's record of the Define Step Area command (a session value).
CStepAreaSettings& StepAreaSettings();

// The record's thickness text; empty for none.
std::string GetStepThicknessName(const CST_Data* record);
// A length in the stencil thickness units with their decimals (the environment's stencil
// settings), trailing zeros and a last point removed when they ask for it.
std::string ThicknessToText(int thickness);
// The same with trailing zeros and a last point always removed (file names).
std::string ThicknessToFileText(int thickness);
// "Weld", "Inside", "Outside"; "<Unknown>" for anything else.
const char* GetStepOutlineKindName(int kind);

// A polygon filled as a region that names a record of the list.
bool IsStepArea(const CDbItem& item, const std::vector<CST_Data>& list);
// A stroked polygon naming a thickness with an outline kind (0 weld, 1 inside, 2 outside).
bool IsStepOutline(const CDbItem& item);

namespace stencilsteps {
bool ReadStepLine(std::vector<CST_Data>& list, std::string_view line, bool& ok, bool& end);
}

template <class NextLine>
bool ReadStepThicknessSection(std::vector<CST_Data>& list, NextLine next)
{
    bool ok = true, end = false;
    std::string line;
    while (!end && next(line))
        stencilsteps::ReadStepLine(list, line, ok, end);
    return ok;
}
