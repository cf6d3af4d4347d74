// A hole chart: the drilling legend of one NC layer drawn on a drawing layer. Its table has one
// data row per tool and plating of the layer's hits; its picture is one custom-aperture flash,
// and every hit gets a symbol flash. The design's charts are one list (front first).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "appsvc/Env.h"
#include "core/TPt.h"

class CApertureList;
class CDbItem;
class CLayer;
class CLayerTable;
class CNCTool;

// Column types.
enum HoleChartColumn : int {
    HCC_TOOL = 0,  // the dialog's first column only
    HCC_SYMBOL = 1,
    HCC_SIZE = 2,
    HCC_PLATED = 3,
    HCC_QUANTITY = 4,
    HCC_REMARKS = 5,
    HCC_USER = 6,
    HCC_FHS = 7,
    HCC_PLUS_TOL = 8,
    HCC_MINUS_TOL = 9,
};
// Justifications.
enum : int { HCJ_LEFT = 0, HCJ_RIGHT = 1, HCJ_CENTRE = 2 };

// Reserved item properties of chart flashes.
constexpr const char* kHoleChartIdProp = "$$HCUID";
constexpr const char* kHoleChartHitProp = "$$HCHID";
constexpr const char* kHoleChartToolProp = "$$HCTOOLNUMBER";
constexpr std::int32_t kHoleChartPlatedBit = 0x40000000;

constexpr const char* kHoleChartSymbolFile = "HoleChartSymbols.pxlb";
constexpr const char* kHoleChartDefaultTitle = "Hole Chart\n";

struct tagHCFIELD {
    int tool = 0;
    std::string text;
    int symbolDCode = -1;  // Symbol column: the row's aperture once made
};

struct tagHCCOLUMN {
    int type = 0;
    int justify = HCJ_LEFT;
    std::string label;
    int width = 0;
    std::vector<tagHCFIELD> fields;  // one per data row, top to bottom
};

struct tagHCTOOLINFO {
    CNCTool* tool = nullptr;
    int number = 0;
    int hits = 0;
    int plated = 0;
    int nonPlated = 0;
};

struct tagHCLAYOUT {
    int type = 0;
    std::string label;
    int justify = HCJ_LEFT;
    bool operator==(const tagHCLAYOUT&) const = default;
};
using HoleChartLayout = std::vector<tagHCLAYOUT>;

// The built-in column layout.
const HoleChartLayout& BuiltInHoleChartLayout();
// The process-wide default layout (a session value): filled on first use from the settings'
// "Col %d" values of "HoleCharts", else the built-in layout.
HoleChartLayout& DefaultHoleChartLayout();

// The symbol definitions of the library file: the application-data folder's, else the program's
// (share/pradelix). Read once per session; a missing or empty file is shown and logged.
const CApertureList& HoleChartSymbolLibrary();
int HoleChartSymbolCount();
// The folder the library was read from ("" when none).
std::string HoleChartSymbolPath();

class CHoleChart {
public:
    // The defaults, then the settings' defaults of "HoleCharts".
    CHoleChart();
    ~CHoleChart();
    CHoleChart(const CHoleChart&) = delete;
    CHoleChart& operator=(const CHoleChart&) = delete;

    // --- table
    // Counts the layer's hits per tool and plating; hits of tool 0, or above the table's highest
    // tool number, make no row (the latter logged).
    void CollectTools(CLayer& drill);
    void BuildColumns(const HoleChartLayout* layout);
    // Rebuilt from the tools, keeping the Symbol, Remarks and User texts of each tool.
    void UpdateRows();
    // Reload from the layer: default columns the first time, updated rows unless frozen.
    void LoadTools(CLayer& drill);
    int RowCount() const;
    int FindColumn(int type) const;
    HoleChartLayout Layout() const;

    // --- symbols of rows
    // The symbol D-code for a hit of the tool and plating (made on first use); -1 when no row.
    int FindSymbolDCode(CLayerTable& table, int tool, bool plated, bool live);
    int GetHitSymbol(CLayerTable& table, const CDbItem& hit, bool live);
    void ResetSymbolDCodes();
    // The symbol width of a row of that tool.
    int SymbolWidth(CLayerTable& table, int tool) const;

    // --- layers
    CLayer* DrillLayer(CLayerTable& table) const;
    CLayer* DrawingLayer(CLayerTable& table) const;
    CLayer* ImageLayer(CLayerTable& table) const;
    CDbItem* ImageItem(CLayerTable& table) const;

    void ClearSizes() { titleWidth = rowHeight = tableWidth = tableHeight = 0; }
    tagTEXT TextSettings() const;

    std::uint32_t id = 0;
    int titleWidth = 0, rowHeight = 0, tableWidth = 0, tableHeight = 0;
    std::uint32_t drawingLayerId = 0;
    std::uint32_t drillLayerId = 0;
    std::vector<tagHCCOLUMN> columns;
    std::vector<tagHCTOOLINFO> tools;
    std::uint32_t imageUid = 0;  // the picture flash's unique item id; 0 none
    int imageDCode = 0;
    std::string title;
    // Text settings.
    int textHeight = 254000, textWidth = 254000;
    std::int16_t rotation = 0, slant = 0, mirror = 0, option = 0;
    double lineSpacing = 1.0, charSpacing = 1.0;
    int fontKind = 0;
    std::string fontName;
    int measuredFontWidth = 0;
    TPt<int> anchor;
    int reuseDCode = 0;
    bool frozen = false;
    bool columnsInitialised = false;
    bool platedOnlyDefault = true;
    int symbolLineWidth = 10160;
    int symbolSize = 116840;
    bool proportional = false;
    double percentage = 75.0;
    int minSymbolSize = 50800;
};

// The settings' defaults of "HoleCharts" onto the chart.
void LoadHoleChartDefaults(CHoleChart& chart, CLayerTable* table);

// --- the design's charts (a session value), front first
std::vector<std::shared_ptr<CHoleChart>>& HoleChartList();
void LinkHoleChart(std::shared_ptr<CHoleChart> chart);
bool UnlinkHoleChart(const CHoleChart* chart);
void DeleteAllHoleCharts();
CHoleChart* FindNearestHoleChart(const TPt<int>& point);
CHoleChart* FindHoleChartAt(CLayerTable& table, const TPt<int>& point, bool visibleOnly);
CHoleChart* FindHoleChartByImage(const CDbItem& item);
bool IsLayerUsedByHoleChart(CLayerTable& table, std::uint32_t layerId);
