// The NC tool usage report: how often each tool of the design's tables is used, as the report
// dialog's rows and as the fixed-column text.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

class CLayerTable;
class CNCTool;
class CNCToolTable;

// 0 NC (every tool), 1 Drill (Mill tools left out), 2 Mill (Drill tools left out).
enum NcReportType : int { kNcReportAll = 0, kNcReportDrill = 1, kNcReportMill = 2 };

constexpr int kNcReportColumns = 8;
struct tagNCREPORTCOLUMN {
    const char* heading;
    bool right;
};
const tagNCREPORTCOLUMN& NcToolReportColumn(int column);

// The eight texts of a tool's row; nothing for no tool or a tool without hits.
std::optional<std::vector<std::string>> GetReportRowTexts(const CNCTool* tool);

// One table's block: centred headings, "=" rules and a line per used tool.
std::string ToolTableBlock(const CNCToolTable& table);
// "\n%50s: %8ld\n" with "Total Uses".
std::string TotalUsesLine(long total);

// The report text: the layer's (layer >= 0), else the table's, else all tables'; empty when
// nothing was used (the box that says so is shown).
std::string ToolUseReportText(CLayerTable& design, CNCToolTable* table, int type, int layer);

// The report dialog's list: rows of texts, the last one "Totals:".
class CNCToolReportList {
public:
    // Counts with the type as filter on the layer (>= 0) or over every layer.
    void Fill(CLayerTable& design, const std::vector<CNCToolTable*>& tables, int type, int layer);
    const std::vector<std::vector<std::string>>& Rows() const { return m_rows; }
    // A click on a heading: again toggles descending; "Totals:" stays last.
    void SortBy(int column);

private:
    std::vector<std::vector<std::string>> m_rows;
    int m_sortColumn = -1;
    bool m_descending = false;
};
