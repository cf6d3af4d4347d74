// The NC tool usage report: how often each tool of the design's tables is used, as the report
// dialog's rows and as the fixed-column text.
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "io/FormatOptions.h"

class CLayerTable;
class IFormatWriter;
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
// nothing was used (the box that says so is shown). The hits are counted into copies of the
// tables: the design is not changed.
std::string ToolUseReportText(const CLayerTable& design, const CNCToolTable* table, int type, int layer);
// The same counts into the design's own tables, where the tool data and the tree show them after a
// report; says nothing.
void CountReportHits(CLayerTable& design, CNCToolTable* table, int type, int layer);

// The options of the writer "NC Tool List": the report of ToolUseReportText. Without options it
// writes the report the environment's table and layer name, over every tool, and logs a failed
// write. With options a failed write is left to the caller, which says so in its own words.
class CNcToolReportOptions final : public CFormatOptions {
public:
    int type = kNcReportAll;
    std::string table;  // a table's name; empty: the layer's table or all tables
    int layer = -1;
    mutable std::string error;  // why the file was not written
};

// Registered in the program's format registry by the composition root: the writer "NC Tool List".
std::unique_ptr<IFormatWriter> MakeNcToolListFormatWriter();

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
