// The NC tool usage report: the row texts, the fixed-column block, the total line, the list with
// its "Totals:" row and sorting, the report types, and the report of real drill programs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "NcReaderFixture.h"
#include "appsvc/Units.h"
#include "io/FormatReader.h"
#include "io/FormatRegistry.h"
#include "io/nc/NcFormats.h"
#include "io/nc/NcToolReport.h"
#include "layers/Layer.h"
#include "layers/LayerTypes.h"
#include "model/ItemStore.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"
#include "platform/UiPort.h"

namespace {

namespace fs = std::filesystem;

using ToolReportTest = NcReaderTest;

// Checks the tool usage report from single rows up to whole programs. Row texts come from a tool's
// hitCount, and a tool without hits gives no row. The block and the list put such rows together,
// and the list closes with a "Totals:" row. The full text ends its count in the same total line
// that the first test fixes, so later tests search for that line instead of comparing whole
// reports. The last test counts the items itself and holds the totals against that.
TEST_F(ToolReportTest, RowTextsAndTheTotalLine)
{
    CNCToolTable table("T");
    CNCTool* tool = table.AddSimpleTool(3, NC_TOOL_DRILL, 1000, NC_USAGE_BOTH, 0);
    EXPECT_FALSE(GetReportRowTexts(tool).has_value());
    EXPECT_FALSE(GetReportRowTexts(nullptr).has_value());
    tool->hitCount = 12;
    const auto texts = GetReportRowTexts(tool);
    ASSERT_TRUE(texts.has_value());
    // The number is padded on the right to four places after the T, so "T3" takes five characters,
    // just as "T1234" would.
    EXPECT_EQ((*texts)[0], "T3   ");
    EXPECT_EQ((*texts)[7], "12");
    // The line break in front belongs to the text, so finding it in a report also shows that the
    // total starts a line of its own.
    EXPECT_EQ(TotalUsesLine(1234), "\n" + std::string(40, ' ') + "Total Uses:     1234\n");
}

TEST_F(ToolReportTest, BlockColumns)
{
    CNCToolTable table("T");
    CNCTool* a = table.AddSimpleTool(1, NC_TOOL_DRILL, 1000, NC_USAGE_BOTH, 0);
    CNCTool* b = table.AddSimpleTool(2, NC_TOOL_DRILL, 2000, NC_USAGE_BOTH, 0);
    // Both tools need hits to get a row; together with the heading and the rule under it that
    // makes the four lines expected below.
    a->hitCount = 3;
    b->hitCount = 4;
    a->SetLegend("");
    b->SetLegend("");
    const std::string block = ToolTableBlock(table);
    std::vector<std::string> lines;
    // Takes a line only where a line break ends it, so a last row without one would be missing
    // from the count.
    for (size_t at = 0, nl; (nl = block.find('\n', at)) != std::string::npos; at = nl + 1)
        lines.push_back(block.substr(at, nl - at));
    ASSERT_EQ(lines.size(), 4u);
    // The column is as wide as its longest entry but at least 4, the length of its heading "Size".
    // With sizes 6 characters wide, Type would start at 10 + 6 + 5 = 21.
    const size_t sizeWidth = std::max<size_t>(4, FormatCoord(2000).size());
    // "Tool" is 5 wide ("T%-4d"): Size starts at 10, Type after Size's width and 5 blanks.
    EXPECT_EQ(lines[1].substr(0, 5), "=====");
    EXPECT_EQ(lines[1].substr(10, sizeWidth), std::string(sizeWidth, '='));
    EXPECT_EQ(lines[1][10 + sizeWidth + 5], '=');
    EXPECT_EQ(lines[2].substr(10, FormatCoord(1000).size()), FormatCoord(1000));
    // An empty legend is "None", right-aligned in the width of "Legend".
    const size_t legend = lines[0].find("Legend");
    ASSERT_NE(legend, std::string::npos);
    EXPECT_EQ(lines[2].substr(legend, 6), "  None");
    // Rows keep their blanks at the end, so a row is as long as the heading line.
    EXPECT_EQ(lines[2].size(), lines[0].size());
    EXPECT_EQ(lines[3].back(), ' ');
}

TEST_F(ToolReportTest, ListTypesTotalsAndSorting)
{
    Read("T1C0.01\nX0Y0\nX0.1Y0\nT3C0.02\nX1.0Y0\n");
    CNCToolTable* table = Tools();
    struct Case {
        int type;
        size_t rows;
    } const cases[] = {{kNcReportAll, 3}, {kNcReportDrill, 3}, {kNcReportMill, 1}};
    // Two drills and the totals make 3 rows. The mill report finds no mill tool and still has its
    // totals row, hence 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        CNCToolReportList list;
        list.Fill(*m_design, {table}, c.type, -1);
        EXPECT_EQ(list.Rows().size(), c.rows);
        EXPECT_EQ(list.Rows().back()[0], "Totals:");
    }
    CNCToolReportList list;
    list.Fill(*m_design, {table}, kNcReportAll, -1);
    EXPECT_EQ(list.Rows().back()[7], "3");
    // Sorting by the same column again reverses the order, so after two calls the tool with 2 hits
    // is ahead of the one with 1. The totals row holds the largest count, 3, and would come first
    // if it were sorted along.
    list.SortBy(7);
    list.SortBy(7);
    EXPECT_EQ(list.Rows()[0][7], "2");
    EXPECT_EQ(list.Rows().back()[0], "Totals:");
}

TEST_F(ToolReportTest, ReportTextAndNothingUsed)
{
    // Earlier boxes are dropped so that the count of one below belongs to this report.
    HeadlessUiPort().Clear();
    CNCToolTable* empty = m_design->NewNCToolTable("Spare", 0);
    EXPECT_EQ(ToolUseReportText(*m_design, empty, kNcReportAll, -1), "");
    ASSERT_EQ(HeadlessUiPort().Messages().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().Messages()[0].request.text, "No NC data found on any layer using table Spare.");
    Read("T1C0.01\nX0Y0\n");
    const std::string text = ToolUseReportText(*m_design, nullptr, kNcReportDrill, -1);
    // Comparing from position 0 alone checks how the text begins, as the design's name follows.
    // Passing no table is what makes it a combined report.
    EXPECT_EQ(text.rfind("Combined Drill Tool Use Report\nDesign: ", 0), 0u);
    EXPECT_NE(text.find(TotalUsesLine(1)), std::string::npos);
}

TEST_F(ToolReportTest, RealDrillProgramsTotalTheirHits)
{
    const char* env = std::getenv("PRADELIX_SHARED_TESTDATA");
    const fs::path root = fs::path(env && *env ? env : PRADELIX_SHARED_TESTDATA) / "drill";
    const char* const files[] = {"allegro-minnowboard-max/MinnowMax_RevA1_NCDRILL.drl",
                                 "kicad8-g4-arena-top/arena_top_12-12-PTH.drl"};
    int seen = 0;
    for (const char* file : files) {
        const fs::path path = root / file;
        // An absent file is passed over, and the test is skipped only if neither is there.
        if (!fs::is_regular_file(path))
            continue;
        SCOPED_TRACE(file);
        ++seen;
        m_design->Reset(0);
        m_design->InitAllLayers(false);
        std::unique_ptr<IFormatReader> reader = MakeNcFormatReader();
        FileProbe probe;
        ASSERT_TRUE(CFormatRegistry::Probe(path.string(), probe));
        ASSERT_TRUE(CFormatRegistry::ReadWith(*reader, probe, *m_design));
        int layer = -1;
        long hits = 0;
        // Stops at the first NC layer that has storage; its index then limits both reports to that
        // layer.
        for (int i = 0; i < m_design->GetCount() && layer < 0; ++i) {
            CLayer* l = m_design->GetLayer(i);
            if (!l || l->Type != LT_NC || !l->HasStorage())
                continue;
            layer = i;
            // Counts live NC items straight from the slots, without using the tools' hitCount, so
            // that the report is checked against an independent figure. A slot may be empty, hence
            // the tests before its item is used.
            for (int64_t k = 0; k < l->GetSlotCount(); ++k)
                if (CItemSlot* slot = l->GetSlot(k); slot && slot->HasLiveItem() && slot->item->IsNC())
                    ++hits;
        }
        ASSERT_GE(layer, 0);
        // Without at least one hit, a report of 0 would agree with a count of 0 and prove nothing.
        ASSERT_GT(hits, 0);
        CNCToolReportList list;
        list.Fill(*m_design, {m_design->GetLayer(layer)->GetNCToolTable()}, kNcReportAll, layer);
        EXPECT_EQ(list.Rows().back()[0], "Totals:");
        EXPECT_EQ(list.Rows().back()[7], std::to_string(hits));
        const std::string text = ToolUseReportText(*m_design, nullptr, kNcReportAll, layer);
        EXPECT_NE(text.find(TotalUsesLine(hits)), std::string::npos);
    }
    if (seen == 0)
        GTEST_SKIP() << "no shared test data";
}

}  // namespace
