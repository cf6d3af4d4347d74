// "Add Hole Chart" (and "Modify Hole Chart"): what the dialog's fields hold, how they validate,
// the list of rows with its columns and their header menu, and what OK and Set As Default apply.
// The window (app/) only shows it.
#pragma once

#include <string>
#include <vector>

#include "docgraphics/HoleChart.h"

class CLayerTable;

constexpr const char* kHoleChartEmpty = "Chart can't be empty.";
constexpr const char* kHoleChartLineWidthTooSmall = "Symbol line width too small.";
constexpr const char* kHoleChartInvalidLayer = "Invalid";
constexpr int kMinHoleChartLineWidth = 2540;  // 0.001 inch
constexpr std::size_t kMaxHoleChartCellText = 79;

// One list column: its type (0 the Tool column), header and justification.
struct tagHCLISTCOLUMN {
    int type = 0;
    std::string header;
    int justify = HCJ_LEFT;
};

class CHoleChartDialog {
public:
    // Fills the fields from the chart (Add: the current drawing layer or the first, the chart's
    // drill layer or the first NC layer).
    CHoleChartDialog(CLayerTable& table, CHoleChart& chart, bool modify);

    const char* Caption() const { return m_modify ? "Modify Hole Chart" : "Add Hole Chart"; }
    bool Modify() const { return m_modify; }
    bool OkEnabled() const;
    bool ListEnabled() const { return m_drillLayer >= 0; }
    bool SizeEnabled() const { return !proportional; }
    bool PercentageEnabled() const { return proportional; }

    // --- layers
    // A layer number (0-based): an NC layer reloads the chart's tools with the default columns;
    // anything else shows "Invalid" and empties the chart.
    void SetDrillLayer(int n);
    void SetDrawingLayer(int n);
    // What the fields show (1-based, or "Invalid").
    std::string drillLayerText, drawingLayerText;

    // --- fields, as typed
    std::string title, height, width, rotation, slant, lineSpacing, charSpacing;
    std::string symbolSize, lineWidth, minSize, percentage;
    bool proportional = false;
    bool automaticUpdates = true;
    // A length field left: rewritten in database units with the design's decimals.
    void NormaliseLength(std::string& field, bool text);

    // --- the list: columns (0 the Tool column) and one row of texts per chart row
    std::vector<tagHCLISTCOLUMN> columns;
    std::vector<int> rowTools;
    std::vector<std::vector<std::string>> cells;  // cells[row][column]
    int FindColumnOfType(int type) const;
    void FillList();
    // Header menu.
    bool CanAddColumn(int type) const;
    bool AddColumn(int type, int at);
    bool DeleteColumn(int at);
    void RenameColumn(int at, const std::string& text);
    void SetAll(int at, const std::string& text);
    // Every FHS cell becomes its row's Size less the amount, with the design's decimals.
    bool SetFhsToSizeMinus(const std::string& amount);
    void Justify(int at, int justify);
    // The symbol picker's choice: a library symbol's number, else a letter from A.
    void ChooseSymbol(int row, int choice);

    // The warning OK gives, or "" when it closes and the chart took the fields.
    std::string Ok();
    // The settings' "HoleCharts" values from the fields; the default column layout follows.
    void SetAsDefault();

private:
    CLayerTable& m_table;
    CHoleChart& m_chart;
    bool m_modify;
    int m_drillLayer = -1;
    int m_drawingLayer = -1;
    HoleChartLayout ListLayout() const;
};
