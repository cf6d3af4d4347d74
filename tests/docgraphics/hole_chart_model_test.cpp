// A hole chart's rows from the drill layer's hits, its Symbol cells, what a reload keeps, and
// which hits find a row.
#include <fstream>

#include "HoleChartFixture.h"
#include "docgraphics/HoleChartPicture.h"

using namespace hctest;

namespace {

// A library file of n symbols in the user's data folder (read before the shipped one).
void WriteLibrary(const std::string& folder, int n)
{
    // Binary mode keeps the line ends written below as they are; in text mode Windows would turn
    // each \r\n into \r\r\n.
    std::ofstream out(JoinPath(folder, kHoleChartSymbolFile), std::ios::binary);
    out << "$CustomApertureData\r\n";
    // The symbols are named S0 to S(n-1), matching the numbers from 0 that Symbol cells use.
    for (int k = 0; k < n; ++k)
        out << "S" << k << " 186a0 186a0 1 0\r\n1\r\n14 1 186a0 0 0 0\r\n";
    out << "$End\r\n";
}

class HoleChartModelTest : public HoleChartTest {};

}  // namespace

TEST_F(HoleChartModelTest, RowsComeByToolNumberAndPlatingWithTheirHitCounts)
{
    struct tagCASE {
        const char* name;
        std::vector<std::pair<int, int>> hits;  // tool, plating
        std::vector<std::string> tools, plated, qty;
    };
    // A row stands for one pair of tool and plating, not for one tool. In the first case tool 1
    // has two plated and two non-plated hits, which gives two rows of 2, the plated one first.
    const tagCASE cases[] = {
        {"one tool, half its hits non-plated", {{1, 1}, {1, 0}, {1, 1}, {1, 0}}, {"1", "1"}, {"Yes", "No"}, {"2", "2"}},
        {"tools 3 and 1, in that order", {{3, 1}, {3, 1}, {1, 1}}, {"1", "3"}, {"Yes", "Yes"}, {"1", "2"}},
        {"tool 0 makes no row", {{0, 1}, {2, 0}}, {"2"}, {"No"}, {"1"}},
    };
    for (const tagCASE& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets an empty design, or the hits of the case before would be counted as well.
        NewDesign();
        for (int t : {1, 2, 3})
            AddTool(t, 25400 * t);
        int x = 0;
        // The x position grows by 100000 before each hit is added, so no two hits of a case share
        // a location.
        for (auto [tool, plating] : c.hits)
            Hit(tool, x += 100000, 0, plating);
        auto chart = Chart();
        std::vector<std::string> tools;
        // The tools list runs parallel to the rows, so a tool with both platings is in it twice.
        for (const tagHCTOOLINFO& info : chart->tools)
            tools.push_back(std::to_string(info.number));
        EXPECT_EQ(tools, c.tools);
        EXPECT_EQ(Column(*chart, HCC_PLATED), c.plated);
        EXPECT_EQ(Column(*chart, HCC_QUANTITY), c.qty);
    }
}

TEST_F(HoleChartModelTest, HitsOfAToolTheTableDoesNotHoldAreLoggedAndNotCounted)
{
    AddTool(1, 25400);
    Hit(1, 0, 0);
    Hit(1, 100000, 0);
    // A hit whose tool the table lost after it was added.
    AddTool(4, 25400);
    // The hit is added while tool 4 is still in the table. The tool is then deleted from the table
    // alone, which leaves a hit whose number nothing describes.
    Hit(4, 200000, 0);
    Drill().GetNCToolTable()->DeleteTool(Drill().GetNCToolTable()->GetTool(4));
    // Emptied just before the chart is loaded, so the message below can only come from that load.
    ResetLogList();
    auto chart = Chart();
    EXPECT_EQ(Column(*chart, HCC_QUANTITY), std::vector<std::string>{"2"});
    EXPECT_TRUE(LogHas("1 hit(s) of tools above T1")) << "the skipped hit is logged";
}

TEST_F(HoleChartModelTest, SymbolCellsTakeTheLegendOrTheToolNumberBoundedByTheLibrary)
{
    // The small library has to be in place before the first chart asks for symbols, since its
    // count bounds the numbers in the cells.
    WriteLibrary(m_folder.Path(), 5);
    AddTool(1, 25400);
    AddTool(5, 25400, NC_USAGE_BOTH, "A");
    AddTool(7, 25400);
    for (int t : {1, 5, 7})
        Hit(t, t * 100000, 0);
    auto chart = Chart();
    ASSERT_EQ(HoleChartSymbolCount(), 5);
    // Tool 1 takes its own number. Tool 5 has the legend "A", which goes before the number. Tool 7
    // is beyond the five symbols, so it gets the last index, 4.
    EXPECT_EQ(Column(*chart, HCC_SYMBOL), (std::vector<std::string>{"1", "A", "4"}));
}

TEST_F(HoleChartModelTest, TheShippedLibraryLoadsAndAMissingOneIsShownAndLogged)
{
    EXPECT_GE(HoleChartSymbolCount(), 8) << HoleChartSymbolPath();
    // The first check has already loaded the shipped library; without a new session the count
    // would not be read again from the changed folder.
    ResetSession();
    SetApplicationFolder(m_folder.Path());
    ResetLogList();
    EXPECT_EQ(HoleChartSymbolCount(), 0);
    EXPECT_TRUE(LogHas("Can't open " + JoinPath(m_folder.Path(), kHoleChartSymbolFile)));
    // The folder outlives this test, so it is put back for the tests that run after it. The checks
    // above are expectations, not assertions, so a failure there still reaches this line.
    SetApplicationFolder(PRADELIX_TEST_DATA "/../../resources");
}

TEST_F(HoleChartModelTest, AReloadKeepsTypedTextsWithTheirToolAndRecomputesTheRest)
{
    for (int t : {4, 5})
        AddTool(t, 25400 * t);
    Hit(4, 0, 0);
    Hit(5, 100000, 0);
    auto chart = Chart();
    const int remarks = chart->FindColumn(HCC_REMARKS);
    const int size = chart->FindColumn(HCC_SIZE);
    ASSERT_GE(remarks, 0);
    ASSERT_GE(size, 0);
    // Rows follow the tool number, so field 1 belongs to tool 5. Both a typed column and a
    // computed one are overwritten by hand to see which text survives the reload.
    chart->columns[static_cast<std::size_t>(remarks)].fields[1].text = "press fit";
    chart->columns[static_cast<std::size_t>(size)].fields[1].text = "by hand";
    // Tool 4 disappears from the layer.
    Drill().DeleteItem(Drill().GetSlot(0)->item, false, true, true);
    // Tool 5 moves from row 1 to row 0 here, so its remark survives only if it is matched by tool
    // and not by row position.
    chart->LoadTools(Drill());
    EXPECT_EQ(Column(*chart, HCC_REMARKS), std::vector<std::string>{"press fit"});
    // The size is worked out from the tool again, so a text typed over it is lost.
    EXPECT_NE(Column(*chart, HCC_SIZE), std::vector<std::string>{"by hand"});
    // A frozen chart keeps its rows.
    chart->frozen = true;
    // Tool 4 has a hit again, which would bring back a second row if the chart were not frozen.
    Hit(4, 0, 0);
    chart->LoadTools(Drill());
    EXPECT_EQ(chart->RowCount(), 1);
}

TEST_F(HoleChartModelTest, WithoutAPlatedColumnOnlyPlatedHitsFindARow)
{
    AddTool(1, 25400);
    Hit(1, 0, 0, 1);
    Hit(1, 100000, 0, 0);
    auto chart = Chart();
    EXPECT_GT(chart->FindSymbolDCode(Table(), 1, false, true), 0) << "with the Plated column";
    const int plated = chart->FindColumn(HCC_PLATED);
    chart->columns.erase(chart->columns.begin() + plated);
    // The columns have changed under the chart, so symbol codes found with the Plated column must
    // not answer the searches below.
    chart->ResetSymbolDCodes();
    EXPECT_GT(chart->FindSymbolDCode(Table(), 1, true, true), 0);
    // Without that column a row no longer tells the two platings apart and stands for plated hits
    // only. -1 means that no row was found.
    EXPECT_EQ(chart->FindSymbolDCode(Table(), 1, false, true), -1);
    EXPECT_EQ(chart->FindSymbolDCode(Table(), 2, true, true), -1) << "no row of that tool";
}

TEST_F(HoleChartModelTest, ProportionalSymbolsFollowTheToolAboveTheMinimum)
{
    AddTool(1, 50800);  // 0.020 inch
    AddTool(2, 101600);  // 0.040 inch
    // No hit is placed: the width is worked out from the tool's size in the table and does not
    // need a row.
    auto chart = Chart();
    chart->proportional = true;
    chart->percentage = 75;
    chart->minSymbolSize = 50800;
    // 75 percent of 50800 is 38100, which is below the minimum, so the minimum is used.
    EXPECT_EQ(chart->SymbolWidth(Table(), 1), 50800);
    // 75 percent of 101600 is 76200, above the minimum, so it stands.
    EXPECT_EQ(chart->SymbolWidth(Table(), 2), 76200);
    chart->proportional = false;
    EXPECT_EQ(chart->SymbolWidth(Table(), 2), chart->symbolSize);
}

TEST_F(HoleChartModelTest, ChartsAreFoundByTheirLayersAndNearestAnchor)
{
    AddTool(1, 25400);
    Hit(1, 0, 0);
    auto a = Chart();
    a->anchor = {0, 0};
    auto b = Chart();
    b->anchor = {kInch, 0};
    // The order of linking decides the tie below: b is linked last and so comes before a in the
    // list.
    LinkHoleChart(a);
    LinkHoleChart(b);
    EXPECT_EQ(HoleChartList().front(), b) << "a new chart goes to the front";
    // One unit short of the middle, a is nearer by two units; exactly in the middle both are
    // equally far.
    EXPECT_EQ(FindNearestHoleChart({kInch / 2 - 1, 0}), a.get());
    EXPECT_EQ(FindNearestHoleChart({kInch / 2, 0}), b.get()) << "a tie goes to the front";
    EXPECT_TRUE(IsLayerUsedByHoleChart(Table(), Drill().ID));
    EXPECT_TRUE(IsLayerUsedByHoleChart(Table(), Drawing().ID));
    EXPECT_FALSE(IsLayerUsedByHoleChart(Table(), Table().GetLayer(2)->ID));
    // The local pointer keeps the chart alive after it leaves the list, so the same address can be
    // tried again; the second call finds nothing and returns false.
    EXPECT_TRUE(UnlinkHoleChart(a.get()));
    EXPECT_FALSE(UnlinkHoleChart(a.get()));
}
