/*
 * Builds the printed page of one analysis error as plain data: a view rectangle, layer numbers and
 * text rows with row and column. BuildAnalysisPrintPage collects the item texts first, because
 * that step can change which layer counts as the first, and only then validates the layers and
 * writes the rows. The top rows have fixed numbers; from row 9 a running counter places the rest,
 * and AnalysisPrintItemRows continues at the row where it stops.
 */
#include "analysis/AnalysisPrintPage.h"

#include <cstdio>
#include <filesystem>

#include "analysis/AnalysisError.h"
#include "analysis/ErrorTypes.h"
#include "analysis/ItemText.h"
#include "appsvc/Units.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"

namespace {

// A tenth of an inch in design units, which makes one unit 10 nanometres. Extents from 1000000 to
// 1500000 become a view from 746000 to 1754000.
constexpr int kPrintTenthInch = 254000;

std::string PrintLayerLabel(CLayerTable& design, int layer)
{
    CLayer* l = design.IsValidLayer(layer, false) ? design.GetLayer(layer) : nullptr;
    return l ? l->GetLabel() : std::string();
}

std::vector<std::string> PrintTextLines(const std::string& text, bool skipEmpty)
{
    std::vector<std::string> lines;
    size_t at = 0;
    // The test is <= so that the piece after the last line break counts too: "a\n" gives "a" and
    // an empty line, and an empty text gives one empty line. With skipEmpty those empty lines are
    // dropped.
    while (at <= text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, end - at);
        // Drops the carriage return of CR LF text, so such a blank line counts as empty as well.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!skipEmpty || !line.empty())
            lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

// The types whose second item (or layer) is told first.
bool SecondItemFirst(int type)
{
    // Type 40 prints the same name as 38 but keeps the normal order, so this choice cannot be
    // derived from the printed name.
    switch (type) {
    case 38:
    case 39:
    case 42:
    case 43:
    case 46:
    case 47:
    case 58:
        return true;
    default:
        return false;
    }
}

}  // namespace

std::string AnalysisPrintTypeText(int type)
{
    switch (type) {
    case 31:
        return "Pad to Pad Spacing";
    case 32:
        return "Pad to Trace Spacing";
    case 33:
        return "Trace to Trace Spacing";
    case 34:
        return "Minimum Pad Size";
    case 35:
        return "Minimum Trace Size";
    case 36:
        return "Trace Stub";
    case 37:
        return "Drill to Drill Spacing";
    case 38:
    case 40:
        return "Pad/Drill Annular Ring";
    case 39:
        return "Drill/Copper Spacing";
    case 42:
        return "Pad/Top Mask Annular Ring";
    case 43:
    case 47:
        return "Pad/Bottom Mask Annular Ring";
    case 46:
        return "Drill/Top Mask Annular Ring";
    case 48:
        return "Pad to Top SilkScreen Spacing";
    case 49:
        return "Pad to Bottom SilkScreen Spacing";
    case 50:
        return "Missing Drill";
    case 54:
        return "Pad to Border Spacing";
    case 55:
        return "Trace to Border Spacing";
    case 56:
        return "Missing Top Mask";
    case 57:
        return "Missing Bottom Mask";
    case 58:
        return "Direct Plane Connection";
    default:
        break;
    }
    // Reached only by types without a name of their own above.
    const std::string name = ErrorTypeName(type);
    return name.empty() ? "Unknown" : name;
}

std::vector<tagANALYSISPRINTLINE> AnalysisPrintItemRows(int row, const std::string& item1, const std::string& item2)
{
    std::vector<tagANALYSISPRINTLINE> out;
    if (item1.empty() && item2.empty())
        return out;
    // The header depends on the other text: a lone first item is "Item Info:", while a lone second
    // item still prints as "Item 2 Info:" in column 2.
    if (!item1.empty())
        out.push_back({row, 1, true, item2.empty() ? "Item Info:" : "Item 1 Info:"});
    if (!item2.empty())
        out.push_back({row, 2, true, "Item 2 Info:"});
    ++row;
    const std::vector<std::string> lines1 = PrintTextLines(item1, false), lines2 = PrintTextLines(item2, false);
    // Empty lines add no entry but still use up their row, which keeps the spacing. With the
    // headers on row 12, "a\n\nb" lands on rows 13 and 15, and the last possible row is 24.
    for (size_t k = 0; k < static_cast<size_t>(kAnalysisPrintItemLines); ++k) {
        if (!item1.empty() && k < lines1.size() && !lines1[k].empty())
            out.push_back({row + static_cast<int>(k), 1, false, lines1[k]});
        if (!item2.empty() && k < lines2.size() && !lines2[k].empty())
            out.push_back({row + static_cast<int>(k), 2, false, lines2[k]});
    }
    return out;
}

tagANALYSISPRINTPAGE BuildAnalysisPrintPage(CAnalysisError& error, CLayerTable& design, std::time_t now,
                                            const std::string& designFile)
{
    tagANALYSISPRINTPAGE page;
    const TRct<int> e = error.GetExtents();
    page.view =
        TRct<int>(e.x1 - kPrintTenthInch, e.y1 - kPrintTenthInch, e.x2 + kPrintTenthInch, e.y2 + kPrintTenthInch);
    page.errorId = error.GetId();
    page.type = error.GetType();
    page.layer1 = error.GetLayerIndex(0);
    page.layer2 = error.GetLayerIndex(1);
    const std::string rules = error.GetRuleText();
    const std::string description = error.GetDescription(0);

    std::string item1, item2;
    const int items = error.GetItemCount();
    // For these types the second item fills column 1 and the first item moves to column 2.
    if (SecondItemFirst(page.type)) {
        if (items >= 2) {
            page.layer1 = error.GetLayerIndex(1);
            item1 = DescribeItem(page.layer1 + 1, error.GetItemPosition(1), true);
        } else if (CLayer* second = error.GetLayer(1)) {
            // With fewer than two items the second layer has no item to describe, so its label
            // stands in for the text.
            item1 = second->GetLabel();
            page.layer1 = second->GetNumber();
        }
        // The layer label becomes the first line of this text, so it uses one of the twelve
        // printed lines and part of the character limit.
        if (items >= 1)
            item2 = PrintLayerLabel(design, error.GetLayerIndex(0)) + "\n" +
                DescribeItem(error.GetLayerIndex(0) + 1, error.GetItemPosition(0), true);
    } else {
        if (items >= 1)
            item1 = DescribeItem(error.GetLayerIndex(0) + 1, error.GetItemPosition(0), true);
        if (items >= 2)
            item2 = DescribeItem(error.GetLayerIndex(1) + 1, error.GetItemPosition(1), true);
    }
    // Cut before the text is split into lines, so line breaks count towards the limit and the last
    // line may end midway.
    if (item1.size() > kAnalysisPrintItemText)
        item1.resize(kAnalysisPrintItemText);
    if (item2.size() > kAnalysisPrintItemText)
        item2.resize(kAnalysisPrintItemText);
    // Has to follow the item step, which may replace layer1. The layer rows below rely on -1 for
    // any number the design does not accept.
    if (!design.IsValidLayer(page.layer1, false))
        page.layer1 = -1;
    if (!design.IsValidLayer(page.layer2, false))
        page.layer2 = -1;

    auto add = [&page](int row, int column, std::string text, bool header = false) {
        page.lines.push_back(tagANALYSISPRINTLINE{row, column, header, std::move(text)});
    };
    char date[128] = "";
    std::tm local{};
    // If the time cannot be converted, the date stays empty and the row shows its label alone.
    if (localtime_r(&now, &local))
        std::strftime(date, sizeof date, "%c", &local);
    add(1, 1, std::string("Date:        ") + date);
    // Only the file name is printed, without its folders.
    add(2, 1, "Design File: " + std::filesystem::path(designFile).filename().string());
    add(3, 1, std::string("Units:       ") + GetUnitsName());
    add(7, 1, "Error Id:    " + std::to_string(page.errorId));
    add(8, 1, "Error Type:  " + AnalysisPrintTypeText(page.type));
    // Rows 4 to 6 stay empty. With two layers the rule is on row 11, a one-line description on 12
    // and the item headers on 13; without layers the rule moves up to row 9.
    int n = 9;
    if (page.layer1 >= 0)
        add(n++, 1,
            std::string(page.layer2 >= 0 ? "Layer 1:     " : "Layer:       ") + PrintLayerLabel(design, page.layer1));
    if (page.layer2 >= 0)
        add(n++, 1, "Layer 2:     " + PrintLayerLabel(design, page.layer2));
    add(n++, 1, "Rule:        " + rules);
    // A one-line description gets its row even when empty. One with line breaks loses its empty
    // lines, and its later lines are indented by 13 spaces, the width of "Description: ".
    if (description.find('\n') == std::string::npos) {
        add(n++, 1, "Description: " + description);
    } else {
        bool first = true;
        for (const std::string& line : PrintTextLines(description, true)) {
            add(n++, 1, (first ? "Description: " : std::string(13, ' ')) + line);
            first = false;
        }
    }
    const std::vector<tagANALYSISPRINTLINE> rows = AnalysisPrintItemRows(n, item1, item2);
    page.lines.insert(page.lines.end(), rows.begin(), rows.end());
    return page;
}
