/*
 * Counts how often NC tools are used and gives the result in two forms, fixed-column text and
 * sortable dialog rows. Both take their cells from GetReportRowTexts, so a tool without hits
 * appears in neither. ToolUseReportText counts into copies of the tables, while CountReportHits
 * and the list's Fill count into the tables themselves. The format writer at the end resolves its
 * options, builds the text and writes it to a file.
 */
#include "io/nc/NcToolReport.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "io/nc/NcToolListModel.h"

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/Units.h"
#include "io/FormatWriter.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"
#include "platform/AtomicFile.h"
#include "platform/UiPort.h"

namespace {

constexpr tagNCREPORTCOLUMN kReportColumns[kNcReportColumns] = {
    {"Tool", false},  {"Size", false},    {"Type", false},     {"Usage", false},
    {"Legend", true}, {"Tol Plus", true}, {"Tol Minus", true}, {"Uses", true}};

const char* TypeWord(int type) { return type == kNcReportDrill ? "Drill" : type == kNcReportMill ? "Mill" : "NC"; }

// A tool that is neither drill nor mill passes both filters.
bool LeftOut(const CNCTool& tool, int type)
{
    return (type == kNcReportDrill && tool.type == NC_TOOL_MILL) ||
        (type == kNcReportMill && tool.type == NC_TOOL_DRILL);
}

std::vector<std::vector<std::string>> UsedRows(const CNCToolTable& table, int type)
{
    std::vector<std::vector<std::string>> rows;
    // Walking the numbers up to and including the maximum gives rows in ascending order; a gap
    // gives a null tool, for which no row comes back.
    for (int n = 0; n <= table.GetMaxToolNumber(); ++n) {
        const CNCTool* tool = table.FindTool(n);
        if (tool && LeftOut(*tool, type))
            continue;
        if (auto texts = GetReportRowTexts(tool))
            rows.push_back(std::move(*texts));
    }
    return rows;
}

// Aligns left for 0, right for 1 and centred otherwise. Text longer than the column is cut, so it
// cannot run into the next one; the line must already reach past the column. "Size" centred in a
// column of width 9 starting at 10 lands at 10 + (9 - 4) / 2 = 12.
void Place(std::string& line, int start, int width, const std::string& text, int align)
{
    const std::string cut = text.substr(0, static_cast<size_t>(width));
    const int len = static_cast<int>(cut.size());
    const int at = align == 0 ? start : align == 1 ? start + width - len : start + (width - len) / 2;
    line.replace(static_cast<size_t>(at), static_cast<size_t>(len), cut);
}

std::string ReportHead(const char* first, const std::string& layerLine)
{
    const tagDESIGNENV& env = GetDesignEnv();
    // The text in first has to end in its own line break, as "Design: " follows directly; so does
    // layerLine unless it is empty.
    return std::string(first) + "Design: " + env.DesignName + "\n" + layerLine + "Date:  " + GetTimeText() +
        "\nUnits: " + GetUnitsName() + "\n\n";
}

}  // namespace

const tagNCREPORTCOLUMN& NcToolReportColumn(int column)
{
    return kReportColumns[std::clamp(column, 0, kNcReportColumns - 1)];
}

std::optional<std::vector<std::string>> GetReportRowTexts(const CNCTool* tool)
{
    if (!tool || tool->hitCount <= 0)
        return std::nullopt;
    char number[32];
    // The padding makes the cell for tool 7 five characters wide: T7 and three blanks. SortBy
    // skips the leading T.
    std::snprintf(number, sizeof number, "T%-4d", tool->number);
    // The order must follow kReportColumns, since other code here reads index 4 as the legend and
    // index 7 as the uses.
    return std::vector<std::string>{number,
                                    FormatCoord(tool->size),
                                    ToolTypeText(tool->type),
                                    ToolUsageText(tool->usage),
                                    tool->GetLegendText(),
                                    FormatCoord(tool->tolPlus),
                                    FormatCoord(tool->tolMinus),
                                    std::to_string(tool->hitCount)};
}

std::string ToolTableBlock(const CNCToolTable& table)
{
    std::vector<std::vector<std::string>> rows;
    for (int n = 0; n <= table.GetMaxToolNumber(); ++n)
        if (auto texts = GetReportRowTexts(table.FindTool(n))) {
            // Only the text report says None; the dialog's rows keep an empty legend.
            if ((*texts)[4].empty())
                (*texts)[4] = "None";
            rows.push_back(std::move(*texts));
        }
    // Each column is as wide as its longest cell or heading, with five blanks between columns. If
    // the tool cells are five wide, the second column starts at 0 + 5 + 5 = 10.
    int width[kNcReportColumns], start[kNcReportColumns];
    for (int k = 0; k < kNcReportColumns; ++k) {
        width[k] = static_cast<int>(std::strlen(kReportColumns[k].heading));
        for (const auto& r : rows)
            width[k] = std::max(width[k], static_cast<int>(r[static_cast<size_t>(k)].size()));
        start[k] = k == 0 ? 0 : start[k - 1] + width[k - 1] + 5;
    }
    const size_t length = static_cast<size_t>(start[7] + width[7] + 1);
    std::string out;
    std::string line(length, ' ');
    for (int k = 0; k < kNcReportColumns; ++k)
        Place(line, start[k], width[k], kReportColumns[k].heading, 2);
    out += line + "\n";
    line.assign(length, ' ');
    for (int k = 0; k < kNcReportColumns; ++k)
        line.replace(static_cast<size_t>(start[k]), static_cast<size_t>(width[k]), static_cast<size_t>(width[k]), '=');
    out += line + "\n";
    for (const auto& r : rows) {
        // Place overwrites no more than its own cell, so the line is blanked before each row.
        line.assign(length, ' ');
        for (int k = 0; k < kNcReportColumns; ++k)
            Place(line, start[k], width[k], r[static_cast<size_t>(k)], kReportColumns[k].right ? 1 : 0);
        out += line + "\n";
    }
    return out;
}

std::string TotalUsesLine(long total)
{
    // A 64-bit long takes at most 20 characters, which makes 1 + 50 + 2 + 20 + 1 = 74 and leaves
    // room for the terminator.
    char buf[96];
    std::snprintf(buf, sizeof buf, "\n%50s: %8ld\n", "Total Uses", total);
    return buf;
}

std::string ToolUseReportText(const CLayerTable& design, const CNCToolTable* table, int type, int layer)
{
    const char* word = TypeWord(type);
    std::string text;
    long total = 0;
    char buf[400];
    if (layer >= 0) {
        CLayer* l = design.GetLayer(layer);
        const CNCToolTable* tools = l ? l->GetNCToolTable() : nullptr;
        if (!tools) {
            // The layer index counts from 0, the messages from 1.
            std::snprintf(buf, sizeof buf, "Specified layer, %d, is not an NC layer.", layer + 1);
            ShowMessage(MsgOk | MsgIconInformation, "Note", buf);
            return {};
        }
        CNCToolTable counted(*tools);
        counted.CountToolHitsOnLayerOf(*l, type, *tools);
        std::snprintf(buf, sizeof buf, "Layer %d: %s\n", layer + 1, l->GetName());
        text = ReportHead((std::string(word) + " Tool Use Report\n").c_str(), buf) + ToolTableBlock(counted);
        total = counted.TotalHits();
        // The text is already built here but is dropped when nothing was counted, so the caller
        // gets an empty string after the message.
        if (total == 0) {
            std::snprintf(buf, sizeof buf, "No %s data found on specified layer.", word);
            ShowMessage(MsgOk | MsgIconInformation, "Note", buf);
            return {};
        }
    } else if (table) {
        CNCToolTable counted(*table);
        counted.CountToolHitsOf(design, type, *table);
        text = ReportHead((std::string("Tool Table ") + word + " Use Report\n").c_str(), "") + ToolTableBlock(counted);
        total = counted.TotalHits();
        if (total == 0) {
            std::snprintf(buf, sizeof buf, "No %s data found on any layer using table %s.", word,
                          table->GetName().c_str());
            ShowMessage(MsgOk | MsgIconInformation, "Note", buf);
            return {};
        }
    } else {
        // One head covers all tables, and their blocks follow one another. A table without hits
        // still adds its headings and rules; the report is given up only when the sum over all
        // tables is zero.
        text = ReportHead((std::string("Combined ") + word + " Tool Use Report\n").c_str(), "");
        for (const auto& t : design.ToolTables())
            if (const CNCToolTable* tools = t->Self()) {
                CNCToolTable counted(*tools);
                counted.CountToolHitsOf(design, type, *tools);
                text += ToolTableBlock(counted);
                total += counted.TotalHits();
            }
        if (total == 0) {
            std::snprintf(buf, sizeof buf, "No %s data found on any layer.", word);
            ShowMessage(MsgOk | MsgIconInformation, "Note", buf);
            return {};
        }
    }
    return text + TotalUsesLine(total);
}

// Chooses its scope in the same order as ToolUseReportText: layer, then table, then all tables.
// For a layer without a tool table nothing is counted.
void CountReportHits(CLayerTable& design, CNCToolTable* table, int type, int layer)
{
    if (layer >= 0) {
        CLayer* l = design.GetLayer(layer);
        if (CNCToolTable* tools = l ? l->GetNCToolTable() : nullptr)
            tools->CountToolHitsOnLayer(*l, type);
    } else if (table) {
        table->CountToolHits(design, type);
    } else {
        for (const auto& t : design.ToolTables())
            if (CNCToolTable* tools = t->Self())
                tools->CountToolHits(design, type);
    }
}

void CNCToolReportList::Fill(CLayerTable& design, const std::vector<CNCToolTable*>& tables, int type, int layer)
{
    m_rows.clear();
    long total = 0;
    for (CNCToolTable* table : tables) {
        if (!table)
            continue;
        // If the index leads to no layer, the table is counted over the whole design, as for a
        // negative index.
        CLayer* l = layer >= 0 ? design.GetLayer(layer) : nullptr;
        if (l)
            table->CountToolHitsOnLayer(*l, type);
        else
            table->CountToolHits(design, type);
        for (auto& r : UsedRows(*table, type)) {
            // Has to come before the move, which gives the row's texts away. The text was made by
            // std::to_string, so std::stol can read it.
            total += std::stol(r[7]);
            m_rows.push_back(std::move(r));
        }
    }
    std::vector<std::string> totals(kNcReportColumns);
    totals[0] = "Totals:";
    totals[7] = std::to_string(total);
    m_rows.push_back(std::move(totals));
}

void CNCToolReportList::SortBy(int column)
{
    // The sort below ends one row before end(), so an empty list must not get there.
    if (m_rows.size() < 2 || column < 0 || column >= kNcReportColumns)
        return;
    // Clicking Size, Size, Uses sorts ascending, descending, ascending.
    m_descending = column == m_sortColumn ? !m_descending : false;
    m_sortColumn = column;
    auto number = [](const std::string& s, size_t from) { return LeadingNumber(std::string_view(s).substr(from)); };
    // Turns the shown word back into its value from 0 to 2, so the order follows those values and
    // not the alphabet; an unknown word counts as 0.
    auto typeOf = [](const std::string& s, int col) {
        for (int v = 0; v < 3; ++v)
            if (s == (col == 2 ? ToolTypeText(v) : ToolUsageText(v)))
                return v;
        return 0;
    };
    auto less = [&](const std::vector<std::string>& a, const std::vector<std::string>& b) {
        const std::string& x = a[static_cast<size_t>(column)];
        const std::string& y = b[static_cast<size_t>(column)];
        switch (column) {
        case 0:
            return number(x, 1) < number(y, 1);
        case 1:
        case 7:
            return number(x, 0) < number(y, 0);
        case 2:
        case 3:
            return typeOf(x, column) < typeOf(y, column);
        case 4:
            return x < y;
        default:
            return strcasecmp(x.c_str(), y.c_str()) < 0;
        }
    };
    // Descending swaps the arguments instead of negating less, so equal rows still compare as
    // equal and keep their earlier order.
    std::stable_sort(m_rows.begin(), m_rows.end() - 1,
                     [&](const auto& a, const auto& b) { return m_descending ? less(b, a) : less(a, b); });
}

namespace {

class CNcToolListFormatWriter final : public IFormatWriter {
public:
    std::string_view Name() const override { return "NC Tool List"; }
    std::vector<std::string> Extensions() const override
    {
        std::vector<std::string> list = SplitExtensionList(GetDesignEnv().Extensions.Lists[kExtReport]);
        if (list.empty())
            list.push_back("rep");
        return list;
    }
    bool Write(const CLayerTable& design, const WriteRequest& request) override
    {
        const auto* given = FormatOptionsAs<CNcToolReportOptions>(request.options);
        CNcToolReportOptions own;
        if (!given) {
            own.table = GetDesignEnv().ApReport.Table;
            own.layer = GetDesignEnv().ApReport.Layer;
        }
        const CNcToolReportOptions& options = given ? *given : own;
        // The field is mutable, so it can be reset and filled through the const options; a message
        // from an earlier write does not survive.
        options.error.clear();
        const CNCToolTable* table = nullptr;
        // An empty name leaves table null, which selects the layer or all tables. An unknown name
        // fails before any counting or writing.
        if (!options.table.empty() && !(table = design.FindNCToolTable(options.table.c_str()))) {
            options.error = "the design has no tool table " + options.table;
        } else if (WriteFileAtomically(request.path, ToolUseReportText(design, table, options.type, options.layer),
                                       &options.error)) {
            return true;
        }
        if (!given)
            AddLogLine("The tool report " + request.path + " was not written: " + options.error, LOG_ERROR);
        return false;
    }
};

}  // namespace

std::unique_ptr<IFormatWriter> MakeNcToolListFormatWriter() { return std::make_unique<CNcToolListFormatWriter>(); }
